// GIFs of runs as the real program writes them, decoded with giflib: in the
// game's colours, its last screen and paced as a window paces it; streamed
// frame by frame to a file, a pipe or a descriptor, the same bytes wherever
// they go; a failure on the way leaves every file as it was; and the strip of
// keys under the picture that --gif-keys adds.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "screen/Palette.h"
#include "screen/Screen.h"
#include "tests/TestSupport.h"
#include "window/Pacer.h"

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool operator<(const Rgb& a, const Rgb& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); }

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// The GIF of examples/win.keys as it was made when every frame was held until
// the end of the run and the colour table was counted from them: streamed, it
// is the same bytes. Only a change made on purpose to how GIFs are coded
// changes it (bench/gif.sh then tells what that costs).
constexpr std::size_t kExampleGifSize = 48892;
constexpr std::uint64_t kExampleGifHash = 0x18841bed9ffce6cbULL;

// Walks and blasts, whose rings make a GIF of megabytes.
std::string Blasts(int lines) {
    std::string script = "Enter Enter PgDn\n";
    for (int i = 0; i < lines; ++i) script += "Right Left Space Down Space Down\n";
    return script + "Esc\n";
}

// For the shell: in single quotes.
std::string Q(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A GIF decoded with giflib: its colour table, which holds the game's colours
// only, each frame's delay and the picture it leaves, in palette indices, and
// whether it loops.
struct DecodedGif {
    int width = 0, height = 0;
    std::vector<Rgb> table;
    std::vector<int> delays;
    std::vector<std::vector<std::uint8_t>> pictures;
    bool loops = false;
};

// The Netscape extension that makes a GIF loop.
bool Loops(const ExtensionBlock* blocks, int count) {
    return std::any_of(blocks, blocks + count, [](const ExtensionBlock& block) {
        return block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
               std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0";
    });
}

DecodedGif DecodeGif(const std::string& path) {
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif ? gif->Error : error);
        if (gif) DGifCloseFile(gif, &error);
        return decoded;
    }
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    // Each entry of the table as the palette colour it is.
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        decoded.table.push_back({c.Red, c.Green, c.Blue});
        const auto found = std::find_if(kPalette.begin(), kPalette.end(), [&](const Rgb& rgb) {
            return rgb.r == c.Red && rgb.g == c.Green && rgb.b == c.Blue;
        });
        EXPECT_NE(found, kPalette.end()) << "entry " << i;
        palette.push_back(static_cast<std::uint8_t>(found - kPalette.begin()));
    }
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight));
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, f, &control);
        decoded.delays.push_back(control.DelayTime);
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << "frame " << f << " has a table of its own";
        decoded.loops = decoded.loops || Loops(image.ExtensionBlocks, image.ExtensionBlockCount);
        const GifImageDesc& at = image.ImageDesc;
        for (int y = 0; y < at.Height; ++y) {
            for (int x = 0; x < at.Width; ++x) {
                const int value = image.RasterBits[y * at.Width + x];
                if (value != control.TransparentColor) {
                    picture[static_cast<std::size_t>((at.Top + y) * gif->SWidth + at.Left + x)] = palette.at(value);
                }
            }
        }
        decoded.pictures.push_back(picture);
    }
    decoded.loops = decoded.loops || Loops(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    DGifCloseFile(gif, &error);
    return decoded;
}

class Gifs : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }
    Names Listing(const fs::path& folder) const {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    const ScratchFolder scratch_;
    const fs::path& dir_ = scratch_.Path();
};

