// The whole program run headless, as RunGame runs it: the title page, the
// briefings, a won game, stage 2, the state it writes, a recorded run replayed,
// and the ways it ends before the game: bad input, no display, no window.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/TestSupport.h"

namespace {

std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> filled) {
    std::vector<std::string> rows(30);
    for (const auto& [row, text] : filled) rows[row - 1] = text;
    return rows;
}

// The text rows of a run's state.
std::vector<std::string> Text(const HeadlessRun& run) { return run.state.at("text").get<std::vector<std::string>>(); }

TEST(GameRun, TheTitlePageRowsAndNothingScrolls) {
    const HeadlessRun run = RunHeadless({});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const auto text = Text(run);
    ASSERT_EQ(text.size(), 30u);
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[1].substr(0, 8), "ZZZZZZZZ");  // the banner on rows 2 to 6
    for (int row = 2; row <= 6; ++row) EXPECT_FALSE(text[row - 1].empty()) << row;
    EXPECT_EQ(text[6], "");
    EXPECT_EQ(text[7], "");
    EXPECT_EQ(text[8], "Press any key to continue...");
    for (int row = 10; row <= 25; ++row) EXPECT_EQ(text[row - 1], "") << row;
    EXPECT_EQ(text[25], "Zok Lad does not in any way promote or condone the use of tobacco or other");
    EXPECT_EQ(text[26], "harmful substances.  For more information about smoking and it's effects on your");
    EXPECT_EQ(text[27].substr(0, 14), "health, go to ");
    EXPECT_GT(text[27].size(), 14u);
    EXPECT_EQ(text[28], "");
    EXPECT_EQ(run.state.at("ended"), false);
    EXPECT_EQ(run.state.at("stage"), 1);
}

TEST(GameRun, TheFirstBriefingAfterTheTitleKey) {
    const HeadlessRun run = RunHeadless({"--keys", "Up"});  // an extended key ends the title wait too
    EXPECT_EQ(Text(run), Rows({{1, "BRIEF"}, {2, "KILL THE BOX, THEN ZOK JUMP TO SAFETY!!!1!1!!"}}));
    EXPECT_EQ(run.state.at("briefed"), 1);
    EXPECT_EQ(run.state.at("heroY"), 0);  // not placed yet
}

TEST(GameRun, AWholeGameWonAndQuitInStage2) {
    const HeadlessRun run = RunHeadless({"--keys-file", kExample});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.at("stage"), 2);
    EXPECT_EQ(run.state.at("briefed"), 1);
    EXPECT_EQ(run.state.at("boxKilled"), 1);
    EXPECT_EQ(run.state.at("escaped"), 1);
    EXPECT_EQ(run.state.at("stance"), 1);
    EXPECT_EQ(run.state.at("facing"), 2);
    EXPECT_EQ(run.state.at("heroX"), 30);
    EXPECT_EQ(run.state.at("heroY"), 70);
    EXPECT_EQ(run.state.at("ended"), true);
    EXPECT_EQ(Text(run), Rows({}));
}

TEST(GameRun, TheStateHoldsTheVariablesAsNumbersEndedAsABoolAndThirtyRowsOfText) {
    const std::set<std::string> variables = {"stage",     "briefed", "heroX",  "heroY",
                                             "boxKilled", "escaped", "stance", "facing"};
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--keys-file", kExample}}) {
        const HeadlessRun run = RunHeadless(args);
        ASSERT_TRUE(run.state.is_object()) << run.stateFile;
        std::set<std::string> names;
        for (const auto& item : run.state.items()) names.insert(item.key());
        std::set<std::string> expected = variables;
        expected.insert({"ended", "time", "delayTotal", "check", "splits", "text"});
        EXPECT_EQ(names, expected);
        for (const std::string& name : variables) EXPECT_TRUE(run.state.at(name).is_number()) << name;
        EXPECT_TRUE(run.state.at("ended").is_boolean());
        EXPECT_TRUE(run.state.at("time").is_string());
        EXPECT_TRUE(run.state.at("delayTotal").is_number_unsigned());
        EXPECT_TRUE(run.state.at("check").is_string());
        EXPECT_TRUE(run.state.at("splits").is_array());
        const nlohmann::json& text = run.state.at("text");
        ASSERT_TRUE(text.is_array());
        EXPECT_EQ(text.size(), 30u);
        for (const nlohmann::json& row : text) EXPECT_TRUE(row.is_string()) << row;
    }
}

TEST(GameRun, AJumpFromTheStage2StartRisesUntilTheFigureLeavesTheTop) {
    // Up as stage 2's first key: a long jump to the right from (20, 20). Its
    // thirteenth move stamps the figure partly above the screen; the next side test
    // reads rows off the screen, which count as solid, so the hero steps back one
    // pixel and drops onto the top ledge. Every key after it still works.
    std::string keys = ReadFile(kExample);
    keys = keys.substr(0, keys.find("PgDn Right Right Space Esc"));
    keys += "Up Left Right Up Space Down Up PgDn Esc";
    const HeadlessRun run = RunHeadless({"--keys", keys});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.at("stage"), 2);
    EXPECT_EQ(run.state.at("ended"), true);
    EXPECT_EQ(run.state.at("stance"), 0);
}

TEST(GameRun, ARecordedRunReplaysToTheSameEnd) {
    const ScratchFolder scratch;
    const std::string record = (scratch / "record.keys").string();
    const HeadlessRun first = RunHeadless({"--keys-file", kExample, "--record", record});
    const std::string script = ReadFile(record);
    const HeadlessRun again = RunHeadless({"--keys-file", record});
    EXPECT_FALSE(script.empty());
    EXPECT_EQ(again.status, 0) << again.stderrText;
    EXPECT_FALSE(first.stateFile.empty());
    EXPECT_EQ(again.stateFile, first.stateFile);
}

TEST(GameRun, BadInputIsRefusedBeforeTheRunWithStatus2) {
    const HeadlessRun run = RunHeadless({"--keys", "Left Lefty"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderrText.find("Lefty"), std::string::npos) << run.stderrText;
    EXPECT_TRUE(run.stateFile.empty());  // nothing written
}

TEST(GameRun, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    // The leak checker would count the video libraries' start-up allocations.
    ProgramSetUp noDisplay;
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
    noDisplay.set = {"ASAN_OPTIONS=detect_leaks=0"};
    const ProgramRun run = RunProgram({"--windowed"}, noDisplay);
    const std::string output = run.out + run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(output.find("--headless --keys-file FILE"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// Copied away from its window, the program says what it looked for, and where.
TEST(GameRun, WithoutItsWindowItNamesTheFileAndTheFoldersTried) {
    const ScratchFolder scratch;
    const std::filesystem::path folder = std::filesystem::canonical(scratch.Path());
    std::filesystem::create_directory(folder / "bin");
    std::filesystem::copy_file(ZOKLAD_EXE, folder / "bin" / "zoklad");
    const std::string command = (folder / "bin" / "zoklad").string() + " --windowed 2>" + (folder / "err").string();
    const int status = std::system(command.c_str());
    const std::string said = ReadFile(folder / "err");
    if (said.find("this build has no window") != std::string::npos)
        GTEST_SKIP() << "this build has no window to look for";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(said, "zoklad: cannot load the window (zoklad-sdl.so is in none of " + (folder / "bin").string() + ", " +
                        (folder / "lib/games/zoklad").string() +
                        "); run with --headless --keys-file FILE to play without one\n");
}

}  // namespace
