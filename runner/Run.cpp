#include "runner/Run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/KeyScript.h"
#include "runner/Messages.h"
#include "runner/Options.h"
#include "runner/Outputs.h"
#include "runner/ScreenPng.h"
#include "runner/Screenshots.h"
#include "runner/SettingsFile.h"
#include "runner/Speed.h"
#include "runner/StandardDescriptors.h"
#include "runner/StateJson.h"
#include "runner/StopSignals.h"
#include "runner/TakeBack.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
constexpr int kExitBadInput = 2;

// Everything the run was asked to leave behind, once it has stopped.
std::vector<Output> OutputsOf(const Options& options, const Game& game, bool ended, const MoveLine& moves) {
    const Screen& screen = ActiveScreen();
    std::vector<Output> outputs;
    for (const NamedFile& file : OutputFiles(options)) {
        if (file.option == "--screenshot") {
            outputs.push_back({file, ScreenPng(screen)});
        } else if (file.option == "--state") {
            outputs.push_back({file, StateJson({game.state(), ended, DelayTotal()}, screen)});
        } else {
            outputs.push_back({file, AssistedLine(moves.TakenBack()) + FormatKeyScript(KeysRead())});
        }
    }
    return outputs;
}

// What the command line asks of the window, and what it leaves open as the
// settings file remembers it.
WindowSettings WindowAsked(const Options& options, const std::string& settingsFile) {
    WindowSettings asked{std::nullopt, options.scale, options.scaling, options.speed, {}};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    if (!settingsFile.empty()) asked.remembered = LoadSettings(settingsFile);
    return asked;
}

// Print Screen: saved at once, and where it went said on standard output.
void SaveScreenshotNow(const Screen& screen) {
    try {
        std::printf("%s\n", SaveScreenshot(screen).c_str());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        Report(std::string("no screenshot: ") + e.what());
    }
}

// Back to the terminal before anything is reported, and the window as it was
// kept for the next run.
void CloseWindow(std::unique_ptr<Window>& window, const std::string& settingsFile) {
    if (!window) return;
    const std::optional<StoredSettings> remembered = window->Remembered();
    window.reset();
    if (remembered && !settingsFile.empty()) SaveSettings(settingsFile, *remembered);
}

// No window and no waits; a stop signal ends the run between two of the game's steps.
class Headless final : public Backend {
public:
    void PumpEvents(KeyBuffer&) override { StopIfAsked(); }
    void Pause(double) override { StopIfAsked(); }
    void AwaitInput(KeyBuffer&) override { throw RunStop{false}; }

private:
    static void StopIfAsked() {
        if (StopRequested()) throw RunStop{false};
    }
};

}  // namespace

int RunGame(int argc, char** argv, const Game& game, WindowOpener openWindow) {
    if (const Status open = OpenStandardDescriptors(); !open) {
        Report(open.error());
        return kExitFault;
    }
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError& e) {
        Report(std::string(e.what()) + " (zoklad --help lists the options)");
        return kExitBadInput;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitGame;
    }
    if (options.version) {
        std::printf("zoklad %s\n", ZOKLAD_VERSION);
        return kExitGame;
    }

    if (const Status apart = CheckNotSettingsFile(OutputFiles(options)); !apart) {
        Report(apart.error());
        return kExitBadInput;
    }
    CatchStopSignals();

    std::unique_ptr<Window> window;
    std::string settingsFile;
    Headless headless;
    MoveLine moves;
    // A stop that came before the window opened ends the run on the title page, headless.
    if (!options.headless && !StopRequested()) {
        if (!openWindow) {
            Report("this build has no window; run with --headless --keys-file FILE");
            return kExitNoDisplay;
        }
        settingsFile = SettingsFilePath();
        std::string error;
        {
            const StopSignalsLentToWindow lent;
            window = openWindow(WindowAsked(options, settingsFile), ActiveScreen(),
                                {Report, SaveScreenshotNow, MovesAlong(moves), ClampedSpeed}, error);
        }
        if (!window) {
            Report(error);
            return kExitNoDisplay;
        }
    }
    // A replay after a take back is over in moments; the window sees a stop
    // signal once it is, and the recording then holds every key that stands.
    HeadlessBackend replay;
    Backend* live = window ? static_cast<Backend*>(window.get()) : &headless;
    const RunOutcome outcome = PlayTakingBack(game.play, game.reset, replay, *live, moves, std::move(options.keys));
    {
        const StopSignalsBackFromWindow back;
        CloseWindow(window, settingsFile);
    }
    if (!outcome.fault.empty()) {
        Report(outcome.fault);
        return kExitFault;
    }

    try {
        WriteOutputs(OutputsOf(options, game, outcome.ended, moves));
    } catch (const std::exception& e) {
        Report(e.what());
        return kExitBadInput;
    }
    return kExitGame;
}
