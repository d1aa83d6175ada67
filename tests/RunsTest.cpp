// Runs played by the real program: recordings that carry checks, --verify, the
// runs inside pictures, and GIFs of runs.
#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runner/KeptRuns.h"
#include "runner/Screenshots.h"
#include "runs/PngRun.h"
#include "screen/Palette.h"
#include "tests/TestSupport.h"
#include "window/Pacer.h"

// Plays the real program on scripts and recordings in a scratch folder, then compares its output,
// exit status and files with exact expectations. Most tests record a run, change one thing in it,
// and look at what verifying or replaying the changed file says. The two comparisons of colours
// let whole pictures be compared and colours be put in sets when a decoded GIF is held against the
// palette and a PNG. The keeping of old runs is tested in this process instead, with the state
// folder pointed at the scratch one.
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// Red, then green, then blue: the order itself means nothing, but std::set needs one. Both
// operators stand outside the unnamed namespace so that the standard templates find them through
// Rgb.
bool operator<(const Rgb& a, const Rgb& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); }

namespace {

namespace fs = std::filesystem;

// A plain script of 34 keys without checks, which wins the first stage and then quits.
const std::string kExample = std::string(ZOKLAD_SOURCE_DIR) + "/examples/win.keys";

// The title page's key, the briefing's, then the stance toggled 250 times: the
// stance after each key tells whether the keys before it were all there.
std::string Toggles() {
    // That makes 252 keys, of which key 3 and all later ones are Down. An even number of them
    // leaves the stance where it began, so one key lost or replaced shows in each check after it.
    std::string script = "Space Enter\n";
    for (int i = 0; i < 250; ++i) script += "Down ";
    return script + "\n";
}

// A folder of the test's own, gone after it.
class Runs : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Returns the path so that a call can stand directly among a program's arguments. A second
    // write to the same name replaces the first.
    std::string Write(const std::string& name, const std::string& contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }
    // The recording of `script` played headless.
    std::string Record(const std::string& script, const std::string& name = "run.keys") const {
        // The script goes through the same script.keys each time, so it holds only the latest one.
        // It may itself be a recording, which is then replayed and recorded anew.
        const ProgramRun run =
            RunProgram({"--headless", "--keys-file", Write("script.keys", script), "--record", Path(name)});
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadFile(Path(name));
    }

    // The folder must be declared before the reference to its path, because members are set up in
    // the order they are declared.
    const ScratchFolder scratch_;
    const fs::path& dir_ = scratch_.Path();
};

// The run with its `n`th key (from 1) replaced, or removed when `with` is empty.
std::string EditKey(const std::string& run, int n, const std::string& with) {
    // Copies lines that begin with # as they are and counts keys across the others. The number of
    // lines stays the same even when a key goes, so the line numbers in the messages still hold.
    std::string edited;
    std::size_t start = 0;
    int key = 0;
    while (start < run.size()) {
        // The text has to end with a newline, as recordings and the toggling script do; the search
        // relies on finding one for each line.
        std::size_t end = run.find('\n', start);
        std::string line = run.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("#")) {
            std::string tokens;
            std::size_t at = 0;
            while (at < line.size()) {
                // The last key of a line has no space after it, so the end of the line closes it.
                // Keys must be one space apart, since the count goes up at each space.
                const std::size_t space = std::min(line.find(' ', at), line.size());
                std::string token = line.substr(at, space - at);
                at = space + 1;
                // The replacement may hold several keys but counts as one here, so "Down Down" for
                // key 150 makes the run one key longer.
                if (++key == n) token = with;
                if (token.empty()) continue;
                (tokens += tokens.empty() ? "" : " ") += token;
            }
            line = tokens;
        }
        edited += line + "\n";
    }
    return edited;
}

