// Watching a run: where the watch stands as the player seeks, steps, plays and
// pauses; the live game a run session plays under it, standing wherever the
// watch is paused at exactly the picture and time of the run's film there; the
// run's end, which holds; and a take over where the watch stands.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/KeyScript.h"
#include "runs/RunFile.h"
#include "runs/RunFilm.h"
#include "runs/RunSession.h"
#include "runs/Watching.h"
#include "screen/Platform.h"

namespace {

// What a film and a session need of the game: the function that plays it, the one that reads its
// variables and the one that resets it. Both get the same three, so their pictures and times can
// be compared.
constexpr SessionGame kGame{PlayGame, GameVariables, ResetGameState};

// Ten keys past the title page and the briefing, ending on the stage.
constexpr const char* kRun = "Space Enter PgDn Right Right Space Down Space Left Left";
// The number of keys in kRun, to be changed with it. Moment 0 is before the first key and moment n
// after key n, so ten keys make eleven moments, 0 to 10.
constexpr std::size_t kEnd = 10;

std::vector<Key> ScriptKeys(const std::string& script) {
    const Result<std::vector<Key>> keys = ParseKeyScript(script, "test");
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? *keys : std::vector<Key>{};
}

RunFilm Film(const std::string& script = kRun) {
    Result<RunFilm> film = RunFilm::Make(kGame, ScriptKeys(script));
    EXPECT_TRUE(film.ok()) << film.error();
    return std::move(*film);
}

using Kind = WatchAsk::Kind;
WatchAsk Ask(Kind kind, std::size_t moment = 0) { return {kind, moment}; }

TEST(Watching, SeeksStepsAndPausesWhereThePlayerAsks) {
    struct Case {
        const char* what;
        // Empty opens the watch playing from the start; a moment opens it paused there, or at the
        // end if it lies beyond.
        std::optional<std::size_t> pausedAt;
        std::vector<WatchAsk> asks;
        std::size_t moment;
        bool playing;
    };
    // Moves are held within 0 and kEnd: four steps back from 3 stop at 0. Arriving at the end
    // pauses, so a seek to 50 stands paused at 10, while a seek to 6 leaves a playing watch
    // playing.
    const std::vector<Case> cases = {
        {"opened", std::nullopt, {}, 0, true},
        {"opened at a moment", 4, {}, 4, false},
        {"opened past the end", 99, {}, kEnd, false},
        {"Right pauses one key on", std::nullopt, {Ask(Kind::Forward)}, 1, false},
        {"Left from the start stays",
         3,
         {Ask(Kind::Back), Ask(Kind::Back), Ask(Kind::Back), Ask(Kind::Back)},
         0,
         false},
        {"Right at the end stays", 9, {Ask(Kind::Forward), Ask(Kind::Forward)}, kEnd, false},
        {"End pauses at the end", std::nullopt, {Ask(Kind::ToEnd)}, kEnd, false},
        {"Home keeps playing", std::nullopt, {Ask(Kind::SeekTo, 6), Ask(Kind::ToStart)}, 0, true},
        {"Home keeps a pause", 6, {Ask(Kind::ToStart)}, 0, false},
        {"a seek past the end is the end", std::nullopt, {Ask(Kind::SeekTo, 50)}, kEnd, false},
        {"Space pauses and plays", std::nullopt, {Ask(Kind::PlayOrPause)}, 0, false},
        {"Space at the end plays from the start", 2, {Ask(Kind::ToEnd), Ask(Kind::PlayOrPause)}, 0, true},
    };
    const RunFilm film = Film();
    ASSERT_EQ(film.Moments(), kEnd + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watching watching(film, c.pausedAt);
        const std::uint64_t version = watching.Version();
        watching.Ask(c.asks);
        EXPECT_EQ(watching.Moment(), c.moment);
        EXPECT_EQ(watching.Playing(), c.playing);
        EXPECT_EQ(watching.Time(), film.Time(c.moment));
        // A batch of asks changes the version even where the watch ends as it began: "Home keeps
        // playing" goes to 6 and back to 0, still playing.
        EXPECT_EQ(watching.Version() != version, !c.asks.empty());
        EXPECT_EQ(watching.Timeline().at, c.moment);
    }
}

TEST(Watching, FollowsTheLiveGameAndOwesAStartOnlyWhereItIsNot) {
    const RunFilm film = Film();
    Watching watching(film);
    // The live game reports the moment it has reached and its own time, and the watch shows that
    // time as given, without going to the film for it.
    watching.AtKeyRead(3, 1234);
    EXPECT_EQ(watching.Moment(), 3u);
    EXPECT_EQ(watching.Time(), 1234u);
    // Playing key 4 on, between moments 3 and 4: Right goes to 4, where the
    // game is headed, and the game starts again there to stand at it.
    watching.Paced(4, 1300);
    EXPECT_EQ(watching.Moment(), 4u);
    EXPECT_TRUE(watching.Ask({Ask(Kind::Forward)}));
    EXPECT_EQ(watching.Moment(), 4u);
    EXPECT_FALSE(watching.Playing());
    EXPECT_EQ(watching.TakeStartOwed(), std::optional<std::size_t>(4));

    // With the live game standing at 5, playing on or seeking 5 needs no new start, so Ask returns
    // false. A step back to 4 does need one, and Ask returns true.
    watching.AtKeyRead(5, film.Time(5));
    EXPECT_FALSE(watching.Ask({Ask(Kind::PlayOrPause)}));
    EXPECT_FALSE(watching.Ask({Ask(Kind::SeekTo, 5)}));
    EXPECT_EQ(watching.TakeStartOwed(), std::nullopt) << "sought where the live game already stands";
    EXPECT_TRUE(watching.Ask({Ask(Kind::Back)}));
    EXPECT_EQ(watching.TakeStartOwed(), std::optional<std::size_t>(4));
    EXPECT_EQ(watching.TakeStartOwed(), std::nullopt) << "asking settles it";

    // The live game reaching the end pauses the watch there.
    watching.Ask({Ask(Kind::PlayOrPause)});
    watching.AtKeyRead(kEnd, film.Time(kEnd));
    EXPECT_FALSE(watching.Playing());
    EXPECT_EQ(watching.Note().rfind("the end - ", 0), 0u) << watching.Note();
    EXPECT_EQ(watching.Title(), "watching - key 10 of 10 - " + watching.Timeline().time);
}

TEST(Watching, TakesOverWhereItStandsAndClosesOnEsc) {
    const RunFilm film = Film();
    Watching watching(film, 4);
    // Asks after the first TakeOver no longer count: had the Forward been heeded, the second
    // TakeOver would have moved the place to 5.
    EXPECT_TRUE(watching.Ask({Ask(Kind::TakeOver), Ask(Kind::Forward), Ask(Kind::TakeOver)}));
    EXPECT_EQ(watching.TakenOverAt(), std::optional<std::size_t>(4)) << "taken over at the first Enter";
    EXPECT_FALSE(watching.Closed());

    Watching closing(film);
    EXPECT_TRUE(closing.Ask({Ask(Kind::Close)}));
    EXPECT_TRUE(closing.Closed());
    EXPECT_EQ(closing.TakenOverAt(), std::nullopt);
}

TEST(Watching, TheTimelineShowsTheKeysAroundTheMomentAndEachTextScreen) {
    const RunFilm film = Film();
    Watching watching(film, 3);
    const TimelineView view = watching.Timeline();
    EXPECT_EQ(view.end, kEnd);
    EXPECT_EQ(view.where, "key 3 of 10");
    EXPECT_EQ(view.note.rfind("paused - ", 0), 0u) << view.note;
    // All ten keys are in the view. A key is numbered by the moment it leads to, so the first is
    // 1, and keys[2] is key 3, PgDn.
    ASSERT_EQ(view.keys.size(), kEnd);
    EXPECT_EQ(view.keys.front().moment, 1u);
    EXPECT_EQ(view.keys.front().name, "Space");
    EXPECT_EQ(view.keys[2].name, "PgDn");
    ASSERT_EQ(view.marks.size(), film.Marks().size());
    ASSERT_FALSE(view.marks.empty());
    EXPECT_EQ(view.marks.front().kind, TimelineMarkKind::Title);

    const TimelinePoint point = watching.Point(99);
    EXPECT_EQ(point.moment, kEnd);
    // The span has a fixed size, so the vector must hold exactly that many pixels before the film
    // fills it.
    std::vector<std::uint8_t> thumbnail(RunFilm::kThumbnailPixels);
    film.Thumbnail(kEnd, std::span<std::uint8_t, RunFilm::kThumbnailPixels>(thumbnail));
    EXPECT_EQ(point.picture, thumbnail);
}

// The window as a run session watches on it: wherever the watch stands paused,
// and at the run's end, it keeps what the live game shows there and asks the
// next of its asks; with none left it closes the watch.
class Viewer final : public Backend {
public:
    // The pixels are copied, since the active screen goes on changing as the game plays.
    struct Seen {
        std::size_t moment;
        std::vector<std::uint8_t> pixels;
        std::uint64_t time;
    };

