#pragma once
// Files the game keeps for the player, named by the time they were made:
// "zoklad-YYYYMMDD-HHMMSS.png", then "-2", "-3" ... before the extension for the
// names already taken, so two in one second never share a name. Each kept
// folder is held open (HoldKeptFolder, files/HeldFolders.h), and everything in
// it goes through that.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "messages/Result.h"

// The name for the `attempt`th try, counting from 1.
std::string StampedFileName(const std::tm& time, int attempt, std::string_view extension);

// Saves `contents` in `folder`, held open as `held`, under a name of its own for
// the time now, written as the run's outputs are; `what` names it in messages.
// Gives the path, or one line saying why it cannot.
Result<std::string> SaveStamped(int held, const std::string& folder, std::string_view extension,
                                const std::string& contents, const std::string& what);

// A file of the held folder that SaveStamped could have made: a regular file of
// such a name.
struct StampedFile {
    std::string name;
    timespec modified;  // when it was last written
    std::string stamp;  // the time its name gives, YYYYMMDDHHMMSS
    int attempt;        // and its number within that second, from 1
};

// The folder's stamped files for `extension`, in no order; what cannot be
// listed is left out.
std::vector<StampedFile> StampedFilesIn(int held, std::string_view extension);

// Removes the named files from the held folder; what cannot be removed stays.
void RemoveFilesIn(int held, const std::vector<std::string>& names);
