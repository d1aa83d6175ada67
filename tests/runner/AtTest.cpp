// --at K: every output as the headless run of the first K keys leaves the game,
// for runs of each kind and moments across them, and the film's picture at K
// the screenshot's; and what --at refuses.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "runs/KeyScript.h"
#include "runs/RunFile.h"
#include "runs/RunFilm.h"
#include "screen/Palette.h"
#include "tests/TestSupport.h"
#include "tests/runs/SessionPlayer.h"

namespace {

// The root of the source tree, fixed when the tests are built, so the examples and fixtures are
// found from whatever folder the tests run in.
const std::string kSource = ZOKLAD_SOURCE_DIR;

// The outputs --at is asked for, each the option and its file's name.
const std::vector<std::pair<std::string, std::string>> kOutputs = {
    {"--state", "state.json"}, {"--screenshot", "screen.png"}, {"--record", "run.keys"}, {"--gif", "run.gif"}};

// A headless run of `keys` (arguments that type them) writing every output into `folder`.
void Outputs(const std::vector<std::string>& keys, const ScratchFolder& folder) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), keys.begin(), keys.end());
    // The file names are the same in every folder, so the outputs of two runs can be compared name
    // by name.
    for (const auto& [option, name] : kOutputs) args.insert(args.end(), {option, (folder / name).string()});
    const ProgramRun run = RunProgram(args);
    // A failed ASSERT leaves only this function, not the test that called it: the caller goes on
    // to its comparisons, and must not take missing output for equal output.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// One of `file` and `script` is filled and the other left empty; an empty `file` is what selects
// `script`.
struct AtRun {
    const char* name;
    std::string file;  // the key file; none for `script`
    std::string script;
};

// For each run and moment K the program is run twice, once with --at K on all the keys and once on
// a file of just the first K, and the four outputs must match byte for byte. The film is made once
// per run, inside the test, and its picture at K is held to the screenshot.
TEST(At, EveryOutputIsTheHeadlessRunOfTheFirstKKeys) {
    // A run recorded with its checks, which the moment is held to as far as it goes.
    const ScratchFolder recorded;
    const std::string withChecks = (recorded / "win.keys").string();
    ASSERT_EQ(RunProgram({"--headless", "--keys-file", kSource + "/examples/win.keys", "--record", withChecks}).status,
              0);

    std::vector<AtRun> runs = {
        {"a walk", "", "Space Enter PgDn Right Right Left Left Left Right Right"},
        {"blasts", "", "Space Enter Space Down Space Right Space H Space Down Space"},
        {"examples/win.keys", kSource + "/examples/win.keys", ""},
        {"examples/win.keys recorded, with its checks", withChecks, ""},
    };
    // A key file added to the fixtures is tested here without being named.
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/tests/fixtures")) {
        if (entry.path().extension() == ".keys") runs.push_back({"a fixture", entry.path().string(), ""});
    }
    for (const AtRun& run : runs) {
        SCOPED_TRACE(std::string(run.name) + " " + run.file);
        const std::string text = run.file.empty() ? run.script : ReadFile(run.file);
        // Scripts and key files go through the same parser. Its keys give the moments to try and
        // the part to cut off for the shorter run.
        const Result<RunScript> parsed = ParseRun(text, "run");
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const std::vector<Key>& keys = parsed->keys;
        const Result<RunFilm> film = RunFilm::Make(kGame, keys);
        ASSERT_TRUE(film.ok()) << film.error();
        // The start, the middle and the end: the 10 keys of "a walk" give 0, 1, 2, 5, 9 and 10. A
        // run needs at least two keys, since a moment beyond its keys is refused, and for an empty
        // run size() - 1 would wrap round.
        std::vector<std::size_t> moments = {0, 1, 2, keys.size() / 2, keys.size() - 1, keys.size()};
        for (const FilmMark& mark : film->Marks()) moments.push_back(mark.moment);

        for (const std::size_t at : moments) {
            SCOPED_TRACE("--at " + std::to_string(at));
            // New folders for each moment, so that no output of an earlier one can be compared by
            // mistake.
            const ScratchFolder atFolder, firstFolder;
            const std::vector<std::string> typed = run.file.empty() ? std::vector<std::string>{"--keys", run.script}
                                                                    : std::vector<std::string>{"--keys-file", run.file};
            std::vector<std::string> atArgs = {"--at", std::to_string(at)};
            atArgs.insert(atArgs.end(), typed.begin(), typed.end());
            Outputs(atArgs, atFolder);
            // Holds the keys alone, without the checks of a recorded run. Its name must differ
            // from the outputs' names, as the run that reads it writes run.keys into the same
            // folder.
            WriteFile(firstFolder / "first.keys",
                      FormatKeyScript({keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(at)}));
            Outputs({"--keys-file", (firstFolder / "first.keys").string()}, firstFolder);
            for (const auto& [option, name] : kOutputs) {
                const std::string got = ReadFile(atFolder / name);
                // Two empty files would compare equal, so each output must first have something in
                // it.
                EXPECT_FALSE(got.empty()) << option;
                // Compared inside EXPECT_TRUE so that a failure names the option and does not
                // print whole images.
                EXPECT_TRUE(got == ReadFile(firstFolder / name)) << option << " differs";
            }

            const DecodedPng screenshot = DecodePng((atFolder / "screen.png").string());
            // The loop below reads three bytes for each of kPixels pixels, so a picture of another
            // size has to stop the test here.
            ASSERT_EQ(screenshot.rgb.size(), RunFilm::kPixels * 3);
            std::vector<std::uint8_t> picture(RunFilm::kPixels);
            // Moments count from 0, so the last is Moments() - 1; a K beyond it is compared with
            // the film's last picture.
            film->Picture(std::min(at, film->Moments() - 1), std::span<std::uint8_t, RunFilm::kPixels>(picture));
            std::size_t differ = 0;
            for (std::size_t i = 0; i < RunFilm::kPixels; ++i) {
                // The film stores one palette number per pixel, the screenshot three bytes: pixel
                // 2 is picture[2] on one side and bytes 6, 7 and 8 on the other.
                const Rgb colour = kPalette[picture[i]];
                if (screenshot.rgb[3 * i] != colour.r || screenshot.rgb[3 * i + 1] != colour.g ||
                    screenshot.rgb[3 * i + 2] != colour.b) {
                    ++differ;
                }
            }
            EXPECT_EQ(differ, 0u) << "pixels where the film's picture is not the screenshot";
        }
    }
}

