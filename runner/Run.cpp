#include "runner/Run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/CheckWatch.h"
#include "runner/Headless.h"
#include "runner/KeptRuns.h"
#include "runner/Messages.h"
#include "runner/Options.h"
#include "runner/Outputs.h"
#include "runner/RunGif.h"
#include "runner/RunRecorder.h"
#include "runner/ScreenPng.h"
#include "runner/SettingsFile.h"
#include "runner/StateJson.h"
#include "runner/StopSignals.h"
#include "runner/Verify.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
constexpr int kExitBadInput = 2;

// Everything the run was asked to leave behind, once it has stopped.
std::vector<Output> OutputsOf(const Options& options, const Game& game, bool ended, const std::string& run,
                              GifRecorder* gif) {
    const Screen& screen = ActiveScreen();
    std::vector<Output> outputs;
    for (const NamedFile& file : OutputFiles(options)) {
        if (file.option == "--screenshot") {
            outputs.push_back({file, ScreenPng(screen, run)});
        } else if (file.option == "--state") {
            outputs.push_back({file, StateJson({game.state(), ended, DelayTotal()}, screen)});
        } else if (file.option == "--gif") {
            outputs.push_back({file, gif->Finish()});
        } else {
            outputs.push_back({file, run});
        }
    }
    return outputs;
}

WindowSettings WindowAsked(const Options& options, const RunRecorder& recorder) {
    WindowSettings asked{std::nullopt,  options.scale,      options.scaling,
                         options.speed, SettingsFilePath(), [&recorder] { return recorder.Run(false); }};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    return asked;
}

// A game played in a window is kept, unless this run or the settings say not to.
void KeepIfWanted(const Options& options, const std::string& run) {
    const std::string settings = SettingsFilePath();
    if (options.noKeep || (!settings.empty() && LoadRunSettings(settings).keep == false)) return;
    try {
        KeepRun(run);
    } catch (const std::exception& e) {
        Report(std::string("the game is not kept: ") + e.what());
    }
}

}  // namespace

int RunGame(int argc, char** argv, const Game& game, WindowOpener openWindow) {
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
    if (!options.verifyFiles.empty()) return VerifyRuns(options.verifyFiles, game);

    RunRecorder recorder(game.state);
    std::unique_ptr<Backend> window;
    Headless headless;
    std::optional<GifRecorder> gif;
    if (options.headless) {
        CatchStopSignals();
        if (!options.gifPath.empty()) gif.emplace(headless, ActiveScreen(), options.speed);
    } else {
        if (!openWindow) {
            Report("this build has no window; run with --headless --keys-file FILE");
            return kExitNoDisplay;
        }
        std::string error;
        window = openWindow(WindowAsked(options, recorder), ActiveScreen(), error);
        if (!window) {
            Report(error);
            return kExitNoDisplay;
        }
        HangUpAsTerminate();
    }
    Backend& backend = window ? *window : gif ? static_cast<Backend&>(*gif) : headless;
    UseBackend(&backend);
    TypeAhead(std::move(options.keys));

    // A replay that goes apart from its run says so at once, and plays on.
    const bool watching = !options.checks.empty();
    Backend* playing = &backend;
    CheckWatch watch(std::move(options.checks), options.checkedKeys, game.state,
                     [&playing, &options](const RunDifference& difference) {
                         const std::string where = WhereText(difference);
                         Report("the run no longer matches " + Quoted(options.checkedSource) + " " + where + ": " +
                                difference.what + (playing ? "; it plays on" : ""));
                         if (playing) playing->ShowNote("no longer as recorded " + where);
                     });
    // The run is written down only where it is to be kept; the checks cost a
    // headless replay that keeps nothing a tenth of its time.
    const bool recording = !options.headless || !options.recordPath.empty() || !options.screenshotPath.empty();
    if (recording || watching) {
        ObserveKeyReads([&recorder, &watch, recording](bool textScreen) {
            if (recording) recorder.AtKeyRead(textScreen);
            watch.AtKeyRead();
        });
    }

    const RunOutcome outcome = PlayUntilStopped(game.play);
    playing = nullptr;
    ObserveKeyReads(nullptr);
    UseBackend(nullptr);
    window.reset();  // back to the terminal before anything is reported
    if (!outcome.fault.empty()) {
        Report(outcome.fault);
        return kExitFault;
    }
    watch.AtEnd(outcome.ended);

    const std::string run = recorder.Run(outcome.ended);
    try {
        WriteOutputs(OutputsOf(options, game, outcome.ended, run, gif ? &*gif : nullptr));
    } catch (const std::exception& e) {
        Report(e.what());
        return kExitBadInput;
    }
    if (!options.headless) KeepIfWanted(options, run);
    return kExitGame;
}