TEST_F(Runs, ARecordedRunVerifiesAndEveryEditIsFoundAtItsCheck) {
    // The counted # signs are the header line and the five checks.
    const std::string run = Record(Toggles());
    // Checks at the title page, the briefing, after keys 100 and 200, and at the end.
    EXPECT_EQ(std::count(run.begin(), run.end(), '#'), 6) << run;
    const std::string secondCheck = "# check ";
    // The first check after the first Down is the one after key 100, since the title page's and
    // the briefing's come earlier.
    const std::size_t hundred = run.find(secondCheck, run.find("Down"));
    std::string changedCheck = run;
    // One hex digit is swapped for another, so the line still reads as a check and fails by
    // comparison, not as a damaged file.
    changedCheck[hundred + secondCheck.size()] = run[hundred + secondCheck.size()] == '0' ? '1' : '0';
    const std::string wrongHash = changedCheck.substr(hundred + secondCheck.size(), 16);
    const std::string rightHash = run.substr(hundred + secondCheck.size(), 16);
    struct Case {
        std::string what;
        std::string text;
        int status;
        std::string said;
    };
    // At key 200 there have been 198 toggles and the recorded stance is 0; with key 150 replaced
    // there are 197 and it is 1. When keys are added or removed, the check is reached after
    // another number of keys, 199 or 201, and the message speaks of the count instead. Esc for the
    // first key changes nothing, as it leaves the title page just as Space does.
    const Case cases[] = {
        {"as recorded", run, 0, "verified: 252 keys, 5 checks, stopped at 0:00.05"},
        // Key 150 of 252 is a Down: without it the stance is turned at key 200.
        {"a key changed", EditKey(run, 150, "x"), 1, "differs after key 200 (line 19): stance 0 \u2260 1"},
        // The check after key 200 comes after 199 or 201 now.
        {"a key deleted", EditKey(run, 150, ""), 1,
         "differs after key 199 (line 19): the run has a key fewer than its checks expect"},
        {"a key added", EditKey(run, 150, "Down Down"), 1,
         "differs after key 201 (line 19): the run has a key more than its checks expect"},
        {"three keys added", EditKey(run, 150, "Down Down Down Down"), 1,
         "differs after key 203 (line 19): the run has 3 keys more than its checks expect"},
        {"a check line changed", changedCheck, 1,
         "differs after key 100 (line 11): the screen differs (check " + wrongHash + " \u2260 " + rightHash + ")"},
        {"the first key changed", EditKey(run, 1, "Esc"), 0, "verified: 252 keys, 5 checks, stopped at 0:00.05"},
    };
    for (const Case& c : cases) {
        const ProgramRun verify = RunProgram({"--verify", Write("edited.keys", c.text)});
        EXPECT_EQ(verify.status, c.status) << c.what << ": " << verify.err;
        EXPECT_EQ(verify.out, Path("edited.keys") + ": " + c.said + "\n") << c.what;
        EXPECT_EQ(verify.err, "") << c.what;
    }
}

// Unlike verifying, a replay only warns: the message goes to standard error, the status stays 0
// and the remaining keys are played.
TEST_F(Runs, AReplayThatGoesApartSaysSoAtOnceAndPlaysOn) {
    const std::string edited = Write("edited.keys", EditKey(Record(Toggles()), 150, "x"));
    const HeadlessRun replay = RunHeadless({"--keys-file", edited});
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.stderrText, "zoklad: the run no longer matches \"" + edited +
                                     "\" after key 200 (line 19): stance 0 \u2260 1; it plays on\n");
    // With one Down replaced, 249 toggles are left, an odd number, so the stance ends turned.
    EXPECT_EQ(replay.state.at("stance"), 1);  // all 252 keys were played
    // The edited recording must end in the same state as the same keys given as a bare script, so
    // its checks watch the game without steering it. Key 150 is the same key in both, as check
    // lines are not counted.
    EXPECT_EQ(RunHeadless({"--keys-file", edited}).stateFile,
              RunHeadless({"--keys", EditKey(Toggles(), 150, "x")}).stateFile);
}

