#pragma once
// Key scripts: keys typed ahead from the command line or a file, and the form
// a recorded run writes them in.
//
// Tokens are separated by white space; a line whose first non-blank character is
// '#' is a comment. Names, case-insensitive: Esc, Enter, Space, Tab, Backspace, Up,
// Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1–F12. A single character is
// the ordinary key with that code (case-sensitive). chr:N (1–255) is the ordinary
// key with code N, ext:N (0–255) the extended key 0 then N.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/Keyboard.h"

// A key script longer than this is refused: it would be millions of keys, more
// than anyone types, and reading a device such as /dev/zero would never end.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;
inline constexpr const char* kMaxScriptText = "64 MiB";

struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A comment line, as the script's reader passes it on: its text from the '#' on,
// where it is, and how many keys come before it.
struct ScriptComment {
    std::string_view text;
    int line;
    std::size_t keysBefore;
    int lastKeyLine;  // the line of the last key before it; 0 when there is none
};

// `source` names the script in messages ("--keys", or the file's path). A bad
// token throws KeyScriptError saying which token and on which line. Each comment
// line goes to `comment`, if given, which may throw KeyScriptError too.
std::vector<Key> ParseKeyScript(std::string_view script, std::string_view source,
                                const std::function<void(const ScriptComment&)>& comment = {});

// The KeyScriptError that ParseKeyScript throws for `problem` on `line`.
KeyScriptError ScriptError(std::string_view source, int line, const std::string& problem);

// A script that ParseKeyScript reads back as the same keys.
std::string FormatKeyScript(const std::vector<Key>& keys);
