#include "runner/Run.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/Outputs.h"
#include "files/StandardDescriptors.h"
#include "messages/Messages.h"
#include "runner/Headless.h"
#include "runner/KeptRuns.h"
#include "runner/Options.h"
#include "runner/RunFiles.h"
#include "runner/Screenshots.h"
#include "runner/SettingsFile.h"
#include "runner/StopSignals.h"
#include "runner/Verify.h"
#include "runner/WindowPlay.h"
#include "runs/CheckWatch.h"
#include "runs/GifRecorder.h"
#include "runs/KeptRunLine.h"
#include "runs/RunFilm.h"
#include "runs/RunSession.h"
#include "runs/Speed.h"
#include "runs/StateJson.h"
#include "screen/Backend.h"
#include "screen/Platform.h"

namespace {

constexpr int kExitGame = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitFault = 1;  // a screen operation refused, which the game never asks for
constexpr int kExitBadInput = 2;

// The output the GIF is streamed to, of `files`, the outputs `options` asks for
// in their order.
OutputFile& GifFile(const Options& options, std::vector<OutputFile>& files) {
    const std::vector<AskedOutput> asked = OutputFiles(options);
    const auto gif = std::find_if(asked.begin(), asked.end(),
                                  [](const AskedOutput& output) { return output.kind == OutputKind::Gif; });
    return files[static_cast<std::size_t>(gif - asked.begin())];
}

// Everything the run was asked to leave behind, once it has stopped: `files`
// are the outputs `options` asks for, in their order; the GIF has been
// streamed, and is ended here. The run is written down, with its last check,
// only for an output that holds it. An output its encoder could not make
// fails, and nothing is written.
Result<std::vector<Output>> OutputsOf(const Options& options, std::vector<OutputFile> files, const Game& game,
                                      bool ended, const RunSession& session, GifRecorder* gif) {
    const Screen& screen = ActiveScreen();
    const std::vector<AskedOutput> asked = OutputFiles(options);
    std::optional<std::string> written;
    const auto run = [&]() -> const std::string& { return written ? *written : written.emplace(session.Run()); };
    std::vector<Output> outputs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Result<std::string> contents = std::string();
        switch (asked[i].kind) {
            case OutputKind::Screenshot: contents = ScreenshotPng(screen, run()); break;
            case OutputKind::State:
                contents = StateJson({game.state(), ended, DelayTotal(), session.Splits()}, screen);
                break;
            case OutputKind::Gif:
                if (const Status filmed = gif->Finish(); !filmed) return files[i].StreamFailed(filmed.error());
                break;
            case OutputKind::Record: contents = run(); break;
        }
        if (!contents) return CannotWrite(files[i].file(), contents.error() + " (nothing was written)");
        outputs.push_back({std::move(files[i]), std::move(*contents)});
    }
    return outputs;
}

// What the command line asks of the window, what it leaves open as the settings
// file remembers it, and the player's keys from that file.
WindowSettings WindowAsked(const Options& options, const Settings& settings, WindowIcon icon) {
    WindowSettings asked{std::nullopt, options.scale, options.scaling, options.speed, {}, std::move(icon), {}};
    if (options.windowed || options.fullScreen) asked.fullScreen = options.fullScreen;
    asked.palette = options.palette;
    asked.remembered = settings.window;
    asked.keys = settings.keys;
    return asked;
}

// Print Screen or Ctrl+S: saved at once with the run so far, and where it went
// said on standard output and in the window's title.
std::string SaveScreenshotNow(const Screen& screen, const std::string& run) {
    const Result<std::string> path = SaveScreenshot(screen, run);
    if (!path) {
        std::string problem = "no screenshot: " + path.error();
        Report(problem);
        return problem;
    }
    std::printf("%s\n", Escaped(*path).c_str());
    std::fflush(stdout);
    return "saved " + *path;
}