// Nothing to verify counts as a failure, status 1, so a script passed by mistake is not taken for
// a verified run.
TEST_F(Runs, ThePlainScriptsStillPlayAndHaveNoChecksToVerify) {
    const ProgramRun verify = RunProgram({"--verify", kExample});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, kExample + ": no checks to verify (34 keys)\n");
    EXPECT_EQ(RunHeadless({"--keys-file", Write("run.keys", Record(ReadFile(kExample)))}).stateFile,
              RunHeadless({"--keys-file", kExample}).stateFile);
}

TEST_F(Runs, TheStatesCheckIsTheRecordingsLastAndTheSameKeysGiveTheSameBytes) {
    // Ended by Esc, out of keys in play, out of keys on the title page.
    for (const std::string& script : {ReadFile(kExample), Toggles(), std::string()}) {
        const std::string run = Record(script);
        // Skips the eight characters of "# check " to reach the 16 digits of the hash.
        const std::string last = run.substr(run.rfind("# check ") + 8, 16);
        const HeadlessRun state = RunHeadless({"--keys", script});
        EXPECT_EQ(state.state.at("check"), last) << script;
        // Compares the newline before the last line with the one before the last check; they are
        // the same only if nothing follows that check.
        EXPECT_TRUE(run.ends_with("\n") && run.substr(0, run.size() - 1).rfind('\n') == run.rfind("\n# check "))
            << "the last line is not a check:\n"
            << run;
        // A recording holds nothing that changes from one playing to the next, so equal keys must
        // give equal bytes.
        EXPECT_EQ(Record(script, "again.keys"), run);
        EXPECT_EQ(Record(run, "replayed.keys"), run);  // its own replay records the same
    }
}

TEST_F(Runs, VerifyTakesManyFilesAndSaysOneLineEachInTheirOrder) {
    const std::string good = Write("good.keys", Record(ReadFile(kExample)));
    const std::string toggles = Write("toggles.keys", Record(Toggles(), "t.keys"));
    const std::string edited = Write("edited.keys", EditKey(ReadFile(toggles), 150, "x"));
    std::vector<std::string> args = {"--verify"};
    std::string expected;
    // Twenty-four files, short and long runs by turns, with lines that differ, so an answer given
    // out of order shows.
    for (int i = 0; i < 12; ++i) {
        for (const std::string& file : {good, toggles}) {
            args.push_back(file);
            expected += file + ": verified: " +
                        (file == good ? "34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51"
                                      : "252 keys, 5 checks, stopped at 0:00.05") +
                        "\n";
        }
    }
    const ProgramRun all = RunProgram(args);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, expected);

    // One file that fails makes the whole status 1, yet each file still gets its own line, the
    // good one between the two others included.
    const ProgramRun mixed = RunProgram({"--verify", edited, good, kExample});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, edited + ": differs after key 200 (line 19): stance 0 \u2260 1\n" + good +
                             ": verified: 34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51\n" + kExample +
                             ": no checks to verify (34 keys)\n");

    // A file that is no run: its own line in its turn, and the others verified all the same.
    const ProgramRun bad = RunProgram({"--verify", Write("bad.keys", "Left Lefty\n"), good});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, Path("bad.keys") + ": line 1: unknown key \"Lefty\"\n" + good +
                           ": verified: 34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51\n");
    EXPECT_EQ(bad.err, "");
    // Options that would change or add to a replay are refused with status 2 before anything is
    // played, so no state file may appear.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--verify", good, "--state", Path("s.json")},
                                                  std::vector<std::string>{"--verify", good, "--keys", "Esc"}}) {
        const ProgramRun refused = RunProgram(wrong);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--verify replays its files as they are"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("s.json")));
    }
}

