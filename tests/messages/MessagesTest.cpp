// How messages show what the user typed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "messages/Messages.h"

namespace {

TEST(Echo, EscapesWhatATerminalWouldObeyAndCutsLongTexts) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string sixty(60, 'a');
    const Case cases[] = {
        {"plain text, spaces and ~", "plain text, spaces and ~"},
        {"", ""},
        {"new\nline\ttab\r", "new\\x0aline\\x09tab\\x0d"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        // UTF-8 prints as it is; C1 controls, overlong forms and stray bytes do not.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},
        {"\x9b"
         "31m",
         "\\x9b31m"},
        {"\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xff", "\\xc0\\xaf \\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xff"},
        {"\xe2\x82", "\\xe2\\x82"},
        // Cut after 60 bytes, never inside a character.
        {sixty, sixty},
        {sixty + "b", sixty + "..."},
        {std::string(59, 'a') + "\xc3\xa9", std::string(59, 'a') + "..."},
        {std::string(58, 'a') + "\xc3\xa9" + "b", std::string(58, 'a') + "\xc3\xa9..."},
        {std::string(1 << 20, '\n'),
         [] {
             std::string s;
             for (int i = 0; i < 60; ++i) s += "\\x0a";
             return s + "...";
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Echo(c.text), c.shown) << c.shown;
    EXPECT_EQ(Quoted("a\x01"), "\"a\\x01\"");
}

// Every message and every path printed goes through the one escaping: a path
// of plain characters prints as it is, whole; what a terminal would obey or
// what would turn the line's direction is shown by its number.
TEST(Escaped, IsTheOneEscapingOfMessagesAndPathsAlike) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string longPath = "/home/pat/.local/share/zoklad/screenshots/" + std::string(100, 'x') + ".png";
    const Case cases[] = {
        {longPath, longPath},
        {"/tmp/caf\xc3\xa9 \xe2\x89\xa0 1.keys", "/tmp/caf\xc3\xa9 \xe2\x89\xa0 1.keys"},
        {"/tmp/\x1b]0;owned\x07\n", "/tmp/\\x1b]0;owned\\x07\\x0a"},
        // C1 controls: NEL, CSI, and the string introducer that starts a title.
        {"a\xc2\x85"
         "b\xc2\x9b"
         "c\xc2\x9d",
         "a\\u0085b\\u009bc\\u009d"},
        // The overrides, embeddings, isolates and marks that reorder a line.
        {"ok.keys\xe2\x80\xae"
         "syek.dab",
         "ok.keys\\u202esyek.dab"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
        // Their neighbours are ordinary characters: an en dash, the word joiner, Arabic.
        {"\xe2\x80\x93 \xe2\x81\xa0 \xd8\xa8", "\xe2\x80\x93 \xe2\x81\xa0 \xd8\xa8"},
        {"\x9b"
         "31m \xff",
         "\\x9b31m \\xff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escaped(c.text), c.shown) << c.shown;
        EXPECT_EQ(ReportLine("cannot make " + c.text), "zoklad: cannot make " + c.shown + "\n") << c.shown;
    }
    // Echo is the same escaping, cut short.
    EXPECT_EQ(Echo("\xe2\x80\xae" + std::string(80, 'a')), "\\u202e" + std::string(57, 'a') + "...");
}

}  // namespace

TEST(Listed, CommasAndTheLastWordBeforeTheLast) {
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(Listed(Names{}, "or"), "");
    EXPECT_EQ(Listed(Names{"game"}, "or"), "game");
    EXPECT_EQ(Listed(Names{"sharp", "integer"}, "or"), "sharp or integer");
    EXPECT_EQ(Listed(Names{"Jump", "Stance", "Blast"}, "and"), "Jump, Stance and Blast");
}
