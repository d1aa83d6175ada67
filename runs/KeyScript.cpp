/*
 * Translates between keys and their written names, one at a time or as whole scripts.
 * KeyScriptStream takes a script in pieces of any size, holding the unfinished token or comment
 * between calls, and ParseKey turns each finished token into a key. Finish must follow the last
 * Read, or a token or comment that no newline closed is lost. TokenFor and FormatKeyScript go the
 * other way and write what ParseKey reads back as the same keys.
 */
#include "runs/KeyScript.h"

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/Messages.h"
#include "screen/KeyCodes.h"
#include "window/IgnoringCase.h"

namespace {

// `extended` chooses between the two kinds of key text MakeKey builds, so the same code can stand
// for two different keys.
struct NamedKey {
    std::string_view name;
    bool extended;
    int code;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Esc", false, keycode::kEsc},     {"Enter", false, keycode::kEnter},   {"Space", false, keycode::kSpace},
    {"Tab", false, keycode::kTab},     {"Backspace", false, keycode::kBackspace},
    {"Up", true, keycode::kUp},        {"Down", true, keycode::kDown},      {"Left", true, keycode::kLeft},
    {"Right", true, keycode::kRight},  {"PgUp", true, keycode::kPageUp},    {"PgDn", true, keycode::kPageDown},
    {"Home", true, keycode::kHome},    {"End", true, keycode::kEnd},        {"Ins", true, keycode::kInsert},
    {"Del", true, keycode::kDelete},   {"F1", true, keycode::kF1},          {"F2", true, keycode::kF2},
    {"F3", true, keycode::kF3},        {"F4", true, keycode::kF4},          {"F5", true, keycode::kF5},
    {"F6", true, keycode::kF6},        {"F7", true, keycode::kF7},          {"F8", true, keycode::kF8},
    {"F9", true, keycode::kF9},        {"F10", true, keycode::kF10},        {"F11", true, keycode::kF11},
    {"F12", true, keycode::kF12},
};
// clang-format on

// chr:N and ext:N, for keys that have no name and no printable character.
struct NumberedForm {
    std::string_view prefix;
    bool extended;
    int lowest;
};

// Ordinary codes start at 1 because a leading NUL marks an extended key; an extended key's own
// code may be 0.
constexpr NumberedForm kChr{"chr:", false, 1};
constexpr NumberedForm kExt{"ext:", true, 0};
constexpr int kHighestCode = 255;

KeyText MakeKey(bool extended, int code) { return extended ? ExtendedKey(code) : OrdinaryKey(code); }

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The newline is left out, since Read must also count lines; '\r' is in, so that CRLF files read
// the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `token` must already be known to start with the form's prefix, whose length is cut off
// unchecked.
Result<Key> Numbered(const NumberedForm& form, std::string_view token) {
    const std::string_view digits = token.substr(form.prefix.size());
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    std::string range = "(";
    range += std::to_string(form.lowest) + "-" + std::to_string(kHighestCode) + ")";
    // Checked before converting, because from_chars would accept "-5" and would stop quietly at
    // the x of "12x".
    bool allDigits = !digits.empty();
    for (char c : digits) allDigits = allDigits && IsDigit(c);
    if (!allDigits) {
        return Failure{"bad key " + Quoted(token) + ": " + std::string(form.prefix) + " takes a decimal number " +
                       range};
    }
    int code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // A number too big for an int fails in from_chars and gets the same message as 256 does.
    if (error != std::errc() || code < form.lowest || code > kHighestCode) {
        return Failure{Echo(token) + " is out of range " + range};
    }
    return Key(MakeKey(form.extended, code));
}

}  // namespace

// Names are tried first, so Space or Enter never comes out as a number. Otherwise p is written as
// itself, code 7 as chr:7, '#' as chr:35, and an extended key without a name as ext:N.
std::string TokenFor(Key key) {
    const KeyText text = key.Text();
    for (const NamedKey& named : kNamedKeys) {
        if (text == MakeKey(named.extended, named.code)) return std::string(named.name);
    }
    if (text.size() == 1 && text[0] != '\0') {
        // By way of unsigned char, so that codes above 127 do not turn negative where char is
        // signed.
        const int code = static_cast<unsigned char>(text[0]);
        // '#' as the first token of a line would read back as a comment.
        const bool plain = code >= 33 && code <= 126 && code != '#';
        return plain ? text : std::string(kChr.prefix) + std::to_string(code);
    }
    return std::string(kExt.prefix) + std::to_string(static_cast<unsigned char>(text[1]));
}

