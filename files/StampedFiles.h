#pragma once
// Files the game keeps for the player, named by the time they were made:
// "zoklad-YYYYMMDD-HHMMSS.png", then "-2", "-3" ... before the extension for the
// names already taken, so two in one second never share a name.
#include <ctime>
#include <string>
#include <string_view>

#include "messages/Result.h"

// The name for the `attempt`th try, counting from 1.
std::string StampedFileName(const std::tm& time, int attempt, std::string_view extension);

// Saves `contents` in `folder`, made if need be, under a name of its own for the
// time now, written as the run's outputs are; `what` names it in messages.
// Gives the path, or one line saying why it cannot.
Result<std::string> SaveStamped(const std::string& folder, std::string_view extension, const std::string& contents,
                                const std::string& what);