// The GIF goes out as the frames come, to a file (new or replaced), to the
// program's own standard output (a file, or a pipe) and through a FIFO, and is
// the same bytes each way.
TEST_F(Gifs, AStreamedGifIsTheSameBytesWhereverItGoes) {
    const auto same = [](const std::string& gif, const std::string& where) {
        EXPECT_EQ(gif.size(), kExampleGifSize) << where;
        EXPECT_EQ(XXH3_64bits(gif.data(), gif.size()), kExampleGifHash) << where;
    };
    const std::vector<std::string> args = {"--headless", "--keys-file", kExample, "--gif"};
    const auto with = [&args](const std::string& gif) {
        std::vector<std::string> all = args;
        all.push_back(gif);
        return all;
    };
    {
        const ProgramRun run = RunProgram(with(Path("new.gif")));
        ASSERT_EQ(run.status, 0) << run.err;
        same(ReadFile(Path("new.gif")), "a new file");
        Write("old.gif", "not yet a GIF");
        const ProgramRun again = RunProgram(with(Path("old.gif")));
        ASSERT_EQ(again.status, 0) << again.err;
        same(ReadFile(Path("old.gif")), "a file replaced");
        EXPECT_EQ(Listing(dir_), (Names{"new.gif", "old.gif"}));
    }
    {
        const ProgramRun run = RunProgram(with("/dev/stdout"));
        ASSERT_EQ(run.status, 0) << run.err;
        same(run.out, "standard output, a file");
    }
    {
        std::string command = "exec " + Q(ZOKLAD_EXE);
        for (const std::string& arg : with("/dev/stdout")) (command += ' ') += Q(arg);
        const ProgramRun run = StartedProgram::InShell(command + " | cat > " + Q(Path("piped.gif"))).Finish();
        ASSERT_EQ(run.status, 0) << run.err;
        same(ReadFile(Path("piped.gif")), "standard output, a pipe");
    }
    {
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
        const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        StartedProgram program(with(Path("fifo")));
        const std::string drained = Drain(reader);
        close(reader);
        const ProgramRun run = program.Finish();
        ASSERT_EQ(run.status, 0) << run.err;
        same(drained, "a FIFO");
    }
}

