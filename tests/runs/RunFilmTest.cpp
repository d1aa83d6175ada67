// A run's film against the game itself: at every moment of runs of each kind,
// seeking in any order, the picture and the time a headless replay of that many
// keys leaves; its text screens told apart; and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/GameCheck.h"
#include "runs/KeyScript.h"
#include "runs/RunFilm.h"
#include "screen/Platform.h"
#include "tests/TestSupport.h"
#include "tests/runs/SessionPlayer.h"

namespace {

std::string Fixture(const std::string& path) { return ReadFile(std::string(ZOKLAD_SOURCE_DIR) + "/" + path); }

// Rings blasted where the hero starts, as bench/rings.sh's run has them: long
// enough for several key frames, and Esc, after which no key is read.
std::string Rings(int times) {
    std::string script = "Enter Enter PgDn\n";
    for (int i = 0; i < times; ++i) script += "Right Left Space Down Space Down\n";
    return script + "Esc Right Right\n";
}

struct FilmRun {
    const char* name;
    std::string script;
};

// Walks and blasts, every text screen, the win, Esc and a fatal fall.
std::vector<FilmRun> FilmRuns() {
    return {
        {"walk", "Space Enter PgDn Right Right Left Left Left Right Right"},
        {"blasts", "Space Enter Space Down Space Right Space H Space"},
        {"examples/win.keys", Fixture("examples/win.keys")},
        {"edges.keys, ending on the win screen", Fixture("tests/fixtures/edges.keys")},
        {"fall.keys, a fatal fall", Fixture("tests/fixtures/fall.keys")},
        {"win.keys", Fixture("tests/fixtures/win.keys")},
        {"rings, past several key frames", Rings(150)},
    };
}

// The game as a headless run of `keys` leaves it.
struct Replayed {
    std::vector<std::uint8_t> pixels;
    std::uint64_t time = 0;
    std::vector<Key> read;
    RunOutcome outcome;
    std::uint64_t check = 0;
};

Replayed Replay(const std::vector<Key>& keys, std::size_t count) {
    ResetPlatform();
    ResetGameState();
    TypeAhead({keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count)});
    Replayed replayed;
    replayed.outcome = PlayUntilStopped(PlayGame);
    const Screen& screen = ActiveScreen();
    replayed.pixels.assign(screen.Pixels().begin(), screen.Pixels().end());
    replayed.time = DelayTotal();
    replayed.read = KeysRead();
    replayed.check = CheckOf(GameVariables(), screen).hash;
    return replayed;
}

// Every moment of a short run; of a long one, those around each 256th, where
// key frames may be, and a spread of the others; in random order.
std::vector<std::size_t> MomentsToSeek(std::size_t moments) {
    constexpr std::size_t kEvery = 256, kSpread = 23;
    std::vector<std::size_t> seek;
    for (std::size_t m = 0; m < moments; ++m) {
        const std::size_t fromKeyFrame = (m + 1) % kEvery;
        if (moments <= kEvery || fromKeyFrame <= 2 || m % kSpread == 0 || m + 1 == moments) seek.push_back(m);
    }
    std::shuffle(seek.begin(), seek.end(), std::mt19937(7));
    return seek;
}

TEST(RunFilm, EveryMomentIsTheGameAsAHeadlessRunOfThatManyKeysLeavesIt) {
    for (const FilmRun& run : FilmRuns()) {
        SCOPED_TRACE(run.name);
        const std::vector<Key> keys = ScriptKeys(run.script);
        const Result<RunFilm> film = RunFilm::Make(kGame, keys);
        ASSERT_TRUE(film.ok()) << film.error();
        const Replayed whole = Replay(keys, keys.size());
        EXPECT_TRUE(std::equal(film->Keys().begin(), film->Keys().end(), whole.read.begin(), whole.read.end()));
        EXPECT_EQ(film->Moments(), whole.read.size() + 1);
        EXPECT_EQ(film->Ended(), whole.outcome.ended);
        EXPECT_EQ(film->EndCheck(), whole.check);

        std::vector<std::uint8_t> picture(RunFilm::kPixels);
        for (const std::size_t moment : MomentsToSeek(film->Moments())) {
            const Replayed replayed = Replay(keys, moment);
            film->Picture(moment, std::span<std::uint8_t, RunFilm::kPixels>(picture));
            EXPECT_TRUE(picture == replayed.pixels) << "the picture at moment " << moment;
            EXPECT_EQ(film->Time(moment), replayed.time) << "moment " << moment;
        }
    }
}

