#pragma once
// Key scripts: keys typed ahead from the command line or a file, and the form
// --record writes them in.
//
// Tokens are separated by white space; a line whose first non-blank character is
// '#' is a comment. Names, case-insensitive: Esc, Enter, Space, Tab, Backspace, Up,
// Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1–F12. A single character is
// the ordinary key with that code (case-sensitive). chr:N (1–255) is the ordinary
// key with code N, ext:N (0–255) the extended key 0 then N.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Result.h"
#include "screen/Keyboard.h"

struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One token of a script, as in the key map's lines; a failure says what is wrong
// with it.
Result<Key> ParseKey(std::string_view token);

// `source` names the script in messages ("--keys", or the file's path). A bad
// token throws KeyScriptError saying which token and on which line.
std::vector<Key> ParseKeyScript(std::string_view script, std::string_view source);

// A script that ParseKeyScript reads back as the same keys.
std::string FormatKeyScript(const std::vector<Key>& keys);
