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
#include <string>
#include <string_view>
#include <vector>

#include "messages/Result.h"
#include "screen/Keyboard.h"

// One token of a script, as in the key map's lines; a failure says what is wrong
// with it.
Result<Key> ParseKey(std::string_view token);

// A comment line, as the script's reader passes it on: its text from the '#' on,
// where it is, and how many keys come before it.
struct ScriptComment {
    std::string_view text;
    int line;
    std::size_t keysBefore;
    int lastKeyLine;  // the line of the last key before it; 0 when there is none
    bool whole;       // false: the line went on past kLongestComment, and `text` is its start
};

// Hears of each comment line as the script is read. A failure says what is
// wrong with the line, and stops the script there.
using CommentReader = std::function<Status(const ScriptComment&)>;

// A script read piece by piece, as it comes from a file or a pipe: a piece may
// end anywhere, even inside a token, and no more of the script is kept than the
// token being read, or the comment line for `comment`, if given. `source` names
// the script in messages ("--keys", or the file's path). A bad token, or a
// comment line its reader refuses, fails in one line that names the source and
// the line, as in `k.keys: line 3: unknown key "Lefty"`; the script ends there.
// A token longer than any key's spelling is a bad one.
class KeyScriptStream {
public:
    static constexpr std::size_t kLongestToken = 64;
    // Far more than any check line takes; only this much of a comment is kept.
    static constexpr std::size_t kLongestComment = 4096;

    explicit KeyScriptStream(std::string_view source, CommentReader comment = {});
    // Appends the keys that `piece` completes.
    Status Read(std::string_view piece, std::vector<Key>& keys);
    // At the end of the script: appends its last key, if a token was still open.
    Status Finish(std::vector<Key>& keys);

private:
    Status EndToken(std::vector<Key>& keys);
    Status EndComment(const std::vector<Key>& keys);
    void NextLine();
    Failure OnLine(const std::string& problem) const;

    std::string source_;
    CommentReader comment_;
    std::string token_;
    std::string commentText_;
    int line_ = 1;
    int lastKeyLine_ = 0;
    bool lineStart_ = true;  // no token yet on this line
    bool inComment_ = false;
};

// A whole script at once, as KeyScriptStream reads it.
Result<std::vector<Key>> ParseKeyScript(std::string_view script, std::string_view source, CommentReader comment = {});

// One key as a script spells it: its name (Right, Space, F1), the character
// itself, or chr:N or ext:N.
std::string TokenFor(Key key);

// A script that ParseKeyScript reads back as the same keys.
std::string FormatKeyScript(const std::vector<Key>& keys);

// A number of keys, 0 or more, as `option` (--at, a link's at=) names one.
Result<std::size_t> ParseKeyCount(std::string_view option, const std::string& value);
