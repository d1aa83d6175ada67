#pragma once
// The page's timeline: a linked run watched on the page, any moment of it at
// once from its film, played on from there, or taken over as the player's.
#include <optional>
#include <string>

#include "backends/web/WebBackend.h"
#include "runs/PageRuns.h"

// The watch of `link`'s run, opened at the link's #at= (`at`) if it names one;
// none for a link without keys. Made before the first game, as a film is.
void OpenWatch(const SessionGame& game, const LinkRun& link, const std::optional<std::string>& at);

// One game on the page: the watch of `link`'s run while one is open, else
// `link` typed ahead as it always was; the game's time shown as it goes.
RunOutcome PlayOnPage(PageRuns& runs, WebBackend& backend, const LinkRun& link);
