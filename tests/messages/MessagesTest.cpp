// How messages show what the user typed.
#include <gtest/gtest.h>

#include <string>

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
         "\\xc2\\x9b31m"},
        {"\x9b"
         "31m",
         "\\x9b31m"},
        {"\xc0\xaf \xe0\x80\xaf \xff", "\\xc0\\xaf \\xe0\\x80\\xaf \\xff"},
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

}  // namespace