TEST(At, IsRefusedWithOneLineAndNothingWritten) {
    const ScratchFolder scratch;
    const std::string state = (scratch / "state.json").string();
    const std::string example = kSource + "/examples/win.keys";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The limit itself is allowed: 3 is refused for two keys, while the test above plays every run
    // at exactly its number of keys.
    const Case cases[] = {
        {{"--at", "1", "--keys", "Space Enter", "--state", state},
         "--at plays the run without a window: add --headless (zoklad --help lists the options)"},
        {{"--headless", "--at", "3", "--keys", "Space Enter", "--state", state},
         "--at 3 is more than the keys typed ahead: 2"},
        {{"--headless", "--at", "36", "--keys-file", example, "--keys", "Space", "--state", state},
         "--at 36 is more than the keys typed ahead: 35"},
        {{"--headless", "--at", "-1", "--keys", "Space", "--state", state},
         "--at needs a number of keys, 0 or more, not \"-1\" (zoklad --help lists the options)"},
        {{"--headless", "--at", "1", "--at", "2", "--keys", "Space"},
         "--at is given more than once (zoklad --help lists the options)"},
        {{"--verify", example, "--at", "1"},
         "--verify replays its files as they are: it takes no other options but --headless and --splits (zoklad "
         "--help lists the options)"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.error;
        // The whole of the error output is compared, so a second line or a missing line end fails
        // too.
        EXPECT_EQ(run.err, "zoklad: " + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(state)) << c.error;
    }
}

// A run edited so that keys follow the game's end is held to its checks as
// far as the moment goes: up to the end it is as the run was.
TEST(At, HoldsARunToItsChecksAsFarAsTheMoment) {
    const ScratchFolder scratch;
    const std::string run = (scratch / "quit.keys").string();
    // Esc ends the game at the third key, so this run is recorded with three keys.
    ASSERT_EQ(RunProgram({"--headless", "--keys", "Space Enter Esc", "--record", run}).status, 0);
    // Two keys added after the recorded text make five, the last two of them after the game's end.
    WriteFile(run, ReadFile(run) + "Right Right\n");
    const ProgramRun atEnd = RunProgram({"--headless", "--keys-file", run, "--at", "3"});
    EXPECT_EQ(atEnd.status, 0);
    EXPECT_EQ(atEnd.err, "");
    const ProgramRun past = RunProgram({"--headless", "--keys-file", run, "--at", "5"});
    EXPECT_EQ(past.status, 0);
    // At 5 the moment takes in both added keys, and 5 - 3 gives the 2 in the message. It is only a
    // notice: the status stays 0, where a refused --at gives 2.
    EXPECT_NE(past.err.find("the game ended there, 2 keys before the run did"), std::string::npos) << past.err;
}

}  // namespace