// What each text screen shows, told by its words: the title page's prompt,
// the briefing's heading, the win's message, and none for the death scene,
// which is drawn over the stage.
TextScreen ShownTextScreen(const Screen& screen) {
    const auto& rows = screen.TextRows();
    const auto shows = [&rows](const std::string& words) {
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row == words; });
    };
    if (shows("Press any key to continue...")) return TextScreen::Title;
    if (shows("BRIEF")) return TextScreen::Briefing;
    if (shows("YOU SUCK!!!1!")) return TextScreen::Win;
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const std::string& row) { return row.empty(); }));
    return TextScreen::DeathScene;
}

TEST(RunFilm, MarksEachTextScreenAsItShows) {
    for (const FilmRun& run : FilmRuns()) {
        SCOPED_TRACE(run.name);
        const std::vector<Key> keys = ScriptKeys(run.script);
        const Result<RunFilm> film = RunFilm::Make(kGame, keys);
        ASSERT_TRUE(film.ok()) << film.error();
        std::vector<std::pair<std::size_t, TextScreen>> shown;
        ResetPlatform();
        ResetGameState();
        TypeAhead(keys);
        ObserveKeyReads([&shown](bool textScreen) {
            if (textScreen) shown.emplace_back(KeysRead().size(), ShownTextScreen(ActiveScreen()));
        });
        static_cast<void>(PlayUntilStopped(PlayGame));
        ObserveKeyReads(nullptr);
        std::vector<std::pair<std::size_t, TextScreen>> marked;
        for (const FilmMark& mark : film->Marks()) marked.emplace_back(mark.moment, mark.screen);
        EXPECT_EQ(marked, shown);
    }
}

TEST(RunFilm, AGameThatEndedItselfEndsTheFilmAtTheMomentAfterItsLastKey) {
    const std::vector<Key> keys = ScriptKeys("Space Enter Right Esc Right Left");
    const Result<RunFilm> film = RunFilm::Make(kGame, keys);
    ASSERT_TRUE(film.ok()) << film.error();
    EXPECT_TRUE(film->Ended());
    ASSERT_EQ(film->Keys().size(), 4u);
    EXPECT_EQ(film->Moments(), 5u);
    std::vector<std::uint8_t> last(RunFilm::kPixels), before(RunFilm::kPixels);
    film->Picture(4, std::span<std::uint8_t, RunFilm::kPixels>(last));
    film->Picture(3, std::span<std::uint8_t, RunFilm::kPixels>(before));
    EXPECT_TRUE(last == Replay(keys, keys.size()).pixels);
    EXPECT_TRUE(last == before) << "Esc draws nothing";
    EXPECT_EQ(film->Time(4), film->Time(3));

    // Keys that run out leave the game waiting, not ended.
    const Result<RunFilm> waiting = RunFilm::Make(kGame, ScriptKeys("Space Enter Right"));
    ASSERT_TRUE(waiting.ok()) << waiting.error();
    EXPECT_FALSE(waiting->Ended());
    EXPECT_EQ(waiting->Moments(), 4u);
    // No keys: the title page alone.
    const Result<RunFilm> none = RunFilm::Make(kGame, {});
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(none->Moments(), 1u);
    ASSERT_EQ(none->Marks().size(), 1u);
    EXPECT_EQ(none->Marks()[0].screen, TextScreen::Title);
}

TEST(ShrinkPicture, EachBlockTakesTheColourMostOfItsLitPixelsHave) {
    std::vector<std::uint8_t> picture(RunFilm::kPixels);
    const auto set = [&picture](int x, int y, std::uint8_t colour) {
        picture[static_cast<std::size_t>(y) * Screen::kWidth + static_cast<std::size_t>(x)] = colour;
    };
    // The first block: one lit pixel among black ones, a line one pixel wide.
    set(3, 2, 9);
    // The second: six of colour 2 and five of colour 12 among black.
    for (int i = 0; i < 6; ++i) set(4 + i % 4, i / 4, 2);
    for (int i = 0; i < 5; ++i) set(4 + i % 4, 2 + i / 4, 12);
    // The last, at the bottom right: all of colour 15 but one black pixel.
    for (int y = 476; y < 480; ++y) {
        for (int x = 636; x < 640; ++x) set(x, y, 15);
    }
    set(639, 479, 0);
    std::vector<std::uint8_t> small(RunFilm::kThumbnailPixels, 7);
    ShrinkPicture(std::span<const std::uint8_t, RunFilm::kPixels>(picture),
                  std::span<std::uint8_t, RunFilm::kThumbnailPixels>(small));
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(small[1], 2);
    EXPECT_EQ(small[2], 0) << "an all-black block";
    EXPECT_EQ(small.back(), 15);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), static_cast<long>(RunFilm::kThumbnailPixels) - 3);
}

}  // namespace
