#include "runner/Run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/KeyScript.h"
#include "runner/Messages.h"
#include "runner/Options.h"
#include "runner/Outputs.h"
#include "runner/RunFiles.h"
#include "runner/ScreenPng.h"
#include "runner/SettingsFile.h"
#include "runner/StateJson.h"
#include "runner/StopSignals.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
constexpr int kExitBadInput = 2;

// Everything the run was asked to leave behind, once it has stopped.
std::vector<Output> OutputsOf(std::vector<OutputFile> files, const Game& game, bool ended) {
    const Screen& screen = ActiveScreen();
    std::vector<Output> outputs;
    for (OutputFile& file : files) {
        const std::string& option = file.file().option;
        std::string contents = option == "--screenshot" ? ScreenPng(screen)
                               : option == "--state"    ? StateJson({game.state(), ended, DelayTotal()}, screen)
                                                        : FormatKeyScript(KeysRead());
        outputs.push_back({std::move(file), std::move(contents)});
    }
    return outputs;
}

WindowSettings WindowAsked(const Options& options) {
    WindowSettings asked{std::nullopt, options.scale, options.scaling, options.speed, SettingsFilePath()};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    return asked;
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

    std::unique_ptr<Backend> window;
    Headless headless;
    if (options.headless) {
        CatchStopSignals();
    } else {
        if (!openWindow) {
            Report("this build has no window; run with --headless --keys-file FILE");
            return kExitNoDisplay;
        }
        std::string error;
        window = openWindow(WindowAsked(options), ActiveScreen(), error);
        if (!window) {
            Report(error);
            return kExitNoDisplay;
        }
        HangUpAsTerminate();
    }
    UseBackend(window ? window.get() : &headless);
    TypeAhead(std::move(files->keys));

    const RunOutcome outcome = PlayUntilStopped(game.play);
    UseBackend(nullptr);
    window.reset();  // back to the terminal before anything is reported
    if (!outcome.fault.empty()) {
        Report(outcome.fault);
        return kExitFault;
    }

    if (const Status written = WriteOutputs(OutputsOf(std::move(files->outputs), game, outcome.ended)); !written) {
        Report(written.error());
        return kExitBadInput;
    }
    return kExitGame;
}
