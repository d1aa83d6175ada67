#include "app/WebTimeline.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/WebHandBack.h"
#include "backends/web/Page.h"
#include "messages/GameTime.h"
#include "runs/KeyScript.h"
#include "runs/PageWatch.h"
#include "runs/RunFilm.h"

namespace {

// A linked run as it is watched, its film made as the page opened it.
struct Watched {
    RunFilm film;
    PageWatch watch;
};

std::optional<Watched> watched;
// The picture of the moment shown, and the small one under the pointer, as
// the canvas and page.js read them: palette indices.
std::vector<std::uint8_t> shown(RunFilm::kPixels);
std::vector<std::uint8_t> thumbnail(RunFilm::kThumbnailPixels);

// The text screens as the timeline's marks name them, in TextScreen's order.
constexpr const char* kMarkNames[] = {"title page", "briefing", "win screen", "death scene"};

// ZokladTimeline is defined in timeline.js, which runs before the game starts.
// A run's keys go to it as a key script spells them.
EM_JS(void, timeline_open, (int last, const char* marks, const char* keys),
      { ZokladTimeline.open(last, UTF8ToString(marks), UTF8ToString(keys)); });
EM_JS(void, timeline_at, (int moment, const char* time, int step),
      { ZokladTimeline.at(moment, UTF8ToString(time), step); });
EM_JS(void, timeline_close, (), { ZokladTimeline.close(); });
EM_JS(void, timeline_time, (const char* time), { ZokladTimeline.time(UTF8ToString(time)); });

// What timeline.js is told of the watch: 0 paused at the moment, 1 played on,
// 2 over.
int StepNumber(WatchStep step) {
    if (step == WatchStep::Show) return 0;
    return step == WatchStep::Play ? 1 : 2;
}

void ShowTime(std::uint64_t delayTotal) { timeline_time(GameTimeText(delayTotal).c_str()); }

const WatchLines timelineLines{ShowTime, [](std::size_t moment, std::uint64_t delayTotal) {
                                   timeline_at(static_cast<int>(moment), GameTimeText(delayTotal).c_str(),
                                               StepNumber(watched->watch.Step()));
                               }};

// The moment's picture in the canvas until the page asks for another, or to play.
void Show(const Watched& run) {
    const std::size_t moment = run.watch.Moment();
    run.film.Picture(moment, std::span<std::uint8_t, RunFilm::kPixels>(shown));
    PageDraw(shown.data(), {0, 0, Screen::kWidth, Screen::kHeight});
    ShowTime(run.film.Time(moment));
    timeline_at(static_cast<int>(moment), GameTimeText(run.film.Time(moment)).c_str(), StepNumber(WatchStep::Show));
    while (run.watch.Step() == WatchStep::Show && run.watch.Moment() == moment) PageAwaitKey();
}

RunOutcome Watch(PageRuns& runs, WebBackend& backend, const LinkRun& link, Watched& run) {
    for (;;) {
        if (run.watch.Step() == WatchStep::Show) {
            Show(run);
            continue;
        }
        // The canvas shows the film's picture, not the game's screen as last drawn.
        backend.Redraw();
        if (run.watch.Step() == WatchStep::TakeOver) {
            timeline_close();
            WatchedBackend own(backend, nullptr, timelineLines);
            return runs.TakeOver(own, link, {run.film.EndCheck(), run.watch.Moment()});
        }
        WatchedBackend played(backend, &run.watch, timelineLines);
        RunOutcome outcome = runs.Play(played, link, run.watch.Moment());
        const WatchStep step = run.watch.Step();
        if (step == WatchStep::Play || step == WatchStep::Over || outcome.ended || !outcome.fault.empty()) {
            return outcome;
        }
    }
}

}  // namespace

void OpenWatch(const SessionGame& game, const LinkRun& link, const std::optional<std::string>& at) {
    watched.reset();
    if (link.run.keys.empty()) return;
    Result<RunFilm> film = RunFilm::Make(game, link.run.keys);
    // The game then fails as the film did, and says so.
    if (!film) return;
    const std::size_t last = film->Moments() - 1;
    const std::optional<std::size_t> from = ReadLinkAt(at, link.run.keys.size(), PageSay);
    watched.emplace(
        Watched{std::move(*film), PageWatch(last, from ? std::optional(std::min(*from, last)) : std::nullopt)});
    std::string marks;
    for (const FilmMark& mark : watched->film.Marks()) {
        marks += std::to_string(mark.moment) + '\t' + kMarkNames[static_cast<int>(mark.screen)] + '\n';
    }
    const std::span<const Key> keys = watched->film.Keys();
    timeline_open(static_cast<int>(last), marks.c_str(), FormatKeyScript({keys.begin(), keys.end()}).c_str());
}

RunOutcome PlayOnPage(PageRuns& runs, WebBackend& backend, const LinkRun& link) {
    if (!watched) {
        WatchedBackend own(backend, nullptr, timelineLines);
        return runs.Play(own, link);
    }
    RunOutcome outcome = Watch(runs, backend, link, *watched);
    watched.reset();
    timeline_close();
    return outcome;
}

// The page's asks while a run is watched; each wakes the game as a key does.
extern "C" EMSCRIPTEN_KEEPALIVE void WebWatchSeek(int moment) {
    if (watched && moment >= 0) watched->watch.Seek(static_cast<std::size_t>(moment));
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebWatchPlayOrPause() {
    if (watched) watched->watch.PlayOrPause();
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebWatchTakeOver() {
    if (watched) watched->watch.TakeOver();
}

// The game's time at a moment of the run watched, for the timeline's pointer.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebMomentTime(int moment) {
    if (!watched || moment < 0 || static_cast<std::size_t>(moment) >= watched->film.Moments()) return HandBack({});
    return HandBack(GameTimeText(watched->film.Time(static_cast<std::size_t>(moment))));
}

// The small picture of a moment of the run watched, 160 × 120 palette indices
// at the address returned; 0 for none.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* WebThumbnail(int moment) {
    if (!watched || moment < 0 || static_cast<std::size_t>(moment) >= watched->film.Moments()) return nullptr;
    watched->film.Thumbnail(static_cast<std::size_t>(moment),
                            std::span<std::uint8_t, RunFilm::kThumbnailPixels>(thumbnail));
    return thumbnail.data();
}