// The second run reads its keys from the first one's picture and saves a picture of its own. Equal
// files show that the keys came back complete and that the run is written into the new picture in
// the same form.
TEST_F(Runs, APicturesRunReplaysToTheSamePictureAndVerifies) {
    const HeadlessRun shot = RunHeadless({"--keys-file", kExample, "--screenshot", Path("shot.png")});
    ASSERT_EQ(shot.status, 0) << shot.stderrText;
    const HeadlessRun again = RunHeadless({"--keys-file", Path("shot.png"), "--screenshot", Path("again.png")});
    EXPECT_EQ(again.status, 0) << again.stderrText;
    EXPECT_EQ(again.stateFile, shot.stateFile);
    EXPECT_EQ(ReadFile(Path("again.png")), ReadFile(Path("shot.png")));  // pixels and run alike
    const ProgramRun verify = RunProgram({"--verify", Path("shot.png")});
    EXPECT_EQ(verify.out, Path("shot.png") + ": verified: 34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51\n");
}

// Played, one line and status 2 before the game; verified, the file's own line
// and status 1.
TEST_F(Runs, BadPicturesAndChecksAreOneLineAndNothingWritten) {
    ASSERT_EQ(RunHeadless({"--keys", "Space", "--screenshot", Path("shot.png")}).status, 0);
    const std::string png = ReadFile(Path("shot.png"));
    std::string garbage = png;
    // The chunk's compressed data, its CRC made right again by hand below, is garbled.
    const std::size_t zTXt = garbage.find("zTXt");
    ASSERT_NE(zTXt, std::string::npos);
    // The chunk's length stands in the four bytes before its type, highest first. Reading the
    // lower two is enough for a chunk under 65536 bytes, and the run of a single key is far
    // shorter.
    const std::size_t length =
        (static_cast<unsigned char>(garbage[zTXt - 2]) << 8) | static_cast<unsigned char>(garbage[zTXt - 1]);
    // Skips the type, the keyword, the zero byte after it and the compression method, so that only
    // the packed data is overwritten and the chunk is still recognised as the run's.
    const std::size_t data = zTXt + 4 + std::string("zoklad-run").size() + 2;
    for (std::size_t i = data; i < zTXt + 4 + length; ++i) garbage[i] = 'x';
    // The CRC covers the type and the data, hence the 4 added to the length. Were it left wrong,
    // the picture would be refused for its CRC and the unpacking never tried.
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(garbage.data() + zTXt), static_cast<uInt>(4 + length)));
    for (int i = 0; i < 4; ++i) garbage[zTXt + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));

    // 64 MiB and one byte of run, a few hundred kilobytes packed.
    const Result<std::string> tooLong = ScreenshotPng(Screen(), std::string(kMostRunBytes + 1, ' '));
    ASSERT_TRUE(tooLong.ok()) << tooLong.error();

    struct Case {
        std::string what;
        std::string file;
        std::string said;
    };
    // Cutting 20 bytes takes the 12 of IEND and 8 of the chunk before it. The picture without a
    // run is put together from the signature, the 25 bytes of the header chunk and the closing
    // IEND.
    const Case cases[] = {
        {"a truncated PNG", png.substr(0, png.size() - 20), "the picture is cut short"},
        {"a chunk with garbage", garbage, "its run chunk does not unpack (the data is damaged)"},
        {"a check line with a bad hash", "# zoklad run 1, Zok Lad 1.0.0\n# check 0123-bad\nSpace\n",
         "line 2: a check is 16 hex digits (0-9, a-f), not \"0123-bad\""},
        {"a 64 MiB + 1 chunk", *tooLong, "its run is longer than 64 MiB, the most a picture's run may be"},
        {"a PNG without a run", "\x89PNG\r\n\x1a\n" + png.substr(8, 25) + png.substr(png.size() - 12),
         "the picture carries no run (it has no zoklad-run chunk)"},
    };
    // Each file is tried both ways: played, the complaint is a single line on standard error;
    // verified, it is the file's result on standard output, with standard error empty.
    for (const Case& c : cases) {
        const std::string file = Write("bad", c.file);
        const ProgramRun played = RunProgram({"--headless", "--keys-file", file, "--state", Path("s.json")});
        EXPECT_EQ(played.status, 2) << c.what;
        EXPECT_EQ(std::count(played.err.begin(), played.err.end(), '\n'), 1) << c.what << ": " << played.err;
        EXPECT_NE(played.err.find(file + ": " + c.said), std::string::npos) << c.what << ": " << played.err;
        EXPECT_EQ(played.out, "");
        EXPECT_FALSE(fs::exists(Path("s.json"))) << c.what;
        const ProgramRun verified = RunProgram({"--verify", file});
        EXPECT_EQ(verified.status, 1) << c.what;
        EXPECT_EQ(verified.out, file + ": " + c.said + "\n") << c.what;
        EXPECT_EQ(verified.err, "") << c.what;
    }
}

