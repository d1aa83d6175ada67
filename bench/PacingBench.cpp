// How the window backend spends time: the CPU it uses while the game waits for a
// key, and how closely a paced stretch of Delays keeps to their nominal length.
// Needs a display and one key typed into the window; bench/run.sh provides both.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/SdlWindow.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fall is many 1 ms steps, a walk a few 40 ms ones; the stretch mixes both.
constexpr int kFallSteps = 200;
constexpr double kFallStep = 1000;
constexpr int kWalkSteps = 10;
constexpr double kWalkStep = 40000;
constexpr int kRounds = 5;
// Time for the window to appear and be drawn, so the key wait measures only waiting.
constexpr double kSettle = 1e6;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Span {
    double wall;
    double cpu;
};

template <typename Work>
Span Measure(Work work) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuSeconds();
    work();
    return {SecondsSince(start), CpuSeconds() - cpuStart};
}

void MeasureKeyWait(Backend& window) {
    KeyBuffer keys;
    window.Pause(kSettle);
    const Span wait = Measure([&] {
        while (keys.Empty()) window.AwaitInput(keys);
    });
    std::printf("key wait: %.3f s wall, %.4f s CPU (%.2f%% of one core)\n", wait.wall, wait.cpu,
                100 * wait.cpu / wait.wall);
}

// When drawing, every step changes the screen as the game's moves do, so
// presenting is part of the cost; without, what is left is the pacing's own.
void PacedRound(Backend& window, Screen& screen, int round, bool draw) {
    for (int i = 0; i < kFallSteps; ++i) {
        if (draw) screen.SetPixel(static_cast<float>(i), static_cast<float>(100 + round), 10);
        window.Pause(kFallStep);
    }
    for (int i = 0; i < kWalkSteps; ++i) {
        const float y = static_cast<float>(200 + 10 * round + i);
        if (draw) screen.DrawLine(0, y, 639, y, 12);
        window.Pause(kWalkStep);
    }
}

void MeasurePacing(Backend& window, Screen& screen, double speed, bool draw) {
    const char* what = draw ? "drawn" : "undrawn";
    const double nominal = (kFallSteps * kFallStep + kWalkSteps * kWalkStep) / speed / 1e6;
    Span total{0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const Span span = Measure([&] { PacedRound(window, screen, round, draw); });
        std::printf("%s round %d: %.4f s wall for %.4f s nominal, ratio %.4f, %.4f s CPU\n", what, round + 1, span.wall,
                    nominal, span.wall / nominal, span.cpu);
        total.wall += span.wall;
        total.cpu += span.cpu;
    }
    std::printf("%s total: %.4f s wall for %.4f s nominal, ratio %.4f, CPU %.2f%% of one core\n", what, total.wall,
                kRounds * nominal, total.wall / (kRounds * nominal), 100 * total.cpu / total.wall);
}

}  // namespace

int main(int argc, char** argv) {
    const double speed = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (speed <= 0) {
        std::fprintf(stderr, "usage: zoklad_pacing_bench [speed]\n");
        return 2;
    }
    Screen screen;
    screen.SetScreenMode();
    screen.PrintLine("Pacing bench: press a key");
    Result<std::unique_ptr<Window>> opened = OpenSdlWindow({false, 0, std::nullopt, speed, {}, {}, {}}, screen, {});
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    const std::unique_ptr<Window> window = std::move(*opened);
    std::puts("waiting for a key...");
    std::fflush(stdout);
    try {
        MeasureKeyWait(*window);
        MeasurePacing(*window, screen, speed, true);
        MeasurePacing(*window, screen, speed, false);
    } catch (const RunStop&) {
        std::fputs("window closed before the bench finished\n", stderr);
        return 1;
    }
    return 0;
}
