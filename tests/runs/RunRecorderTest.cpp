// The run as it is played: a check at each text screen and after every hundred
// keys, each of the game as it was then, the last of the game as it is at the
// end, none in the middle of a move; and the real program's recordings.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "runs/RunFile.h"
#include "runs/RunRecorder.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "screen/Services.h"
#include "tests/TestSupport.h"

namespace {

// The game's variables as the test has them now.
StateFields now;
StateFields Now() { return now; }

// Reads `keys` keys typed ahead, the hero standing at the count read so far,
// each after the recorder has been told the game is about to read it; the
// first `textScreens` are read on text screens.
void ReadKeys(RunRecorder& recorder, std::size_t keys, std::size_t textScreens = 0) {
    for (std::size_t i = 0; i < keys; ++i) {
        const std::size_t read = KeysRead().size();
        now = {{"heroX", static_cast<float>(read)}};
        recorder.AtKeyRead(read < textScreens);
        ReadKey();
    }
    now = {{"heroX", static_cast<float>(KeysRead().size())}};
}

// The keys read before each check of a recording, each check holding the hero
// where it stood then, the hash of that game and its progress.
std::vector<std::size_t> ChecksOf(const std::string& run) {
    const Result<RunScript> read = ParseRun(run, "run");
    EXPECT_TRUE(read.ok()) << read.error();
    if (!read) return {};
    EXPECT_EQ(read->keys, KeysRead());
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < read->checks.size(); ++i) {
        const std::size_t keysBefore = read->checks[i].keysBefore;
        const StateFields then = {{"heroX", static_cast<float>(keysBefore)}};
        GameCheck expected = CheckOf(then, ActiveScreen());
        expected.progress = GameProgress{keysBefore, 0};  // reading a key runs no Delay
        EXPECT_EQ(read->checks.Check(i), expected) << keysBefore;
        at.push_back(keysBefore);
    }
    return at;
}

TEST(RunRecorder, ChecksEachTextScreenAndEveryHundredthKeyAsTheGameWasThen) {
    ResetPlatform();
    TypeAhead(std::vector<Key>(250, Key(OrdinaryKey('x'))));
    RunRecorder recorder(Now);
    ReadKeys(recorder, 250, 2);
    recorder.AtKeyRead(false);
    EXPECT_TRUE(recorder.AtRest(false));
    EXPECT_EQ(recorder.CheckNow(), CheckOfGameNow(now));
    EXPECT_EQ(ChecksOf(recorder.Run(false)), (std::vector<std::size_t>{0, 1, 100, 200, 250}));
}

TEST(RunRecorder, EndsWithACheckOfNowOnlyAtRest) {
    ResetPlatform();
    TypeAhead(std::vector<Key>(101, Key(OrdinaryKey('x'))));
    RunRecorder recorder(Now);
    ReadKeys(recorder, 100);  // no text screen: the first check is after key 100
    recorder.AtKeyRead(false);
    // At rest where a check was just taken: not taken twice.
    EXPECT_EQ(ChecksOf(recorder.Run(false)), (std::vector<std::size_t>{100}));
    ReadKey();
    // Cut off in the middle of the move the key began, or ended by it.
    EXPECT_FALSE(recorder.AtRest(false));
    EXPECT_EQ(ChecksOf(recorder.Run(false)), (std::vector<std::size_t>{100}));
    EXPECT_TRUE(recorder.AtRest(true));
    now = {{"heroX", 101}};
    EXPECT_EQ(ChecksOf(recorder.Run(true)), (std::vector<std::size_t>{100, 101}));
}

TEST_F(Runs, TheStatesCheckIsTheRecordingsLastAndTheSameKeysGiveTheSameBytes) {
    // Ended by Esc, out of keys in play, out of keys on the title page.
    for (const std::string& script : {ReadFile(kExample), Toggles(), std::string()}) {
        const std::string run = Record(script);
        const std::string last = run.substr(run.rfind("# check ") + 8, 16);
        const HeadlessRun state = RunHeadless({"--keys", script});
        EXPECT_EQ(state.state.at("check"), last) << script;
        EXPECT_TRUE(run.ends_with("\n") && run.substr(0, run.size() - 1).rfind('\n') == run.rfind("\n# check "))
            << "the last line is not a check:\n"
            << run;
        EXPECT_EQ(Record(script, "again.keys"), run);
        EXPECT_EQ(Record(run, "replayed.keys"), run);  // its own replay records the same
    }
}

}  // namespace