// A GIF decoded: its colour table, its frames' delays, and each frame as the
// picture it leaves, in palette colours.
struct DecodedGif {
    std::vector<Rgb> table;
    std::vector<int> delays;
    std::vector<std::vector<Rgb>> pictures;
    bool loops = false;
};

// Paints the frames one after another onto a single canvas and keeps a copy after each. A file
// that cannot be read fails the test and gives back no pictures, so callers check for that before
// using the last one.
DecodedGif DecodeGif(const std::string& path) {
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return decoded;
    }
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        decoded.table.push_back({c.Red, c.Green, c.Blue});
    }
    // Kept from frame to frame, because a frame may cover only part of the screen and rely on what
    // the earlier ones left.
    std::vector<Rgb> picture(640 * 480);
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control{};
        // Gives the frame's delay, in hundredths of a second, and its transparent index, which
        // giflib sets to -1 when there is none, a value no pixel can have.
        DGifSavedExtensionToGCB(gif, f, &control);
        decoded.delays.push_back(control.DelayTime);
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << "frame " << f << " has a table of its own";
        const GifImageDesc& at = image.ImageDesc;
        for (int y = 0; y < at.Height; ++y) {
            for (int x = 0; x < at.Width; ++x) {
                const int value = image.RasterBits[y * at.Width + x];
                // A transparent pixel means unchanged, so the colour from the earlier frames
                // stays.
                if (value == control.TransparentColor) continue;
                // The frame's own offset is added to find the place on the 640 wide canvas: for a
                // frame at left 10, top 2, its pixel (3, 1) lands at 3 * 640 + 13 = 1933. An index
                // past the colour table throws here instead of reading beyond it.
                picture[(at.Top + y) * 640 + at.Left + x] = decoded.table.at(static_cast<std::size_t>(value));
            }
        }
        decoded.pictures.push_back(picture);
        // giflib hangs an extension on the image that follows it, so the looping block at the
        // start of a file is found with the first frame. The name is 11 bytes with no closing
        // zero, hence the length given.
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                decoded.loops = true;
            }
        }
    }
    // Extensions after the last image belong to no frame and are kept on the file itself.
    for (int e = 0; e < gif->ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = gif->ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
            decoded.loops = true;
        }
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// A PNG's pixels as colours.
std::vector<Rgb> PngColours(const std::string& path) {
    const DecodedPng png = DecodePng(path);
    std::vector<Rgb> colours;
    // Three bytes make a colour; the bound keeps the last step from reading past the end.
    for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3)
        colours.push_back({png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]});
    return colours;
}

