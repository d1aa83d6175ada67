// Runs as text and inside pictures: the check's bytes, the run format read and
// written, and the run chunk of a PNG.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "formats/Crc32.h"
#include "formats/ZlibStreams.h"
#include "runner/Screenshots.h"
#include "runs/GameCheck.h"
#include "runs/KeyScript.h"
#include "runs/PngRun.h"
#include "runs/RunFile.h"
#include "screen/KeyCodes.h"

namespace {

// Holds the check, the written run and the picture that carries it to exact bytes and exact
// messages. Expected values are built apart from the code under test, with zlib, xxHash and
// hand-made PNG chunks, so writer and reader cannot agree on the same mistake. The variables below
// are the shared starting state: tests copy them and alter one entry by its position, so their
// order matters to the hash and to those indices. The PNG tests go from a run's text to a picture
// and back through small helpers, which then damage or replace single chunks.
const StateFields kFields = {{"stage", 1},     {"briefed", 1}, {"heroX", 315}, {"heroY", 20.5f},
                             {"boxKilled", 0}, {"escaped", 0}, {"stance", 1},  {"facing", 2}};

// Shifts the float's bit pattern out lowest byte first, so the result does not depend on the
// machine's own byte order. For 315 the bits are 0x439D8000 and the bytes come out as 00 80 9D 43.
std::string LittleEndian(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i));
    return bytes;
}

// Builds the hashed bytes by hand and compares hashes, so a change in what is hashed, or in what
// order, fails here and would also break the checks in runs already recorded.
TEST(GameCheck, HashesTheBytesDocsRunsMdGivesInTheirOrder) {
    Screen screen;
    screen.SetScreenMode();
    screen.SetTextColour(11);
    screen.PrintLine("BRIEF");
    screen.DrawLine(0, 479, 639, 0, 12);
    std::string bytes;
    // Only the values go in, not the names, so it is the order of the variables that ties each
    // four bytes to its variable.
    for (const auto& [name, value] : kFields) bytes += LittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(screen.Pixels().data()), screen.Pixels().size());
    for (std::string row : screen.TextRows()) {
        // The loop takes each row as a copy, so padding it to the full 80 columns leaves the
        // screen alone. Without the padding a short row would shift every byte after it.
        row.resize(80, ' ');
        bytes += row;
    }
    bytes += static_cast<char>(11);
    bytes += static_cast<char>(2);  // the cursor's row: the one after BRIEF
    bytes += static_cast<char>(1);
    // 32 + 307200 + 2400 + 3 makes 309635 bytes. Stopping here on a wrong count tells a layout
    // mistake apart from a wrong hash, which would say nothing of the cause.
    ASSERT_EQ(bytes.size(), 32u + 640 * 480 + 30 * 80 + 3);
    const GameCheck check = CheckOf(kFields, screen);
    EXPECT_EQ(check.hash, XXH3_64bits(bytes.data(), bytes.size()));
    EXPECT_EQ(check.fields, kFields);
    // Any one variable, pixel or character changes it.
    StateFields moved = kFields;
    // Entry 2 is heroX, so 315 becomes 316 and nothing else moves.
    moved[2].second = 316;
    EXPECT_NE(CheckOf(moved, screen).hash, check.hash);
    Screen other = screen;
    // The line drawn above passes x = 320 at y = 479 - 320 * 479 / 639, about 239.1, so this pixel
    // lies just beside it and really changes colour.
    other.SetPixel(320, 240, 12);
    EXPECT_NE(CheckOf(kFields, other).hash, check.hash);
}

// Writing pads with zeros to the full width, and reading is as strict: upper case, 15 digits, 17
// digits, a letter past f and the empty text each give no value rather than a partial one.
TEST(GameCheck, WrittenAsSixteenLowerCaseHexDigits) {
    EXPECT_EQ(HashText(0x8f4d4fb348e4427fULL), "8f4d4fb348e4427f");
    EXPECT_EQ(HashText(0x1ULL), "0000000000000001");
    EXPECT_EQ(ParseHashText("8f4d4fb348e4427f"), 0x8f4d4fb348e4427fULL);
    for (const char* bad : {"8F4D4FB348E4427F", "8f4d4fb348e4427", "8f4d4fb348e4427f0", "8f4d4fb348e4427g", ""}) {
        EXPECT_EQ(ParseHashText(bad), std::nullopt) << bad;
    }
}

