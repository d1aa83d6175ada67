// A run's film for each key script named: the time to make it and to reach a
// moment's picture, beside the plain headless replay of the same keys, and what
// the film holds. The seeks are to moments drawn at random, in random order.
// Build with -DZOKLAD_BENCH=ON in a Release tree; bench/film.sh runs it.
// Usage: zoklad_film_bench KEYS-FILE...
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/KeyScript.h"
#include "runs/RunFilm.h"
#include "screen/Platform.h"

namespace {

// The film is made from the same PlayGame and ResetGameState that Replay uses, so the two times
// compare the same game.
constexpr SessionGame kGame{PlayGame, GameVariables, ResetGameState};
constexpr int kReplays = 5;
constexpr int kSeeks = 400;

using Clock = std::chrono::steady_clock;

// Counted in fractional milliseconds, as a single seek may take far less than one.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shortest of `runs` timings of `work`, in milliseconds.
template <class Work>
double BestMs(int runs, Work work) {
    // Other work on the machine can only lengthen a timing, so the shortest is the steadiest: 12,
    // 9 and 11 ms give 9. The first timing is taken whatever it is, since the 0 here would beat
    // them all.
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        const double ms = MsSince(start);
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

// Sorts a copy, so the caller's list keeps its order. The list must not be empty; with an even
// count the upper of the two middle values is taken, for 400 the one at index 200.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The game's state outlives a run, so both resets come before the keys are queued and each pass
// starts alike. A fault is printed but does not stop the measuring.
void Replay(const std::vector<Key>& keys) {
    ResetPlatform();
    ResetGameState();
    TypeAhead(keys);
    const RunOutcome outcome = PlayUntilStopped(PlayGame);
    if (!outcome.fault.empty()) std::fprintf(stderr, "the replay failed: %s\n", outcome.fault.c_str());
}

bool Measure(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Result<std::vector<Key>> keys = ParseKeyScript(script, path);
    if (!keys) {
        std::fprintf(stderr, "%s\n", keys.error().c_str());
        return false;
    }
    const double replay = BestMs(kReplays, [&] { Replay(*keys); });
    // Only a placeholder until the first pass assigns a film. Each pass replaces the film before
    // it, and the last one is used for the seeks.
    Result<RunFilm> film = Failure{};
    const double made = BestMs(kReplays, [&] { film = RunFilm::Make(kGame, *keys); });
    if (!film) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), film.error().c_str());
        return false;
    }

    // The fixed seed draws the same moments at each run of the same build and script, so that
    // timings can be compared. The upper bound is inclusive, hence the - 1, and the film needs at
    // least one moment.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::size_t> anyMoment(0, film->Moments() - 1);
    // Allocated once, outside the timings, and at exactly the sizes that the fixed-length spans
    // demand.
    std::vector<std::uint8_t> picture(RunFilm::kPixels), thumbnail(RunFilm::kThumbnailPixels);
    std::vector<double> seeks, thumbnails;
    for (int i = 0; i < kSeeks; ++i) {
        const std::size_t moment = anyMoment(random);
        Clock::time_point start = Clock::now();
        film->Picture(moment, std::span<std::uint8_t, RunFilm::kPixels>(picture));
        seeks.push_back(MsSince(start));
        start = Clock::now();
        film->Thumbnail(moment, std::span<std::uint8_t, RunFilm::kThumbnailPixels>(thumbnail));
        thumbnails.push_back(MsSince(start));
    }
    // A ratio of 1.50 means that a film took 30 ms where the plain replay took 20. A megabyte here
    // is a million bytes.
    std::printf(
        "film %zu keys  made %.1f ms  plain replay %.1f ms  ratio %.2f  seek median %.3f ms worst %.3f ms  "
        "thumbnail median %.3f ms worst %.3f ms  memory %.2f MB (%.1f bytes a moment)\n",
        film->Keys().size(), made, replay, made / replay, Median(seeks), *std::max_element(seeks.begin(), seeks.end()),
        Median(thumbnails), *std::max_element(thumbnails.begin(), thumbnails.end()),
        static_cast<double>(film->Bytes()) / 1e6,
        static_cast<double>(film->Bytes()) / static_cast<double>(film->Moments()));
    return true;
}

}  // namespace

// Exits with 2 when no script is named and with 1 at the first that cannot be measured, leaving
// those after it unmeasured.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zoklad_film_bench KEYS-FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (!Measure(argv[i])) return 1;
    }
    return 0;
}
