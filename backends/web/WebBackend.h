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
#include "window/Pacer.h"

class WebBackend final : public Backend {
public:
    // `waiting` is told true each time the game has to wait for a key that has not
    // come, and false once one has. While the backend lives, the page's key events
    // go to it.
    WebBackend(const Screen& screen, double speed, std::function<void(bool)> waiting);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void PumpEvents(KeyBuffer& keys) override;
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override;

    // Has the screen drawn as it is now, as at the end of a run.
    void ShowScreen();

    // The keys of one event on the page, as the window would have them.
    void Take(const std::vector<KeyText>& keys);

private:
    void Sleep(Pacer::Time wake);
    void AwaitKeys();
    void MoveKeys(KeyBuffer& keys);

    const Screen& screen_;
    const std::function<void(bool)> waiting_;
    std::optional<std::uint64_t> requestedVersion_;  // none: nothing drawn yet
    Pacer pacer_;
    std::vector<KeyText> arrived_;
};