// The two checks start equal and are then changed step by step, so each expectation depends on the
// edits before it. The screen is blamed only while the variables agree: once heroX and stance
// differ, the message names them and drops the hashes, though those still differ.
TEST(GameCheck, ADifferenceNamesTheVariablesElseTheScreen) {
    GameCheck recorded{1, kFields, std::nullopt};
    GameCheck now{1, kFields, std::nullopt};
    EXPECT_EQ(CheckDifference(recorded, now), std::nullopt);
    now.hash = 2;
    EXPECT_EQ(CheckDifference(recorded, now), "the screen differs (check 0000000000000001 \u2260 0000000000000002)");
    now.fields[2].second = 320;
    now.fields[6].second = 0;
    EXPECT_EQ(CheckDifference(recorded, now), "heroX 315 \u2260 320, stance 1 \u2260 0");
    // A value edited under the right hash differs as much as a wrong hash.
    recorded.fields[2].second = 999;
    EXPECT_EQ(CheckDifference(recorded, GameCheck{1, kFields, std::nullopt}), "heroX 999 \u2260 315");
    // A recording may give fewer variables than the game has, not others.
    EXPECT_EQ(CheckDifference({1, {{"heroX", 315}}, std::nullopt}, {1, kFields, std::nullopt}), std::nullopt);
    // The hashes are equal here, so it is the name alone, missing from the game's variables, that
    // makes the difference.
    EXPECT_EQ(CheckDifference({1, {{"lives", 3}}, std::nullopt}, {1, kFields, std::nullopt}),
              "the game has no variable \"lives\"");
}

