// A game that takes over a run at one of its keys: the run's keys up to there
// replayed unseen, then the player's. Its run says where it came from, verifies
// on its own and replays to the same end as its two parts one after the other;
// moves are taken back in it as in any game, into the keys it kept too.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runs/KeyScript.h"
#include "runs/RunFile.h"
#include "runs/RunFilm.h"
#include "runs/RunSession.h"
#include "tests/TestSupport.h"
#include "tests/runs/SessionPlayer.h"

namespace {

// A run recorded headless, with its checks: 130 keys, so that it has a check
// after key 100 besides those of its text screens and its end.
RunScript Recorded() {
    std::string script = "Space Enter PgDn Right Right Space Down Space";
    for (int i = 0; i < 61; ++i) script += " Right Left";
    RunSession session(kGame, true, {});
    HeadlessBackend headless;
    EXPECT_EQ(session.Play(headless, {ScriptKeys(script), {}, 0}).fault, "");
    const Result<RunScript> run = ParseRun(session.Run(), "recorded");
    EXPECT_TRUE(run.ok()) << run.error();
    return run ? *run : RunScript{};
}

std::string SecondLine(const std::string& text) {
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
}

TEST(TakeOver, TheNewRunVerifiesAndEndsAsItsTwoPartsPlayedOneAfterTheOther) {
    const RunScript original = Recorded();
    ASSERT_EQ(original.keys.size(), 130u);
    const Result<RunFilm> film = RunFilm::Make(kGame, original.keys);
    ASSERT_TRUE(film.ok()) << film.error();
    // The player's own keys, one at a time, go on past key 100 of the
    // original, whose check there no longer holds for the new game and is not
    // asked of it.
    std::string live = "Left Left Space Down Space";
    for (int i = 0; i < 100; ++i) live += " Left";
    std::vector<SessionPlayer::Turn> turns;
    for (const Key& key : ScriptKeys(live)) turns.push_back({FormatKeyScript({key})});

    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{60}, original.keys.size()}) {
        SCOPED_TRACE("taken over at key " + std::to_string(at));
        RunSession session(kGame, true, {});
        SessionPlayer player(session, turns);
        const RunOutcome outcome =
            session.TakeOver(player, {original.keys, original.checks, original.keys.size()}, {film->EndCheck(), at});
        EXPECT_EQ(outcome.fault, "");
        EXPECT_FALSE(session.Difference()) << session.Difference()->what;
        EXPECT_TRUE(player.notes.empty());
        EXPECT_EQ(player.pausesBeforeAwaiting, 0);

        const std::string run = session.Run();
        EXPECT_EQ(SecondLine(run), "# taken over: at key " + std::to_string(at) + " of the run that ends with check " +
                                       HashText(film->EndCheck()));
        const Result<RunScript> parsed = ParseRun(run, "taken over");
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        std::vector<Key> kept(original.keys.begin(), original.keys.begin() + static_cast<std::ptrdiff_t>(at));
        std::vector<Key> both = kept;
        for (const Key& key : ScriptKeys(live)) both.push_back(key);
        EXPECT_TRUE(parsed->keys == both);

        const ScratchFolder scratch;
        WriteFile(scratch / "taken.keys", run);
        const ProgramRun verified = RunProgram({"--verify", (scratch / "taken.keys").string()});
        EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
        EXPECT_NE(verified.out.find(": verified: "), std::string::npos) << verified.out;

        const HeadlessRun replayed = RunHeadless({"--keys-file", (scratch / "taken.keys").string()});
        std::vector<std::string> parts;
        if (!kept.empty()) parts = {"--keys", FormatKeyScript(kept)};
        parts.insert(parts.end(), {"--keys", live});
        const HeadlessRun oneAfterTheOther = RunHeadless(parts);
        ASSERT_EQ(replayed.status, 0) << replayed.stderrText;
        ASSERT_EQ(oneAfterTheOther.status, 0) << oneAfterTheOther.stderrText;
        EXPECT_EQ(replayed.stderrText, "");
        EXPECT_EQ(replayed.state, oneAfterTheOther.state);
        EXPECT_EQ(replayed.state.value("check", ""), HashText(session.CheckNow().hash));
    }
}

TEST(TakeOver, MovesAreTakenBackIntoTheKeysKeptAndTheNextGameIsItsOwn) {
    const RunScript original = Recorded();
    RunSession session(kGame, true, {});
    SessionPlayer player(session,
                         {{"Left"}, {"", {RunnerKey::TakeBack, RunnerKey::TakeBack, RunnerKey::TakeBack}}, {"Space"}});
    const TakenOver from{0x0123456789abcdef, 5};
    EXPECT_EQ(session.TakeOver(player, {original.keys, original.checks, original.keys.size()}, from).fault, "");

    const std::string run = session.Run();
    EXPECT_EQ(SecondLine(run), "# taken over: at key 5 of the run that ends with check 0123456789abcdef");
    EXPECT_NE(run.find("\n# assisted: 3 moves taken back\n"), std::string::npos) << run;
    const Result<RunScript> parsed = ParseRun(run, "taken over");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    std::vector<Key> standing(original.keys.begin(), original.keys.begin() + 3);
    standing.push_back(Key(" "));
    EXPECT_TRUE(parsed->keys == standing);
    const ScratchFolder scratch;
    WriteFile(scratch / "taken.keys", run);
    const ProgramRun verified = RunProgram({"--verify", (scratch / "taken.keys").string()});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;

    HeadlessBackend headless;
    EXPECT_EQ(session.Play(headless, {ScriptKeys("Space"), {}, 0}).fault, "");
    EXPECT_EQ(session.Run().find("# taken over"), std::string::npos) << session.Run();
}

}  // namespace