// A game played in a window is kept, unless this run or the settings say not to.
void KeepIfWanted(const Options& options, const LoadedSettings& settings, const std::string& run) {
    if (options.noKeep || settings.settings.keepRuns == false) return;
    if (const Result<std::string> kept = KeepRun(run); !kept) Report("the game is not kept: " + kept.error());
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
void CloseWindow(std::unique_ptr<Window>& window, const LoadedSettings& settings) {
    if (!window) return;
    const std::optional<StoredSettings> remembered = window->Remembered();
    window.reset();
    if (remembered) SaveSettings(settings, *remembered);
}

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
    if (!options.verifyFiles.empty()) return VerifyRuns(options.verifyFiles, options.splits, game);
    Result<RunFiles> files = OpenRunFiles(options, SettingsFilePath());
    if (!files) {
        Report(files.error());
        return kExitBadInput;
    }

    CatchStopSignals();

    std::unique_ptr<Window> window;
    LoadedSettings settings;
    Headless headless;
    std::optional<GifRecorder> gif;
    std::string chosenRun;  // a run kept, chosen in the menu to be watched
    if (!options.gifPath.empty()) {
        // Written as it is filmed; the file stays where it is until OutputsOf has ended the GIF.
        OutputFile& file = GifFile(options, files->outputs);
        if (const Status started = file.StartStream(); !started) {
            Report(started.error());
            return kExitBadInput;
        }
        gif.emplace(headless, ActiveScreen(), options.speed, options.gifKeys ? &KeysRead() : nullptr,
                    [&file](std::string_view bytes) { return file.Stream(bytes); });
    }
    // The run is written down only where it is to be kept; a replay that goes
    // apart from its run says so at once, and plays on.
    const bool recording = !options.headless || !options.recordPath.empty() || !options.screenshotPath.empty();
    RunSession session(game, recording,
                       {[&source = files->checkedSource](const RunDifference& difference, bool playsOn) {
                            Report("the run no longer matches " + Quoted(source) + " " + WhereText(difference) + ": " +
                                   difference.what + (playsOn ? "; it plays on" : ""));
                        },
                        {}});
    // A stop that came before the window opened ends the run on the title page, headless.
    if (!options.headless && !StopRequested()) {
        if (!openWindow) {
            Report("this build has no window; run with --headless --keys-file FILE");
            return kExitNoDisplay;
        }
        settings = LoadSettings(SettingsFilePath());
        const WindowSettings asked = WindowAsked(options, settings.settings, game.icon());
        const WindowCallbacks callbacks{
            Report,
            [&session](const Screen& screen) { return SaveScreenshotNow(screen, session.Run()); },
            std::bind_front(&RunSession::Move, &session),
            ClampedSpeed,
            KeptRunsNewestFirst,
            [&chosenRun](const std::string& path) { chosenRun = path; }};
        Result<std::unique_ptr<Window>> opened = [&] {
            const StopSignalsLentToWindow lent;
            return openWindow(asked, ActiveScreen(), callbacks);
        }();
        if (!opened) {
            Report(opened.error());
            return kExitNoDisplay;
        }
        window = std::move(*opened);
    }
    TypedAhead typedAhead{std::move(files->keys), std::move(files->checks), files->checkedKeys};
    // Each game played in a window is kept as it ends; a run only watched is
    // the run it came from, and is not.
    const auto keep = [&](const RunOutcome& ended) {
        const std::string kept = KeptRunLine({KeysRead().size(), session.Outcome()});
        if (ended.fault.empty()) KeepIfWanted(options, settings, WithHeaderLines(session.Run(), kept));
    };
    const auto watch = [&](const TypedAhead& run) {
        Result<RunFilm> film = RunFilm::Make(game, run.keys);
        if (!film) return RunOutcome{.fault = film.error()};
        Watching watching(std::move(*film));
        return WatchInWindow(*window, session, run, watching, keep);
    };
    RunOutcome outcome;
    if (window && !typedAhead.keys.empty()) {
        outcome = watch(typedAhead);
    } else if (window) {
        outcome = PlayInWindow(*window, session, PlaysAgain(options), std::move(typedAhead), keep);
    } else {
        outcome = session.Play(gif ? static_cast<Backend&>(*gif) : headless, std::move(typedAhead));
    }
    // The game under way stopped for it; a game taken over from it may choose another.
    while (window && outcome.fault.empty() && !chosenRun.empty()) {
        Result<RunScript> run = ReadRunFile(std::exchange(chosenRun, {}), "--keys-file");
        if (!run) {
            Report("the run chosen cannot be watched: " + run.error());
            break;
        }
        outcome = watch({run->keys, std::move(run->checks), run->keys.size()});
    }
    {
        const StopSignalsBackFromWindow back;
        CloseWindow(window, settings);
    }
    if (!outcome.fault.empty()) {
        Report(outcome.fault);
        return kExitFault;
    }

    Result<std::vector<Output>> outputs =
        OutputsOf(options, std::move(files->outputs), game, outcome.ended, session, gif ? &*gif : nullptr);
    if (!outputs) {
        Report(outputs.error());
        return kExitBadInput;
    }
    if (const Status written = WriteOutputs(std::move(*outputs)); !written) {
        Report(written.error());
        return kExitBadInput;
    }
    return kExitGame;
}
