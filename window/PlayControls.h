#pragma once
// The runner's keys as both backends take them: the pause, the step and the
// speed act on the pacer, a take back or a redo goes to the runner, which starts
// the game again once the backend hands back to it; and the title tells the
// player of the pause and of a new speed, as do the notices where there are.
#include <functional>
#include <vector>

#include "window/Notices.h"
#include "window/Pacer.h"
#include "window/Window.h"
#include "window/WindowKeys.h"
#include "window/WindowTitle.h"

class PlayControls {
public:
    // All must outlive the controls; `notices` may be null.
    PlayControls(Pacer& pacer, const WindowCallbacks& callbacks, WindowTitle& title, Notices* notices = nullptr)
        : pacer_(pacer), callbacks_(callbacks), title_(title), notices_(notices) {}

    // The keys of one batch, in order; the take backs and redos go to the
    // runner. True when they take the game elsewhere: `leaving` has then dropped
    // what the backend holds of the game under way (the keys waiting, what it
    // has shown), and the pacer's wait under way ends.
    bool Take(const std::vector<RunnerKey>& keys, Pacer::Time now, const std::function<void()>& leaving);
    // A speed asked for by the page's control or by Ctrl+-, Ctrl+= and Ctrl+0.
    void AskSpeed(double asked, Pacer::Time now);

private:
    void SetPaused(bool paused, Pacer::Time now);

    Pacer& pacer_;
    const WindowCallbacks& callbacks_;
    WindowTitle& title_;
    Notices* notices_;
};