// A GIF that cannot be written to its end fails the run at once in one line,
// with status 2, and leaves every file as it was and no temporary file.
TEST_F(Gifs, AGifThatCannotBeWrittenLeavesEveryFileAsItWas) {
    const std::string script = Write("blasts.keys", Blasts(100));
    const std::string state = Write("s.json", "old state");
    {
        const ProgramRun run =
            RunProgram({"--headless", "--keys-file", script, "--state", state, "--gif", "/dev/full"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("--gif: cannot write \"/dev/full\": no space left on device (nothing was written)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(state), "old state");
    }
    // A file system that fills while the GIF streams in.
    const fs::path disk = dir_ / "small";
    fs::create_directory(disk);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + Q(disk.string()) + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here to fill (the tests are not root)";
    }
    const std::string gif = (disk / "a.gif").string();
    WriteFile(gif, "old gif");
    const ProgramRun run = RunProgram({"--headless", "--keys-file", script, "--state", state, "--gif", gif});
    const Names left = Listing(disk);
    const std::string kept = ReadFile(gif);
    std::system(("umount " + Q(disk.string())).c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("--gif: cannot write \"" + gif + "\": no space left on device (nothing was written)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(kept, "old gif");
    EXPECT_EQ(left, Names{"a.gif"});
    EXPECT_EQ(ReadFile(state), "old state");
}

// A stop signal in the middle of a long run ends the GIF where the game stands,
// whole, with status 0, and the temporary file it went to takes its place.
TEST_F(Gifs, AStoppedRunEndsItsGifWhole) {
    const std::string script = Write("blasts.keys", Blasts(1000));
    fs::create_directory(dir_ / "out");
    const std::string gif = Path("out/a.gif");
    StartedProgram program({"--headless", "--keys-file", script, "--gif", gif});
    const bool streaming = WaitFor([&] {
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
            std::error_code error;
            if (entry.path().filename().string().starts_with(".a.gif.") && fs::file_size(entry.path(), error) > 0) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(streaming) << "no temporary file filled as the run went on";
    kill(program.Pid(), SIGTERM);
    const ProgramRun run = program.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Listing(dir_ / "out"), Names{"a.gif"});
    const DecodedGif decoded = DecodeGif(gif);
    EXPECT_EQ(decoded.height, Screen::kHeight);
    EXPECT_FALSE(decoded.pictures.empty());
}

// The game's text font, as the screen draws it.
constexpr std::uint8_t kGlyphs[95][Screen::kCellHeight] = {
#include "screen/FontGlyphs.inc"
};

// One word of the strip, and the colour it is written in.
struct Word {
    std::string text;
    int colour;
    bool operator==(const Word&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Word& word) { return out << word.text << "/" << word.colour; }

// The keys' strip under the picture: a line, then one text row two pixels
// below it, read back a character cell at a time by the game's font.
std::vector<Word> StripOf(const std::vector<std::uint8_t>& picture) {
    constexpr int kTextTop = Screen::kHeight + 2;
    std::vector<Word> words;
    bool inWord = false;
    for (int column = 0; column < Screen::kTextColumns; ++column) {
        int colour = 0;
        std::uint8_t ink[Screen::kCellHeight] = {};
        for (int y = 0; y < Screen::kCellHeight; ++y) {
            for (int x = 0; x < Screen::kCellWidth; ++x) {
                const int pixel = picture[static_cast<std::size_t>((kTextTop + y) * Screen::kWidth +
                                                                   column * Screen::kCellWidth + x)];
                if (pixel == 0) continue;
                ink[y] |= static_cast<std::uint8_t>(0x80 >> x);
                EXPECT_TRUE(colour == 0 || colour == pixel) << "column " << column << " is in two colours";
                colour = pixel;
            }
        }
        char c = '?';
        for (int g = 0; g < 95; ++g) {
            if (std::equal(std::begin(ink), std::end(ink), kGlyphs[g])) c = static_cast<char>(' ' + g);
        }
        EXPECT_NE(c, '?') << "column " << column << " holds no character of the font";
        if (c == ' ') {
            inWord = false;
            continue;
        }
        if (!inWord) words.push_back({"", colour});
        inWord = true;
        words.back().text += c;
        EXPECT_EQ(words.back().colour, colour) << "a word in two colours at column " << column;
    }
    return words;
}

// The picture above the strip.
std::vector<std::uint8_t> ScreenOf(const std::vector<std::uint8_t>& picture) {
    return {picture.begin(), picture.begin() + Screen::kWidth * Screen::kHeight};
}

constexpr int kNewest = 11;  // the game's own text colour
constexpr int kOlder = 3;

// Each key shows in the frame where the game reads it, by its name, the newest
// bright and those before it dim; the picture above is the game's.
TEST_F(Gifs, TheKeysStripShowsEachKeyInTheFrameWhereTheGameReadsIt) {
    const std::vector<std::string> keys = {"Space", "Enter", "PgDn", "Right", "Right", "Space", "Esc"};
    std::string script;
    for (const std::string& key : keys) script += key + " ";
    const ProgramRun run = RunProgram(
        {"--headless", "--keys", script, "--gif-keys", "--gif", Path("k.gif"), "--screenshot", Path("end.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedGif gif = DecodeGif(Path("k.gif"));
    EXPECT_EQ(gif.width, Screen::kWidth);
    EXPECT_EQ(gif.height, Screen::kHeight + 20);
    ASSERT_GT(gif.pictures.size(), keys.size());

    // The keys read before each frame, as the strip shows them.
    std::vector<std::size_t> shown;
    for (const std::vector<std::uint8_t>& picture : gif.pictures) {
        const std::vector<Word> strip = StripOf(picture);
        ASSERT_LE(strip.size(), keys.size());
        std::vector<Word> expected;
        for (std::size_t i = 0; i < strip.size(); ++i)
            expected.push_back({keys[i], i + 1 == strip.size() ? kNewest : kOlder});
        EXPECT_EQ(strip, expected) << "frame " << shown.size();
        if (!shown.empty()) {
            EXPECT_GE(strip.size(), shown.back()) << "frame " << shown.size();
        }
        shown.push_back(strip.size());
    }
    EXPECT_EQ(shown.front(), 0u) << "keys under the title page before any was read";
    EXPECT_EQ(shown.back(), keys.size());
    // Leaving the title page and the briefing, the key shows in the frame where
    // its screen goes (with any read less than a frame's 20 ms after it).
    for (std::size_t read : {1u, 2u}) {
        const auto at = std::find_if(shown.begin(), shown.end(), [read](std::size_t count) { return count >= read; }) -
                        shown.begin();
        ASSERT_GT(at, 0);
        EXPECT_TRUE(ScreenOf(gif.pictures[at]) != ScreenOf(gif.pictures[at - 1])) << "key " << read;
    }
    // Above the strip, the game's screen as it ended.
    const DecodedPng png = DecodePng(Path("end.png"));
    ASSERT_EQ(png.rgb.size(), static_cast<std::size_t>(Screen::kWidth * Screen::kHeight * 3));
    const std::vector<std::uint8_t> last = ScreenOf(gif.pictures.back());
    for (std::size_t i = 0; i < last.size(); ++i) {
        const Rgb& colour = kPalette[last[i]];
        if (colour.r != png.rgb[3 * i] || colour.g != png.rgb[3 * i + 1] || colour.b != png.rgb[3 * i + 2]) {
            ADD_FAILURE() << "pixel " << i << " differs from the screenshot";
            break;
        }
    }
}

// A key that does not fit on the row starts it again, at its left.
TEST_F(Gifs, TheKeysStripStartsAgainWhenItsRowIsFull) {
    // "Space Enter " and thirteen Downs fill the first row, sixteen the second.
    std::string script = "Space Enter";
    for (int i = 0; i < 13 + 16 + 5; ++i) script += " Down";
    const ProgramRun run = RunProgram({"--headless", "--keys", script, "--gif-keys", "--gif", Path("k.gif")});
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedGif gif = DecodeGif(Path("k.gif"));
    ASSERT_FALSE(gif.pictures.empty());
    const std::vector<Word> older(4, Word{"Down", kOlder});
    std::vector<Word> expected = older;
    expected.push_back({"Down", kNewest});
    EXPECT_EQ(StripOf(gif.pictures.back()), expected);
}

TEST_F(Gifs, TheKeysStripNeedsAGif) {
    const ProgramRun run = RunProgram({"--headless", "--keys", "Space", "--gif-keys", "--state", Path("s.json")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("--gif-keys shows the keys in a GIF: add --gif FILE"), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir_), Names{});
}

// A picture's palette indices as the colours they stand for.
std::vector<Rgb> ColoursOf(const std::vector<std::uint8_t>& picture) {
    std::vector<Rgb> colours;
    for (const std::uint8_t index : picture) colours.push_back(kPalette[index]);
    return colours;
}

// A PNG's pixels as colours.
std::vector<Rgb> PngColours(const std::string& path) {
    const DecodedPng png = DecodePng(path);
    std::vector<Rgb> colours;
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
        SCOPED_TRACE("speed " + c.speed);
        const HeadlessRun run = RunHeadless(
            {"--keys-file", kExample, "--speed", c.speed, "--gif", Path("win.gif"), "--screenshot", Path("win.png")});
        ASSERT_EQ(run.status, 0) << run.stderrText;
        const DecodedGif gif = DecodeGif(Path("win.gif"));
        ASSERT_FALSE(gif.pictures.empty());
        EXPECT_TRUE(gif.loops);
        EXPECT_EQ(std::set<Rgb>(gif.table.begin(), gif.table.end()), std::set<Rgb>(kPalette.begin(), kPalette.end()));
        EXPECT_EQ(ColoursOf(gif.pictures.back()), PngColours(Path("win.png")));
        EXPECT_TRUE(std::all_of(gif.delays.begin(), gif.delays.end(), [](int delay) { return delay >= 2; }));
        const double speed = std::stod(c.speed);
        const double hold = std::chrono::duration<double>(Pacer::kTextScreenHold).count();
        const double paced = (run.state.at("delayTotal").get<double>() / 1e6 + c.holds * hold) / speed;
        const double total = std::accumulate(gif.delays.begin(), gif.delays.end(), 0) / 100.0;
        EXPECT_NEAR(total, paced, 0.02);
        // The script's twenty-odd walks take five steps each.
        if (c.stepByStep) {
            EXPECT_GT(gif.pictures.size(), 100u);
        }
    }
}

}  // namespace