// The progress is held to as the variables are, where the recording gives it:
// a run made before checks gave it holds without.
TEST(GameCheck, ADifferenceInTheProgressIsTheKeysCountElseTheTime) {
    // The second number is microseconds: 41'380'000 reads as 0:41.38. The cases below vary the
    // recorded side against this one.
    const GameCheck now{1, kFields, GameProgress{100, 41'380'000}};
    struct Case {
        GameCheck recorded;
        std::optional<std::string> said;
    };
    // A time is written in hundredths when it comes out even and with six decimals otherwise, so
    // one microsecond more still shows as 0:41.380001. Fewer and more are said of the run being
    // played: a recording that expects 101 keys against the 100 played gives "a key fewer".
    const Case cases[] = {
        {{1, kFields, GameProgress{100, 41'380'000}}, std::nullopt},
        {{1, kFields, std::nullopt}, std::nullopt},
        {{1, kFields, GameProgress{100, 41'370'000}}, "time 0:41.37 \u2260 0:41.38"},
        {{1, kFields, GameProgress{100, 41'380'001}}, "time 0:41.380001 \u2260 0:41.38"},
        {{2, {{"heroX", 316}}, GameProgress{100, 41'370'000}}, "heroX 316 \u2260 315, time 0:41.37 \u2260 0:41.38"},
        // Taken after other keys, nothing else it differs in is said.
        {{2, {{"heroX", 316}}, GameProgress{101, 0}}, "the run has a key fewer than its checks expect"},
        {{1, kFields, GameProgress{99, 41'380'000}}, "the run has a key more than its checks expect"},
        {{1, kFields, GameProgress{1'100, 41'380'000}}, "the run has 1,000 keys fewer than its checks expect"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDifference(c.recorded, now), c.said) << c.said.value_or("none");
}

// The keys of a script that reads; one that does not fails the test.
std::vector<Key> Keys(std::string_view script) {
    // A function that returns a value cannot use the ASSERT macros, so a script that does not read
    // is noted as a failure and the caller goes on with no keys.
    const Result<std::vector<Key>> keys = ParseKeyScript(script, "test");
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? *keys : std::vector<Key>{};
}

TEST(RunFile, ReadsBackWhatItWritesAndPlaysAsAPlainScript) {
    std::vector<Key> keys = Keys("Space Enter");
    // With Space and Enter these make 22 keys, enough for the writer to break the line.
    for (int i = 0; i < 20; ++i) keys.push_back(ExtendedKey(keycode::kRight));
    StateFields moved = kFields;
    // A negative fraction, to show that values are written with sign and decimals and read back
    // equal.
    moved[2].second = -0.5f;
    RunChecks checks;
    // Each check gives the number of keys played before it and the hash, added in the order of
    // play: 0, 1, then 22 for the end. The 42 of the last one is written as 2a behind fourteen
    // zeros.
    ASSERT_TRUE(checks.Add({0, 0x0123456789abcdefULL}, kFields, GameProgress{0, 0}));
    ASSERT_TRUE(checks.Add({1, 0xfedcba9876543210ULL}, moved, GameProgress{1, 0}));
    ASSERT_TRUE(checks.Add({22, 42}, kFields, GameProgress{22, 801'001}));
    const std::string text = FormatRun(keys, checks);
    const std::string variables = " stage=1 briefed=1 heroX=315 heroY=20.5 boxKilled=0 escaped=0 stance=1 facing=2";
    EXPECT_TRUE(text.starts_with("# zoklad run 2, Zok Lad " ZOKLAD_VERSION "\n# check 0123456789abcdef" + variables +
                                 " keys=0 time=0:00.00\nSpace\n# check fedcba9876543210 stage=1 briefed=1 "
                                 "heroX=-0.5 heroY=20.5 boxKilled=0 escaped=0 stance=1 facing=2 keys=1 "
                                 "time=0:00.00\nEnter Right"))
        << text;
    EXPECT_TRUE(text.ends_with("Right Right Right Right Right\n# check 000000000000002a" + variables +
                               " keys=22 time=0:00.801001\n"))
        << text;
    const Result<RunScript> read = ParseRun(text, "run");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->keys, keys);
    // The loop below indexes both lists by the same number, so a missing check has to stop the
    // test here.
    ASSERT_EQ(read->checks.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(read->checks[i].keysBefore, checks[i].keysBefore);
        EXPECT_EQ(read->checks.Check(i), checks.Check(i));
    }
    // Where each check is, and the key before it: line 2 comes before any key.
    EXPECT_EQ(read->checks[0].line, 2);
    // Zero stands for no key yet, as lines are counted from 1.
    EXPECT_EQ(read->checks[0].keyLine, 0);
    EXPECT_EQ(read->checks[1].line, 4);
    EXPECT_EQ(read->checks[1].keyLine, 3);
    EXPECT_EQ(read->checks[2].keyLine, 6);
    // The plain script reader takes the same text and skips the lines that begin with #, so a
    // recording can be played wherever a script can.
    EXPECT_EQ(Keys(text), keys);
}

// Without the run header on its first line even a well-formed check line is passed over, so an old
// script cannot start failing because of what its comments happen to say.
TEST(RunFile, APlainScriptsCommentsAreOnlyComments) {
    const Result<RunScript> read = ParseRun("# check this out\nSpace\n# check 0123456789abcdef\n", "plain");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->keys, Keys("Space"));
    EXPECT_TRUE(read->checks.empty());
}

TEST(RunFile, ADamagedRunFailsWithItsLine) {
    const std::string header = "# zoklad run 1, Zok Lad 1.0.0\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // An escape character in the file is quoted as \x1b, so that a message never sends it raw to
    // the terminal. Infinity is refused although common number parsers accept the word.
    const Case cases[] = {
        {header + "# check 0123456789abcdeX heroX=1\n",
         "r.keys: line 2: a check is 16 hex digits (0-9, a-f), not \"0123456789abcdeX\""},
        {header + "# check\n", "r.keys: line 2: a check is 16 hex digits (0-9, a-f), not \"\""},
        {header + "Space\n# check 0123456789abcdef heroX=1e\x1b\n",
         "r.keys: line 3: a check's value is name=number, not \"heroX=1e\\x1b\""},
        {header + "# check 0123456789abcdef heroX=inf\n",
         "r.keys: line 2: a check's value is name=number, not \"heroX=inf\""},
        {header + "# check 0123456789abcdef =1\n", "r.keys: line 2: a check's value is name=number, not \"=1\""},
        {header + "# check 0123456789abcdef\nSpace\n# check 0123456789abcdef\n# check 0123456789abcdef\n",
         "r.keys: line 5: a second check after the same key"},
        {"# zoklad run 3, Zok Lad 9.0.0\n", "r.keys: line 1: run format 3 is newer than this game reads (2)"},
        {"# zoklad run x\n", "r.keys: line 1: the run's format is a whole number, not \"x\""},
        {header + "Lefty\n", "r.keys: line 2: unknown key \"Lefty\""},
    };
    for (const Case& c : cases) {
        const Result<RunScript> read = ParseRun(c.text, "r.keys");
        EXPECT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.message) << c.text;
    }
}

// The run a picture carries, gathered from the pieces it is handed on in.
Result<std::string> RunOf(std::string_view png, const Inflate& inflate = ZlibInflate) {
    // The pieces are joined in the order they arrive. When the read fails, whatever was gathered
    // so far is dropped and only the error goes back.
    std::string run;
    const Status read = RunInPng(png, "shot.png", inflate, [&run](std::string_view piece) {
        run += piece;
        return Ok();
    });
    if (!read) return Failure{read.error()};
    return run;
}

// The screen as --screenshot saves it, carrying `run`.
std::string Picture(std::string_view run) {
    // An empty run leaves the chunk out altogether, which the tests use to get a picture without a
    // run.
    const Result<std::string> png = ScreenshotPng(Screen(), run);
    EXPECT_TRUE(png.ok()) << png.error();
    return png ? *png : std::string();
}

// For an empty view the data pointer may be null; zlib then returns its starting value 0, which is
// also the CRC of no bytes.
std::uint32_t ZlibCrc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The chunks' own CRC against zlib's: the standard check string, nothing at
// all, every byte value, and a whole screenshot.
TEST(Crc32, AgreesWithZlibs) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const std::string png = Picture(std::string(5000, 'x'));
    for (const std::string_view bytes : {std::string_view(), std::string_view(everyByte), std::string_view(png)}) {
        EXPECT_EQ(Crc32(bytes), ZlibCrc(bytes)) << bytes.size() << " bytes";
    }
}

// A PNG chunk, its CRC computed.
std::string Chunk(std::string_view type, std::string_view data) {
    // Lays out length, type, data and CRC, with both numbers highest byte first. The length counts
    // the data alone while the CRC covers type and data, so an IEND chunk has length 0 and takes
    // 12 bytes.
    std::string chunk;
    const auto word = [&chunk](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(value >> shift);
    };
    word(static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type) + std::string(data);
    chunk += typed;
    word(ZlibCrc(typed));
    return chunk;
}

std::string Packed(std::string_view text) {
    // The size goes in as the room available, the worst case for this text, and comes back as the
    // bytes really used; the string is then cut to that.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size())),
              Z_OK);
    packed.resize(size);
    return packed;
}

// A screenshot without a run, with `chunk` after its header.
std::string PictureWith(const std::string& chunk) {
    const std::string png = Picture("");
    // Signature, then the header chunk's length, type and CRC, then its 13 bytes of data: 33
    // bytes. IHDR has to stay the first chunk, so anything added goes in after it.
    constexpr std::size_t kAfterHeader = 8 + 12 + 13;
    return png.substr(0, kAfterHeader) + chunk + png.substr(kAfterHeader);
}

const std::string kRun = "# zoklad run 1, Zok Lad 1.0.0\nSpace Enter\n";

TEST(PngRun, TheRunComesBackFromEveryKindOfTextChunk) {
    // The zero byte that ends a keyword is added as a character, since a zero inside a string
    // literal would end the string. For the same reason the two-byte flags below are given with
    // their length.
    const std::string keyword = std::string("zoklad-run") + '\0';
    // After the keyword, zTXt has one byte for the compression method. iTXt has a compressed flag
    // and a method, then a language and a translated keyword, each ended by a zero byte, then the
    // text.
    const std::string cases[] = {
        Picture(kRun),
        PictureWith(Chunk("zTXt", keyword + '\0' + Packed(kRun))),
        PictureWith(Chunk("iTXt", keyword + std::string("\1\0", 2) + "en" + '\0' + '\0' + Packed(kRun))),
        PictureWith(Chunk("iTXt", keyword + std::string("\0\0", 2) + '\0' + '\0' + kRun)),
        // Another program's text before it changes nothing.
        PictureWith(Chunk("tEXt", std::string("Comment") + '\0' + "hello") +
                    Chunk("zTXt", keyword + '\0' + Packed(kRun))),
    };
    for (const std::string& png : cases) {
        const Result<std::string> run = RunOf(png);
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_EQ(*run, kRun);
    }
}

// What the unpacker passed in says goes into the message; what it unpacks past
// the most a run may be is refused, however it unpacks; what the run's reader
// refuses comes back as it is.
TEST(PngRun, TheUnpackerPassedInIsHeldToTheRunsBounds) {
    const std::string png = Picture(kRun);
    const Inflate fails = [](std::string_view, const TextPieces&) -> Status {
        return Failure{"cannot be unpacked (no unpacker here)"};
    };
    // This unpacker stops only when the receiver refuses a piece. At 65536 bytes a piece, 1024 of
    // them fill the 64 MiB, so without the bound being checked piece by piece the test would never
    // end.
    const Inflate endless = [](std::string_view, const TextPieces& each) -> Status {
        const std::string piece(65536, ' ');
        for (;;) {
            if (Status taken = each(piece); !taken) return taken;
        }
    };
    EXPECT_EQ(RunOf(png, fails).error(), "shot.png: its run chunk cannot be unpacked (no unpacker here)");
    EXPECT_EQ(RunOf(png, endless).error(), "shot.png: its run is longer than 64 MiB, the most a picture's run may be");
    // The receiver's message already names the file and line, so it must come back without a
    // second prefix.
    const Status refused = RunInPng(png, "shot.png", ZlibInflate,
                                    [](std::string_view) -> Status { return Failure{"shot.png: line 2: no"}; });
    EXPECT_EQ(refused.error(), "shot.png: line 2: no");
}

TEST(PngRun, APictureThatIsNotWholeAndSoundFailsInOneLine) {
    const std::string keyword = std::string("zoklad-run") + '\0';
    const std::string good = Picture(kRun);
    std::string badCrc = good;
    // The header's data takes bytes 16 to 28, so byte 30 belongs to the chunk's stored CRC: the
    // flipped bit makes it disagree with data that is itself intact.
    badCrc[30] = static_cast<char>(badCrc[30] ^ 1);  // inside IHDR
    const std::string tooLong(kMostRunBytes + 1, ' ');
    // The whole picture is found sound before its run is unpacked.
    std::string damagedAfterRun = PictureWith(Chunk("zTXt", keyword + '\0' + "garbage, not zlib"));
    damagedAfterRun.back() = static_cast<char>(damagedAfterRun.back() ^ 1);  // IEND's CRC
    struct Case {
        std::string png;
        std::string message;
    };
    // Cutting 12 bytes removes exactly the IEND chunk, so a picture whose remaining chunks are all
    // whole still counts as cut short. A zTXt chunk with a bare keyword lacks the method byte and
    // is called damaged before anything is unpacked.
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "shot.png: the picture is cut short"},
        {good.substr(0, good.size() - 12), "shot.png: the picture is cut short"},
        {badCrc, "shot.png: the picture is damaged (a chunk's CRC is wrong)"},
        {Picture(""), "shot.png: the picture carries no run (it has no zoklad-run chunk)"},
        {PictureWith(Chunk("zTXt", keyword + '\0' + "garbage, not zlib")),
         "shot.png: its run chunk does not unpack (the data is damaged)"},
        {PictureWith(Chunk("zTXt", keyword + '\0' + Packed(kRun).substr(0, 10))),
         "shot.png: its run chunk does not unpack (the data is damaged)"},
        {PictureWith(Chunk("zTXt", keyword)), "shot.png: its run chunk is damaged"},
        {damagedAfterRun, "shot.png: the picture is damaged (a chunk's CRC is wrong)"},
        {PictureWith(Chunk("zTXt", keyword + '\0' + Packed(tooLong))),
         "shot.png: its run is longer than 64 MiB, the most a picture's run may be"},
        {"\x89PNG\r\n\x1a\n" + Chunk("IEND", ""), "shot.png: the picture is damaged (it does not start with IHDR)"},
        {"GIF89a", "shot.png: is not a PNG picture"},
    };
    for (const Case& c : cases) {
        const Result<std::string> run = RunOf(c.png);
        EXPECT_FALSE(run.ok()) << c.message;
        EXPECT_EQ(run.error(), c.message);
    }
}

}  // namespace