TEST_F(Runs, AGifIsTheRunInTheGamesColoursPacedAsAWindowPacesIt) {
    struct Case {
        std::string speed;
        int holds;        // the text screens held, the last one included
        bool stepByStep;  // a walk's 40 ms steps each a frame of their own, not merged
    };
    // examples/win.keys: the title page, the briefing, the win screen and stage
    // 2's briefing are held, and the end.
    for (const Case& c : {Case{"1", 5, true}, Case{"4", 5, false}}) {
        // The same file names serve both speeds, so this says which one a failure belongs to.
        SCOPED_TRACE("speed " + c.speed);
        const HeadlessRun run = RunHeadless(
            {"--keys-file", kExample, "--speed", c.speed, "--gif", Path("win.gif"), "--screenshot", Path("win.png")});
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const DecodedGif gif = DecodeGif(Path("win.gif"));
        ASSERT_FALSE(gif.pictures.empty());
        EXPECT_TRUE(gif.loops);
        // As sets, so neither the order of the table nor a colour repeated to fill it counts.
        EXPECT_EQ(std::set<Rgb>(gif.table.begin(), gif.table.end()), std::set<Rgb>(kPalette.begin(), kPalette.end()));
        for (const auto& picture : gif.pictures) {
            EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](const Rgb& colour) {
                return std::find(kPalette.begin(), kPalette.end(), colour) != kPalette.end();
            }));
        }
        EXPECT_EQ(gif.pictures.back(), PngColours(Path("win.png")));
        // At least 20 ms a frame. At speed 4 a 40 ms step lasts only 10 ms, so steps have to share
        // frames, which is why single steps are expected at speed 1 alone.
        EXPECT_TRUE(std::all_of(gif.delays.begin(), gif.delays.end(), [](int delay) { return delay >= 2; }));
        const double speed = std::stod(c.speed);
        const double hold = std::chrono::duration<double>(Pacer::kTextScreenHold).count();
        // The game's own delays are counted in microseconds at speed 1, and the holds of the text
        // screens are added before the speed divides both. With holds of 1.5 s, five come to 7.5 s
        // at speed 1 and 1.875 s at speed 4.
        const double paced = (run.state.at("delayTotal").get<double>() / 1e6 + c.holds * hold) / speed;
        const double total = std::accumulate(gif.delays.begin(), gif.delays.end(), 0) / 100.0;
        // The sum may be off by two hundredths in all, not per frame, so rounding each delay to
        // hundredths must not add up over a hundred frames.
        EXPECT_NEAR(total, paced, 0.02);
        // The script's twenty-odd walks take five steps each.
        if (c.stepByStep) {
            EXPECT_GT(gif.pictures.size(), 100u);
        }
    }
}

TEST_F(Runs, TheNewestFiftyRunsAreKeptAndNothingElseIsTouched) {
    // Must come before the run is kept, which looks for its folder through this variable;
    // otherwise the player's own runs would be the ones thinned out.
    const SetVariable state("XDG_STATE_HOME", dir_.string());
    const fs::path folder = dir_ / "zoklad" / "runs";
    fs::create_directories(folder);
    // Fifty-one older ones, one a second on 1 January 2026, and a file of the player's own.
    for (int second = 0; second < 51; ++second) {
        char name[64];
        std::snprintf(name, sizeof name, "zoklad-20260101-0000%02d.keys", second);
        std::ofstream(folder / name) << "Space\n";
    }
    std::ofstream(folder / "mine.keys") << "Esc\n";
    // With this one there are 52 runs, so the two oldest, seconds 00 and 01, have to go.
    const Result<std::string> saved = KeepRun("# zoklad run 1, Zok Lad 1.0.0\nSpace\n");
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string& kept = *saved;
    EXPECT_EQ(fs::path(kept).parent_path(), folder);
    EXPECT_EQ(ReadFile(kept), "# zoklad run 1, Zok Lad 1.0.0\nSpace\n");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    // Fifty runs and the player's own file, which neither counts towards the fifty nor is removed.
    EXPECT_EQ(left.size(), 51u);
    EXPECT_TRUE(left.contains("mine.keys"));
    EXPECT_TRUE(left.contains(fs::path(kept).filename().string()));
    EXPECT_FALSE(left.contains("zoklad-20260101-000000.keys"));
    EXPECT_FALSE(left.contains("zoklad-20260101-000001.keys"));
    EXPECT_TRUE(left.contains("zoklad-20260101-000002.keys"));
}

// The missing option is a usage error with status 2, and the message names the option to add. No
// GIF may be left behind, not even an empty one.
TEST_F(Runs, AGifNeedsNoWindowButAskedFor) {
    const ProgramRun refused = RunProgram({"--keys", "Space", "--gif", Path("a.gif")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--gif plays the run without a window: add --headless"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(Path("a.gif")));
}

}  // namespace
