#include "runner/Run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/KeyScript.h"
#include "runner/Messages.h"
#include "runner/Options.h"
#include "runner/Outputs.h"
#include "runner/RunFiles.h"
#include "runner/ScreenPng.h"
#include "runner/Screenshots.h"
#include "runner/SettingsFile.h"
#include "runner/Speed.h"
#include "runner/StandardDescriptors.h"
#include "runner/StateJson.h"
#include "runner/StopSignals.h"
#include "runner/TakeBack.h"
#include "runner/WindowPlay.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
constexpr int kExitBadInput = 2;

// Everything the run was asked to leave behind, once it has stopped.
std::vector<Output> OutputsOf(std::vector<OutputFile> files, const Game& game, bool ended, const MoveLine& moves) {
    const Screen& screen = ActiveScreen();
    std::vector<Output> outputs;
    for (OutputFile& file : files) {
        const std::string& option = file.file().option;
        std::string contents = option == "--screenshot" ? ScreenPng(screen)
                               : option == "--state"    ? StateJson({game.state(), ended, DelayTotal()}, screen)
                                                        : AssistedLine(moves.TakenBack()) + FormatKeyScript(KeysRead());
        outputs.push_back({std::move(file), std::move(contents)});
    }
    return outputs;
}

// What the command line asks of the window, what it leaves open as the settings
// file remembers it, and the player's keys from that file.
WindowSettings WindowAsked(const Options& options, const std::string& settingsFile, WindowIcon icon) {
    WindowSettings asked{std::nullopt, options.scale, options.scaling, options.speed, {}, std::move(icon), {}};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    if (!settingsFile.empty()) {
        LoadedSettings loaded = LoadSettings(settingsFile);
        asked.remembered = loaded.window;
        asked.keys = std::move(loaded.keys);
    }
    return asked;
}

// Print Screen or Ctrl+S: saved at once, and where it went said on standard
// output and in the window's title.
std::string SaveScreenshotNow(const Screen& screen) {
    try {
        const std::string path = SaveScreenshot(screen);
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        return "saved " + path;
    } catch (const std::exception& e) {
        std::string problem = std::string("no screenshot: ") + e.what();
        Report(problem);
        return problem;
    }
}

// Only a game played from the keyboard alone, with nothing to write at its end,
// is followed by another in the same window.
bool PlaysAgain(const Options& options) {
    const bool typedAhead = std::any_of(options.keys.begin(), options.keys.end(), [](const KeySource& source) {
        return !source.keys.empty() || !source.file.empty();
    });
    return !typedAhead && OutputFiles(options).empty();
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
    const Result<Options> parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        Report(parsed.error() + " (zoklad --help lists the options)");
        return kExitBadInput;
    }
    const Options& options = *parsed;
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitGame;
    }
    if (options.version) {
        std::printf("zoklad %s\n", ZOKLAD_VERSION);
        return kExitGame;
    }
    Result<RunFiles> files = OpenRunFiles(options, SettingsFilePath());
    if (!files) {
        Report(files.error());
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
        const WindowSettings asked = WindowAsked(options, settingsFile, game.icon());
        std::string error;
        {
            const StopSignalsLentToWindow lent;
            window =
                openWindow(asked, ActiveScreen(), {Report, SaveScreenshotNow, MovesAlong(moves), ClampedSpeed}, error);
        }
        if (!window) {
            Report(error);
            return kExitNoDisplay;
        }
    }
    const bool again = PlaysAgain(options);
    const RunOutcome outcome =
        window ? PlayInWindow(*window, game, again, moves, std::move(files->keys))
               : PlayTakingBack(game.play, game.reset, headless, headless, moves, std::move(files->keys));
    {
        const StopSignalsBackFromWindow back;
        CloseWindow(window, settingsFile);
    }
    if (!outcome.fault.empty()) {
        Report(outcome.fault);
        return kExitFault;
    }

    if (const Status written = WriteOutputs(OutputsOf(std::move(files->outputs), game, outcome.ended, moves));
        !written) {
        Report(written.error());
        return kExitBadInput;
    }
    return kExitGame;
}
