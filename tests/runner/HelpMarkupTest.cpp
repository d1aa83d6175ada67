// --help, the manual and the README against the one description of the options
// and the keys (runner/Options.cpp, window/Controls.cpp), its markup read as each
// page shows it. The README's tables are held to it by the test readme_tables
// (tools/HelpPages.cpp).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/HelpMarkup.h"
#include "runner/Options.h"
#include "tests/TestSupport.h"
#include "window/Controls.h"

namespace {

// Runs of white space as one space: where lines break is each page's own affair.
std::string OneLine(const std::string& text) {
    std::istringstream words(text);
    std::string line;
    for (std::string word; words >> word;) (line += ' ') += word;
    return line + ' ';
}

// An entry's name as it starts its line, after a space; the manual names an
// option's short name first.
std::string OptionTag(const KnownOption& option, bool withShortName) {
    std::string tag(1, ' ');
    if (withShortName && !option.shortName.empty()) (tag += option.shortName) += ", ";
    tag += option.name;
    if (!option.argument.empty()) (tag += ' ') += option.argument;
    return tag;
}

std::string KeyTag(const KeyHelp& key) {
    std::string tag(1, ' ');
    tag += key.keys;
    if (!key.alternates.empty()) ((tag += " (or ") += key.alternates) += ')';
    return tag;
}

// What groff prints in ASCII for the two characters the descriptions use beyond it.
std::string InAscii(std::string text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\u00d7", "x"}, {"\u00a0", " "}}) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

TEST(Help, ListsEveryOptionAndEveryKeyWithItsHelp) {
    const std::string usage = OneLine(UsageText());
    for (const KnownOption& option : KnownOptions()) {
        const std::string entry = OptionTag(option, false) + " " + PlainText(option.help) + " ";
        EXPECT_NE(usage.find(entry), std::string::npos) << entry;
    }
    for (const auto keys : {GameKeys(), WindowKeys()}) {
        for (const KeyHelp& key : keys) {
            std::string entry = KeyTag(key) + " " + PlainText(key.help);
            if (!key.gamepad.empty()) ((entry += " (gamepad: ") += key.gamepad) += ')';
            EXPECT_NE(usage.find(entry + " "), std::string::npos) << entry;
        }
    }
    EXPECT_NE(usage.find(OneLine(std::string(kWindowKeysIntro))), std::string::npos);
}

// The manual as a reader sees it, rendered by groff: every option and every key
// under its name, with the paragraph the description gives it, and not one
// warning from groff about the roff that the build wrote.
TEST(Manual, ShowsEveryOptionAndEveryKeyAsDescribed) {
    const std::string manual = ZOKLAD_MANUAL;
    ASSERT_EQ(ReadFile(manual).find("\n.\\\" zoklad-help: "), std::string::npos) << "a part of the manual left out";
    // No hyphenation and long lines, so that words come out whole.
    const ProgramRun groff =
        StartedProgram::InShell("exec groff -man -Tascii -ww -rHY=0 -rLL=400n -P-cbou '" + manual + "'").Finish();
    if (groff.status == 127) GTEST_SKIP() << "groff is not installed, so the manual cannot be rendered";
    ASSERT_EQ(groff.status, 0) << groff.err;
    EXPECT_EQ(groff.err, "");
    const std::string page = OneLine(groff.out);
    for (const KnownOption& option : KnownOptions()) {
        const std::string entry =
            OptionTag(option, true) + OneLine(InAscii(PlainText(ManualParagraph(option.manual, option.help))));
        EXPECT_NE(page.find(entry), std::string::npos) << entry;
    }
    for (const auto keys : {GameKeys(), WindowKeys()}) {
        for (const KeyHelp& key : keys) {
            std::string entry = KeyTag(key) + OneLine(InAscii(PlainText(ManualParagraph(key.manual, key.help))));
            if (!key.gamepad.empty()) ((entry += "Gamepad: ") += key.gamepad) += ". ";
            EXPECT_NE(page.find(entry), std::string::npos) << entry;
        }
    }
    EXPECT_NE(page.find(OneLine(std::string(kWindowKeysIntro))), std::string::npos);
    // The [keys] lines' names for what the game keys do, and the help's.
    const std::string actions = OneLine(GameKeyActionNames() + ".");
    EXPECT_NE(page.find(actions), std::string::npos) << actions;
    EXPECT_NE(OneLine(UsageText()).find(actions), std::string::npos) << actions;
}

// The manual's paragraph for --keys-file gives the bound in figures.
TEST(Manual, GivesTheMostKeysARunTakes) {
    for (const KnownOption& option : KnownOptions()) {
        if (option.name != "--keys-file") continue;
        EXPECT_NE(option.manual.find(std::to_string(kMostKeysTypedAhead) + " keys"), std::string_view::npos);
        return;
    }
    FAIL() << "no --keys-file";
}

// The README's commands and the options it names in passing (cmake's own aside)
// are all options the program takes.
TEST(Readme, NamesOnlyOptionsThatExist) {
    const std::string readme = ReadFile(std::string(ZOKLAD_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.empty());
    std::istringstream lines(readme);
    int named = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("cmake") != std::string::npos) continue;
        // Each "--" and the lower-case letters and dashes after it, as options are spelt.
        for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
            std::size_t end = at + 2;
            if (end >= line.size() || line[end] < 'a' || line[end] > 'z') continue;
            while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '-')) ++end;
            const Result<Options> parsed = ParseOptions({line.substr(at, end - at), "x"});
            EXPECT_EQ(parsed.error().find("unknown option"), std::string::npos) << line;
            ++named;
            at = end - 2;
        }
    }
    EXPECT_GT(named, 0);
}

}  // namespace
