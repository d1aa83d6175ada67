// The screen's drawing operations at the sizes the game uses them: a blast's
// rings, the hero's stamps and the box's fill. Build with -DZOKLAD_BENCH=ON in a
// Release tree and run build/release/bench/zoklad_draw_bench.
#include <benchmark/benchmark.h>

#include "pictures/HeroImages.h"
#include "screen/Platform.h"
#include "screen/Screen.h"
#include "screen/Services.h"

namespace {

// Where the blasts go off: in the open, and where the hero starts, so close to
// the top-left corner that every ring runs off the screen.
struct Place {
    const char* name;
    float x, y;
};
constexpr Place kPlaces[] = {{"middle", 320, 240}, {"start", 20, 65}};

// A blast's passes: rings from radius 30 out to the last one, a coloured pass and
// then a black one over the same rings.
struct Pass {
    float lastRadius;
    int colour;
    bool squashed;
};
constexpr float kFirstRadius = 30;
constexpr float kRingAspect = 0.99f;
constexpr Pass kSmallBlast[] = {{50, 4, false}, {50, 0, false}};
constexpr Pass kLargeBlast[] = {{70, 4, false}, {70, 0, false}, {90, 9, true}, {90, 0, true}};

template <std::size_t N>
void BlastRings(benchmark::State& state, const Pass (&passes)[N]) {
    const Place& place = kPlaces[state.range(0)];
    Screen screen;
    std::int64_t rings = 0;
    for (auto _ : state) {
        for (const Pass& pass : passes) {
            for (float r = kFirstRadius; r <= pass.lastRadius; r += 1) {
                if (pass.squashed) screen.SetCircleAspect(kRingAspect);
                screen.DrawCircle(place.x, place.y, r, pass.colour);
                ++rings;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(place.name);
    state.SetItemsProcessed(rings);
}

void SmallBlast(benchmark::State& state) { BlastRings(state, kSmallBlast); }
void LargeBlast(benchmark::State& state) { BlastRings(state, kLargeBlast); }
BENCHMARK(SmallBlast)->DenseRange(0, 1);
BENCHMARK(LargeBlast)->DenseRange(0, 1);

// The hero's 11 × 26 images as the game builds them.
struct HeroImages {
    ImageArray strideLeft, strideRight, blank, tumble, standLeft, standRight, blast;
    HeroImages() {
        ResetPlatform();
        SetScreenMode();
        SetTextColour(11);
        BuildImages(strideLeft, strideRight, blank, tumble, standLeft, standRight, blast);
    }
};

// One step of a walk: the rectangle erased with AND, the next pose drawn with XOR.
// At the screen's left edge only the part on the screen is combined.
void HeroStep(benchmark::State& state) {
    static const HeroImages images;
    const float x = state.range(0) == 0 ? 320 : 2;
    Screen screen;
    for (auto _ : state) {
        screen.Stamp(x - 5, 240 - 5, images.blank, StampAction::And);
        screen.Stamp(x - 5, 240 - 5, images.strideLeft, StampAction::Xor);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "on the screen" : "across the left edge");
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(HeroStep)->DenseRange(0, 1);

// The box on its ledge: an 11 × 18 outline, filled from inside. Each iteration
// clears the inside again, untimed.
void BoxFill(benchmark::State& state) {
    constexpr int kBox = 10;
    Screen screen;
    screen.DrawLine(165, 149, 165, 132, kBox);
    screen.DrawLine(165, 132, 175, 132, kBox);
    screen.DrawLine(175, 132, 175, 149, kBox);
    screen.DrawLine(175, 149, 165, 149, kBox);
    for (auto _ : state) {
        screen.Fill(166, 141, kBox);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (float y = 133; y <= 148; y += 1) screen.DrawLine(166, y, 174, y, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BoxFill);

}  // namespace

BENCHMARK_MAIN();
