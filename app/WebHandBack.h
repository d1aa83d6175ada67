#pragma once
// What a call from the page into the game hands back, text or bytes: it lives
// until the next such call, and the page reads it at WebHandedBack(), its
// length at WebHandedBackSize().
#include <string>
#include <string_view>

// Hands back `bytes`, and gives where they are, NUL-terminated.
const char* HandBack(std::string bytes);

// Hands back part of what the page handed in, which it still holds.
void HandBackPart(std::string_view part);
