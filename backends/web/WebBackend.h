#pragma once
// The page as a backend: real-time pacing by sleeping in the browser's event loop,
// the screen drawn into the canvas before each sleep, and the page's keys.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "screen/Backend.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"
#include "window/KeyPlaces.h"
#include "window/Pacer.h"
#include "window/PlayControls.h"
#include "window/Window.h"
#include "window/WindowKeys.h"
#include "window/WindowTitle.h"

class WebBackend final : public Backend {
public:
    // `waiting` is told true each time the game has to wait for a key that has not
    // come, and false once one has. While the backend lives, the page's key events
    // go to it. The runner's keys act as in the window, through `callbacks`.
    WebBackend(const Screen& screen, double speed, std::function<void(bool)> waiting, WindowCallbacks callbacks);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void PumpEvents(KeyBuffer& keys) override;
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override;

    // Has the screen drawn as it is now, as at the end of a run.
    void ShowScreen();
    // The canvas shows something else: the screen is drawn whole at its next showing.
    void Redraw() { requestedVersion_.reset(); }

    // What one event on the page gave, as the window would have it. The runner's
    // keys wait until the game runs again, which may start it anew from there.
    void Take(const WindowInput& input);
    // The page's speed control.
    void AskSpeed(double speed);
    // Held, the game's clock stands still as in a pause, which the page's
    // controls do not show; let go, it goes on as if never held, or stays
    // paused if the player had paused it.
    void Hold(bool held);

private:
    void Sleep(Pacer::Time wake);
    void AwaitKeys();
    void MoveKeys(KeyBuffer& keys);
    // False once a take back or redo has taken the game elsewhere.
    bool TakeRunnerKeys();
    void ShowControls();

    const Screen& screen_;
    const std::function<void(bool)> waiting_;
    const WindowCallbacks callbacks_;
    std::optional<std::uint64_t> requestedVersion_;  // none: nothing drawn yet
    Pacer pacer_;
    WindowTitle title_;
    PlayControls controls_;
    std::vector<KeyText> arrived_;
    std::vector<RunnerKey> runnerKeys_;
    bool heldPaused_ = false;  // the pacer is paused by the hold alone
};

// The player's own keys on the page, from then on.
void SetPageKeyMap(KeyMap keys);

// While the page's menu is open the game is held, in this game and the next.
void HoldPageGame(bool held);
