/*
 * Carries one run from command line to exit status. It parses the options, opens a window unless
 * the run is headless, plays the game, then takes the window down and writes the files asked for.
 * The screen, the keys read and the backend are reached through shared functions rather than
 * passed along, so the backend and the typed-ahead keys must be in place before play starts.
 */
#include "platform/Run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/KeyScript.h"
#include "platform/Options.h"
#include "platform/Outputs.h"
#include "platform/SettingsFile.h"
#include "platform/StateJson.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
// Also the status when an output file can't be written after the run.
constexpr int kExitBadInput = 2;

// Everything the run was asked to leave behind, written once it has stopped.
void WriteOutputs(const Options& options, const Game& game, bool ended) {
    const Screen& screen = ActiveScreen();
    // The files are written in turn, and the first failure throws, so those after it are not
    // written.
    if (!options.screenshotPath.empty()) WriteScreenshot(options.screenshotPath, screen);
    if (!options.statePath.empty()) {
        WriteTextFile(options.statePath, StateJson({game.state(), ended, DelayTotal()}, screen));
    }
    if (!options.recordPath.empty()) WriteTextFile(options.recordPath, FormatKeyScript(KeysRead()));
}

WindowSettings WindowAsked(const Options& options) {
    WindowSettings asked{std::nullopt, options.scale, options.scaling, options.speed, SettingsFilePath()};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    return asked;
}

}  // namespace

int RunGame(int argc, char** argv, const Game& game, WindowOpener openWindow) {
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError& e) {
        std::fprintf(stderr, "zoklad: %s\n(zoklad --help lists the options)\n", e.what());
        return kExitBadInput;
    }
    // Help wins when --version is given too.
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitGame;
    }
    if (options.version) {
        std::printf("zoklad %s\n", ZOKLAD_VERSION);
        return kExitGame;
    }

    // Stays null in a headless run, and UseBackend is then given null.
    std::unique_ptr<Backend> window;
    if (!options.headless) {
        if (!openWindow) {
            std::fputs("zoklad: this build has no window; run with --headless --keys-file FILE\n", stderr);
            return kExitNoDisplay;
        }
        std::string error;
        window = openWindow(WindowAsked(options), ActiveScreen(), error);
        if (!window) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitNoDisplay;
        }
    }
    // Hands over a bare pointer; window remains the owner.
    UseBackend(window.get());
    TypeAhead(options.keys);

    // Becomes true only through a RunStop that says so; a plain return from play leaves it false.
    bool ended = false;
    std::string fault;
    try {
        game.play();
    } catch (const RunStop& stop) {
        ended = stop.ended;
    } catch (const std::exception& e) {
        // Copied, because the exception is gone once the handler ends.
        fault = e.what();
    }
    // Detached before the window is destroyed, so no pointer to a dead backend is left behind.
    UseBackend(nullptr);
    window.reset();  // back to the terminal before anything is reported
    // A fault ends the run here, and no output files are written.
    if (!fault.empty()) {
        std::fprintf(stderr, "zoklad: %s\n", fault.c_str());
        return kExitFault;
    }

    try {
        WriteOutputs(options, game, ended);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoklad: %s\n", e.what());
        return kExitBadInput;
    }
    return kExitGame;
}