// Names and prefixes match in any case, but a single character is taken exactly: "up" is the
// arrow, while p and P are different keys.
Result<Key> ParseKey(std::string_view token) {
    for (const NamedKey& named : kNamedKeys) {
        if (EqualIgnoringCase(token, named.name)) return Key(MakeKey(named.extended, named.code));
    }
    for (const NumberedForm& form : {kChr, kExt}) {
        if (StartsIgnoringCase(token, form.prefix)) return Numbered(form, token);
    }
    // A NUL byte is not a key: as the first character it would mean "extended".
    if (token.size() == 1 && token[0] != '\0') return Key(OrdinaryKey(static_cast<unsigned char>(token[0])));
    return Failure{"unknown key " + Quoted(token)};
}

KeyScriptStream::KeyScriptStream(std::string_view source, CommentReader comment)
    : source_(source), comment_(std::move(comment)) {}

// `keys` should be the same vector in every call, as its size tells the comment reader how many
// keys came before. A token may be split between pieces: "Ri" and then "ght" still give Right.
Status KeyScriptStream::Read(std::string_view piece, std::vector<Key>& keys) {
    for (const char c : piece) {
        if (inComment_) {
            if (c == '\n') {
                // Before NextLine, so that the comment and any error carry the line they stand on.
                if (Status read = EndComment(keys); !read) return read;
                NextLine();
            } else if (comment_ && commentText_.size() <= kLongestComment) {
                commentText_ += c;
            }
        } else if (c == '\n' || IsBlank(c)) {
            if (Status read = EndToken(keys); !read) return read;
            if (c == '\n') NextLine();
        } else if (token_.empty() && lineStart_ && c == '#') {
            // Only a line that starts with '#' is a comment; further in, '#' is a key.
            inComment_ = true;
            if (comment_) commentText_.assign(1, c);
        } else {
            token_ += c;
            // No key is spelled this long: a file of one endless token (a device,
            // say) is refused here rather than kept whole.
            if (token_.size() > kLongestToken) return OnLine("unknown key " + Quoted(token_));
        }
    }
    return Ok();
}

// At most one of the two has anything to do, since a comment begins only when no token is open.
Status KeyScriptStream::Finish(std::vector<Key>& keys) {
    if (Status read = EndToken(keys); !read) return read;
    if (inComment_) return EndComment(keys);
    return Ok();
}

// Does nothing between blanks, where no token is open, so runs of spaces and empty lines are
// harmless.
Status KeyScriptStream::EndToken(std::vector<Key>& keys) {
    if (token_.empty()) return Ok();
    const Result<Key> key = ParseKey(token_);
    if (!key) return OnLine(key.error());
    keys.push_back(*key);
    token_.clear();
    // Cleared only by a key, not by blanks, so an indented '#' still starts a comment.
    lineStart_ = false;
    lastKeyLine_ = line_;
    return Ok();
}

// Hands the comment to the reader along with where it stands among the keys. A refusal by the
// reader ends the parse as a bad key does.
Status KeyScriptStream::EndComment(const std::vector<Key>& keys) {
    if (!comment_) return Ok();
    const bool whole = commentText_.size() <= kLongestComment;
    if (!whole) commentText_.resize(kLongestComment);
    const Status read = comment_({commentText_, line_, keys.size(), lastKeyLine_, whole});
    commentText_.clear();
    if (!read) return OnLine(read.error());
    return Ok();
}

Failure KeyScriptStream::OnLine(const std::string& problem) const {
    return Failure{Echo(source_) + ": line " + std::to_string(line_) + ": " + problem};
}

void KeyScriptStream::NextLine() {
    ++line_;
    lineStart_ = true;
    inComment_ = false;
}

Result<std::vector<Key>> ParseKeyScript(std::string_view script, std::string_view source, CommentReader comment) {
    KeyScriptStream stream(source, std::move(comment));
    std::vector<Key> keys;
    if (Status read = stream.Read(script, keys); !read) return Failure{read.error()};
    if (Status read = stream.Finish(keys); !read) return Failure{read.error()};
    return keys;
}

std::string FormatKeyScript(const std::vector<Key>& keys) {
    // Short lines keep a recording easy to read and to edit by hand.
    constexpr std::size_t kTokensPerLine = 16;
    std::string script;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        script += TokenFor(keys[i]);
        // Ends the line after the sixteenth token and after the last, so 18 keys make lines of 16
        // and 2. Any script but the empty one thus ends in exactly one newline, which the key
        // map's TokenOf relies on when it drops the last character.
        const bool lineEnds = (i + 1) % kTokensPerLine == 0 || i + 1 == keys.size();
        script += lineEnds ? '\n' : ' ';
    }
    return script;
}

Result<std::size_t> ParseKeyCount(std::string_view option, const std::string& value) {
    std::size_t count = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, count);
    // The whole value must be the number: "12x" stops short of the end, and "-1" or a count too
    // large for size_t gives an error.
    if (value.empty() || error != std::errc() || stop != end) {
        return Failure{std::string(option) + " needs a number of keys, 0 or more, not " + Quoted(value)};
    }
    return count;
}
