/*
 * Checks key scripts in both directions: text parsed into keys, whole or in pieces, and keys
 * formatted back into text. Most parse tests go through two helpers, one giving the keys of a
 * script that should read and the other the error of one that should not, so a case is just a
 * script and its expected result. The stream tests drive the reader by hand, since where a piece
 * ends and when a token is refused show only there. The format tests close the circle by parsing
 * what was formatted and comparing it with the keys they began with.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runs/KeyScript.h"

namespace {

using Keys = std::vector<Key>;

// A script that reads when it should fail gives a sentence with its key count, which matches no
// expected message, so the failed comparison shows what was read.
std::string ErrorFrom(const std::string& script, const std::string& source) {
    const Result<Keys> keys = ParseKeyScript(script, source);
    if (keys) return "no error; read " + std::to_string(keys->size()) + " keys";
    return keys.error();
}

// The keys of a script that reads; one that does not fails the test.
Keys Parsed(std::string_view script, std::string_view source) {
    const Result<Keys> keys = ParseKeyScript(script, source);
    // This check does not stop the test, so the return below must still cope with a failed result:
    // it gives no keys instead of reading a value that is not there.
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? *keys : Keys{};
}

struct NameCase {
    std::string name;
    KeyText key;
};

// F1 to F10 run from 59 to 68 without a gap, but F11 and F12 are 133 and 134, so a code worked out
// as 58 plus the number would be wrong for the last two.
const NameCase kNames[] = {
    {"Esc", OrdinaryKey(27)},      {"Enter", OrdinaryKey(13)}, {"Space", OrdinaryKey(32)}, {"Tab", OrdinaryKey(9)},
    {"Backspace", OrdinaryKey(8)}, {"Up", ExtendedKey(72)},    {"Down", ExtendedKey(80)},  {"Left", ExtendedKey(75)},
    {"Right", ExtendedKey(77)},    {"PgUp", ExtendedKey(73)},  {"PgDn", ExtendedKey(81)},  {"Home", ExtendedKey(71)},
    {"End", ExtendedKey(79)},      {"Ins", ExtendedKey(82)},   {"Del", ExtendedKey(83)},   {"F1", ExtendedKey(59)},
    {"F2", ExtendedKey(60)},       {"F3", ExtendedKey(61)},    {"F4", ExtendedKey(62)},    {"F5", ExtendedKey(63)},
    {"F6", ExtendedKey(64)},       {"F7", ExtendedKey(65)},    {"F8", ExtendedKey(66)},    {"F9", ExtendedKey(67)},
    {"F10", ExtendedKey(68)},      {"F11", ExtendedKey(133)},  {"F12", ExtendedKey(134)},
};

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char above ASCII can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(KeyScriptParse, NamesInAnyCase) {
    for (const NameCase& c : kNames) {
        for (const std::string& spelling : {c.name, Lower(c.name), Upper(c.name)}) {
            EXPECT_EQ(Parsed(spelling, "t"), Keys{c.key}) << spelling;
        }
    }
    // Mixed case within a name is tried here, as the loop covers only the table's spelling, all
    // lower and all upper.
    EXPECT_EQ(Parsed("pGdN eSC", "t"), (Keys{ExtendedKey(81), OrdinaryKey(27)}));
}

TEST(KeyScriptParse, SingleCharactersAreCaseSensitive) {
    // P is 80, which is also Down's number as an extended key, so the number alone does not tell
    // which key was read.
    EXPECT_EQ(Parsed("P p", "t"), (Keys{OrdinaryKey(80), OrdinaryKey(112)}));
    EXPECT_EQ(Parsed("1 ~ ! /", "t"), (Keys{OrdinaryKey('1'), OrdinaryKey('~'), OrdinaryKey('!'), OrdinaryKey('/')}));
    // A lone byte above ASCII (a Latin-1 file, say) is still one key.
    EXPECT_EQ(Parsed("\xE9", "t"), Keys{OrdinaryKey(0xE9)});
    // Single letters that begin names are still just letters.
    EXPECT_EQ(Parsed("F E U", "t"), (Keys{OrdinaryKey('F'), OrdinaryKey('E'), OrdinaryKey('U')}));
}

TEST(KeyScriptParse, NumberedKeys) {
    struct Case {
        std::string token;
        KeyText key;
    };
    // Leading zeros do not make a number octal: chr:065 is 65, the letter A, where octal would
    // give 53. Both ends of each range are here, and ext: starts at 0 while chr: starts at 1.
    const Case cases[] = {
        {"chr:1", OrdinaryKey(1)},     {"chr:255", OrdinaryKey(255)},
        {"CHR:65", OrdinaryKey('A')},  {"Chr:065", OrdinaryKey('A')},
        {"chr:35", OrdinaryKey('#')},  {"ext:0", ExtendedKey(0)},
        {"ext:255", ExtendedKey(255)}, {"EXT:72", ExtendedKey(72)},
        {"eXt:133", ExtendedKey(133)}, {"chr:0000000000032", OrdinaryKey(' ')},
    };
    for (const Case& c : cases) EXPECT_EQ(Parsed(c.token, "t"), Keys{c.key}) << c.token;
}

TEST(KeyScriptParse, CommentsBlankLinesAndWhiteSpace) {
    const std::string script =
        "# a title: the Esc on this line is not typed\n"
        "\n"
        "   Up\tDown  \r\n"
        "\t  # indented comment Enter\n"
        "x #\n"
        "\v\f\r\n"
        "Left";
    // Only a line that starts with # is a comment; after x, # is a key.
    EXPECT_EQ(Parsed(script, "t"),
              (Keys{ExtendedKey(72), ExtendedKey(80), OrdinaryKey('x'), OrdinaryKey('#'), ExtendedKey(75)}));
    EXPECT_EQ(Parsed("", "t"), Keys{});
    EXPECT_EQ(Parsed("\n\n  \n# only comments\n", "t"), Keys{});
    // The # needs no space after it to start a comment, so the name joined to it is not typed.
    EXPECT_EQ(Parsed("#Esc", "t"), Keys{});
}

TEST(KeyScriptParse, BadTokensNameSourceLineAndToken) {
    struct Case {
        std::string script;
        std::string source;
        std::string message;
    };
    // The twenty nines do not fit in 64 bits and must still be called out of range, not wrap round
    // to some key. In "ext: 5" the space ends the token, so the error names "ext:" alone and the 5
    // is never reached. The NUL script is built with a length because a plain literal would end at
    // the NUL and be an empty script, which is no error.
    const Case cases[] = {
        {"Up\nDown\nLefty", "keys.txt", "keys.txt: line 3: unknown key \"Lefty\""},
        {"chr:300", "--keys", "--keys: line 1: chr:300 is out of range (1-255)"},
        {"chr:0", "--keys", "--keys: line 1: chr:0 is out of range (1-255)"},
        {"CHR:256", "--keys", "--keys: line 1: CHR:256 is out of range (1-255)"},
        {"ext:256", "--keys", "--keys: line 1: ext:256 is out of range (0-255)"},
        {"chr:99999999999999999999", "s", "s: line 1: chr:99999999999999999999 is out of range (1-255)"},
        {"chr:", "s", "s: line 1: bad key \"chr:\": chr: takes a decimal number (1-255)"},
        {"ext: 5", "s", "s: line 1: bad key \"ext:\": ext: takes a decimal number (0-255)"},
        {"chr:-1", "s", "s: line 1: bad key \"chr:-1\": chr: takes a decimal number (1-255)"},
        {"chr:+5", "s", "s: line 1: bad key \"chr:+5\": chr: takes a decimal number (1-255)"},
        {"ext:7x", "s", "s: line 1: bad key \"ext:7x\": ext: takes a decimal number (0-255)"},
        {"ext:0x48", "s", "s: line 1: bad key \"ext:0x48\": ext: takes a decimal number (0-255)"},
        {"F13", "s", "s: line 1: unknown key \"F13\""},
        {"F0", "s", "s: line 1: unknown key \"F0\""},
        {"Escape", "s", "s: line 1: unknown key \"Escape\""},
        {"Up,Down", "s", "s: line 1: unknown key \"Up,Down\""},
        {"ch:5", "s", "s: line 1: unknown key \"ch:5\""},
        {"\xC3\xA9", "s", "s: line 1: unknown key \"\xC3\xA9\""},
        // Control bytes are shown escaped, and NUL is no key at all.
        {"a\x01\x1b", "s", "s: line 1: unknown key \"a\\x01\\x1b\""},
        {std::string(1, '\0'), "s", "s: line 1: unknown key \"\\x00\""},
        // Comment and blank lines still count, and CR LF files count like LF ones.
        {"# intro\n\n  \nUp\nbad", "k", "k: line 5: unknown key \"bad\""},
        {"Up\r\nDown\r\n#x\r\nnope\r\n", "k", "k: line 4: unknown key \"nope\""},
        // Only the first bad token is reported.
        {"Up one\ntwo", "k", "k: line 1: unknown key \"one\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorFrom(c.script, c.source), c.message) << c.script;
}

// Read from a file, a script comes in pieces that end anywhere: split at every
// place, and byte by byte, it reads as it does whole, errors included.
TEST(KeyScriptStream, PiecesThatEndAnywhereReadAsTheWhole) {
    const std::string scripts[] = {
        "# title Esc\n  Up\tDown \r\nchr:65 ext:72 #\n\n#Enter\nF12 x",
        "Up\r\n#x\r\nnope\r\n",
        "Left Right chr:300",
    };
    // Cuts are offsets into the script in rising order; each piece runs from the last cut to the
    // next, and the rest follows the last cut. The outcome comes back as one string, error or key
    // count with last key, so that two ways of cutting can be compared directly.
    const auto read = [](const std::string& script, const std::vector<std::size_t>& cuts) {
        KeyScriptStream stream("s");
        Keys keys;
        Status status = Ok();
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            // Once a piece fails nothing more is read, so the first error is the one returned.
            if (status) status = stream.Read(std::string_view(script).substr(from, cut - from), keys);
            from = cut;
        }
        if (status) status = stream.Read(std::string_view(script).substr(from), keys);
        // A last token with no white space after it, like the x of the first script, is known to
        // be complete only when the stream is told that the text has ended.
        if (status) status = stream.Finish(keys);
        if (!status) return status.error();
        return std::to_string(keys.size()) + " keys, the last " + FormatKeyScript({keys.back()});
    };
    for (const std::string& script : scripts) {
        const std::string whole = read(script, {});
        std::vector<std::size_t> everyByte;
        // Cuts from 1 to one less than the size leave no piece empty, and all of them together
        // give pieces of one byte each.
        for (std::size_t cut = 1; cut < script.size(); ++cut) {
            EXPECT_EQ(read(script, {cut}), whole) << script << " cut at " << cut;
            everyByte.push_back(cut);
        }
        EXPECT_EQ(read(script, everyByte), whole) << script;
    }
    // Agreeing with the whole would not show a mistake made in both, so the results are also
    // pinned. The seven keys are Up, Down, chr:65, ext:72, #, F12 and x; the # counts because it
    // does not start its line.
    EXPECT_EQ(read(scripts[0], {}), "7 keys, the last x\n");
    EXPECT_EQ(read(scripts[1], {}), "s: line 3: unknown key \"nope\"");
}

TEST(KeyScriptStream, ATokenLongerThanAnyKeyIsRefusedAsItComes) {
    // Four characters of prefix, the zeros and the final 1 add up to exactly kLongestToken, the
    // longest token still accepted.
    const std::string digits = "chr:" + std::string(KeyScriptStream::kLongestToken - 5, '0') + "1";
    EXPECT_EQ(Parsed(digits, "s"), Keys{OrdinaryKey(1)});
    KeyScriptStream stream("s");
    Keys keys;
    EXPECT_TRUE(stream.Read(std::string(KeyScriptStream::kLongestToken, 'q'), keys).ok());
    // The refusal comes with the first character too many, without waiting for white space or the
    // end of the text.
    EXPECT_FALSE(stream.Read("q", keys).ok());
    // One more 0 would make the number 10, a valid key, so only the length can be the reason for
    // refusal. The message quotes the first 60 characters.
    EXPECT_EQ(ErrorFrom("Up " + digits + "0", "s"), "s: line 1: unknown key \"" + digits.substr(0, 60) + "...\"");
}

// Gives 511 keys: ordinary codes start at 1, as NUL is no key, while extended ones start at 0.
Keys EveryKey() {
    Keys keys;
    for (int code = 1; code <= 255; ++code) keys.push_back(OrdinaryKey(code));
    for (int scan = 0; scan <= 255; ++scan) keys.push_back(ExtendedKey(scan));
    return keys;
}

TEST(KeyScriptFormat, EveryKeyReadsBackAsItself) {
    const Keys keys = EveryKey();
    const std::string script = FormatKeyScript(keys);
    // A # written as itself at the start of a line would turn that line into a comment and lose
    // its keys, which this comparison would show.
    EXPECT_EQ(Parsed(script, "round trip"), keys);
    // Backwards too, so that each line starts with other keys than before.
    const Keys reversed(keys.rbegin(), keys.rend());
    EXPECT_EQ(Parsed(FormatKeyScript(reversed), "round trip"), reversed);
}

TEST(KeyScriptFormat, ReadableTokens) {
    const Keys keys = {ExtendedKey(72),  OrdinaryKey(27),  OrdinaryKey('P'), OrdinaryKey('p'),
                       OrdinaryKey(' '), OrdinaryKey('#'), OrdinaryKey(127), OrdinaryKey(1),
                       OrdinaryKey(200), ExtendedKey(0),   ExtendedKey(79),  ExtendedKey(134),
                       ExtendedKey(100), OrdinaryKey(13),  OrdinaryKey('!'), OrdinaryKey('~')};
    // Space goes by name because a bare one would only part tokens, and # by number because it
    // could start a comment. The characters ! and ~ are the first and last printable ASCII ones
    // after the space and stand as themselves; 127, just past them, is numbered. No keys give no
    // text at all, not even a newline.
    EXPECT_EQ(FormatKeyScript(keys), "Up Esc P p Space chr:35 chr:127 chr:1 chr:200 ext:0 End F12 ext:100 Enter ! ~\n");
    EXPECT_EQ(FormatKeyScript({}), "");
}

TEST(KeyScriptFormat, ShortNewlineTerminatedLines) {
    const std::string script = FormatKeyScript(EveryKey());
    // This one must stop the test, since back() on an empty string is undefined.
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.back(), '\n');
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream tokens(line);
        std::string token;
        int count = 0;
        while (tokens >> token) ++count;
        EXPECT_GE(count, 1) << "empty line in\n" << script;
        EXPECT_LE(count, 16) << line;
    }
}

TEST(KeyScriptFormat, RefusesTextThatIsNoKey) {
    // The texts holding NUL are built with a length, as a literal alone would end at its first
    // NUL. A good key goes before each bad one, so a single bad key is enough to refuse the whole
    // list.
    for (const KeyText& bad : {KeyText(), KeyText(1, '\0'), KeyText("ab"), KeyText("\0\1\2", 3)}) {
        EXPECT_THROW(FormatKeyScript({OrdinaryKey('a'), bad}), std::invalid_argument);
    }
}

}  // namespace