    Viewer(Watching& watching, std::vector<std::vector<WatchAsk>> asks)
        : watching_(watching), asks_(asks.begin(), asks.end()) {}

    // While the watch plays, the viewer leaves the game alone here, so the next look comes when
    // the watch is paused or the game waits for input.
    void PumpEvents(KeyBuffer&) override {
        if (!watching_.Playing()) Look();
    }
    void Pause(double) override {}
    void AwaitInput(KeyBuffer&) override { Look(); }

    std::vector<Seen> seen;

private:
    // Looks first and asks afterwards, so what is kept belongs to the moment before the ask. Each
    // look uses up one batch, so n batches give n + 1 looks, the last of which closes the watch.
    void Look() {
        const Screen& screen = ActiveScreen();
        seen.push_back({watching_.Moment(), {screen.Pixels().begin(), screen.Pixels().end()}, DelayTotal()});
        if (asks_.empty()) {
            watching_.Ask({Ask(Kind::Close)});
            return;
        }
        watching_.Ask(asks_.front());
        asks_.pop_front();
    }

    Watching& watching_;
    std::deque<std::vector<WatchAsk>> asks_;
};

void ExpectFilmAt(const RunFilm& film, const Viewer::Seen& seen) {
    std::vector<std::uint8_t> picture(RunFilm::kPixels);
    film.Picture(seen.moment, std::span<std::uint8_t, RunFilm::kPixels>(picture));
    EXPECT_TRUE(seen.pixels == picture) << "the picture at moment " << seen.moment;
    EXPECT_EQ(seen.time, film.Time(seen.moment)) << "the time at moment " << seen.moment;
}

TEST(Watching, TheLiveGameStandsWhereTheWatchIsSought) {
    const RunFilm film = Film();
    Watching watching(film, 0);
    // Opened paused at 0, the viewer looks there first and then once after each batch: at 10, back
    // at 9 and 8, on to 9, then at 2, at 0 and at 1. Seven batches make eight looks.
    Viewer viewer(watching, {{Ask(Kind::ToEnd)},
                             {Ask(Kind::Back)},
                             {Ask(Kind::Back)},
                             {Ask(Kind::Forward)},
                             {Ask(Kind::SeekTo, 2)},
                             {Ask(Kind::ToStart)},
                             {Ask(Kind::Forward)}});
    RunSession session(kGame, false, {});
    EXPECT_EQ(session.Watch(viewer, {ScriptKeys(kRun), {}, 0}, watching).fault, "");
    EXPECT_TRUE(watching.Closed());
    std::vector<std::size_t> moments;
    for (const Viewer::Seen& seen : viewer.seen) {
        moments.push_back(seen.moment);
        ExpectFilmAt(film, seen);
    }
    EXPECT_EQ(moments, (std::vector<std::size_t>{0, kEnd, 9, 8, 9, 2, 0, 1}));
}

TEST(Watching, TheEndStaysUntilAskedAndSpacePlaysItAgain) {
    for (const char* script : {kRun, "Space Enter PgDn Right Esc Right"}) {
        SCOPED_TRACE(script);
        const RunFilm film = Film(script);
        Watching watching(film);
        // Opened playing, so the first look comes at the end. Its one ask plays from the start,
        // the second look comes at the end again, and with no asks left it closes the watch.
        Viewer viewer(watching, {{Ask(Kind::PlayOrPause)}});
        RunSession session(kGame, false, {});
        session.Watch(viewer, {ScriptKeys(script), {}, 0}, watching);
        ASSERT_EQ(viewer.seen.size(), 2u) << "the end, then the end again after playing from the start";
        for (const Viewer::Seen& seen : viewer.seen) {
            // kEnd fits only kRun, so the last moment is taken from the film of the script in
            // hand.
            EXPECT_EQ(seen.moment, film.Moments() - 1);
            ExpectFilmAt(film, seen);
        }
        EXPECT_TRUE(watching.Closed());
    }
}

// At the end the session goes on as the player from the moment the watch was
// taken over.
class Player final : public Backend {
public:
    explicit Player(std::vector<Key> keys) : keys_(std::move(keys)) {}
    // Hands over all the keys at the first chance and empties the list, so none is pressed twice.
    void PumpEvents(KeyBuffer& keys) override {
        for (const Key& key : keys_) keys.Push(key.Text());
        keys_.clear();
    }
    void Pause(double) override {}
    void AwaitInput(KeyBuffer& keys) override {
        // With no key left to give, the exception ends the run from inside the wait, which would
        // otherwise have nothing to end it.
        if (keys_.empty()) throw RunStop{false};
        PumpEvents(keys);
    }

private:
    std::vector<Key> keys_;
};

TEST(Watching, ATakeOverKeepsTheKeysUpToWhereTheWatchStood) {
    const RunFilm film = Film();
    Watching watching(film, 0);
    // The first look, at 0, seeks 6; the second steps back to 5 and takes over there within the
    // same batch.
    Viewer viewer(watching, {{Ask(Kind::SeekTo, 6)}, {Ask(Kind::Back), Ask(Kind::TakeOver)}});
    RunSession session(kGame, true, {});
    const TypedAhead run{ScriptKeys(kRun), {}, 0};
    session.Watch(viewer, run, watching);
    ASSERT_EQ(watching.TakenOverAt(), std::optional<std::size_t>(5));

    Player player(ScriptKeys("Right Right"));
    // The run's first five keys are kept and the player's two follow, seven in all. The end check
    // identifies the run that the kept keys came from.
    EXPECT_EQ(session.TakeOver(player, run, {film.EndCheck(), 5}).fault, "");
    const Result<RunScript> taken = ParseRun(session.Run(), "taken over");
    ASSERT_TRUE(taken.ok()) << taken.error();
    std::vector<Key> both = ScriptKeys("Space Enter PgDn Right Right Right Right");
    EXPECT_TRUE(taken->keys == both);
    EXPECT_NE(session.Run().find("# taken over: at key 5 of "), std::string::npos) << session.Run();
}

}  // namespace
