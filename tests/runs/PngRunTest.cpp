// Runs inside pictures: the run chunk read from every kind of PNG text chunk, the
// unpacker held to the run's bounds, a picture that is not sound refused, and a
// picture's run replayed by the real program.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ZlibStreams.h"
#include "runs/PngRun.h"
#include "tests/TestSupport.h"

namespace {

// The run a picture carries, gathered from the pieces it is handed on in.
Result<std::string> RunOf(std::string_view png, const Inflate& inflate = ZlibInflate) {
    std::string run;
    const Status read = RunInPng(png, "shot.png", inflate, [&run](std::string_view piece) {
        run += piece;
        return Ok();
    });
    if (!read) return Failure{read.error()};
    return run;
}

// A PNG chunk, its CRC computed.
std::string Chunk(std::string_view type, std::string_view data) {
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
    const std::string png = ScreenshotCarrying("");
    constexpr std::size_t kAfterHeader = 8 + 12 + 13;
    return png.substr(0, kAfterHeader) + chunk + png.substr(kAfterHeader);
}

const std::string kRun = "# zoklad run 1, Zok Lad 1.0.0\nSpace Enter\n";
TEST(PngRun, TheRunComesBackFromEveryKindOfTextChunk) {
    const std::string keyword = std::string("zoklad-run") + '\0';
    const std::string cases[] = {
        ScreenshotCarrying(kRun),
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
    const std::string png = ScreenshotCarrying(kRun);
    const Inflate fails = [](std::string_view, const TextPieces&) -> Status {
        return Failure{"cannot be unpacked (no unpacker here)"};
    };
    const Inflate endless = [](std::string_view, const TextPieces& each) -> Status {
        const std::string piece(65536, ' ');
        for (;;) {
            if (Status taken = each(piece); !taken) return taken;
        }
    };
    EXPECT_EQ(RunOf(png, fails).error(), "shot.png: its run chunk cannot be unpacked (no unpacker here)");
    EXPECT_EQ(RunOf(png, endless).error(), "shot.png: its run is longer than 64 MiB, the most a picture's run may be");
    const Status refused = RunInPng(png, "shot.png", ZlibInflate,
                                    [](std::string_view) -> Status { return Failure{"shot.png: line 2: no"}; });
    EXPECT_EQ(refused.error(), "shot.png: line 2: no");
}

TEST(PngRun, APictureThatIsNotWholeAndSoundFailsInOneLine) {
    const std::string keyword = std::string("zoklad-run") + '\0';
    const std::string good = ScreenshotCarrying(kRun);
    std::string badCrc = good;
    badCrc[30] = static_cast<char>(badCrc[30] ^ 1);  // inside IHDR
    const std::string tooLong(kMostRunBytes + 1, ' ');
    // The whole picture is found sound before its run is unpacked.
    std::string damagedAfterRun = PictureWith(Chunk("zTXt", keyword + '\0' + "garbage, not zlib"));
    damagedAfterRun.back() = static_cast<char>(damagedAfterRun.back() ^ 1);  // IEND's CRC
    struct Case {
        std::string png;
        std::string message;
    };
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "shot.png: the picture is cut short"},
        {good.substr(0, good.size() - 12), "shot.png: the picture is cut short"},
        {badCrc, "shot.png: the picture is damaged (a chunk's CRC is wrong)"},
        {ScreenshotCarrying(""), "shot.png: the picture carries no run (it has no zoklad-run chunk)"},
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

}  // namespace
