#pragma once
// The 640 x 480, 16-colour screen with its 80 x 30 text layer: every drawing
// operation the game uses, pure and deterministic. Coordinates and radii come in
// as floats and are rounded to the nearest pixel, halves to even.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/ImageArray.h"

enum class StampAction { And = 1, Xor = 4 };

// Colour −1 asks for the current text colour.
inline constexpr int kTextColourAsked = -1;

// A rectangle of the screen's pixels, [left, right) × [top, bottom); empty when it
// holds none.
struct ScreenArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const ScreenArea&) const = default;
};

class Screen {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kTextColumns = 80;
    static constexpr int kTextRows = 30;
    static constexpr int kScrollRows = 29;  // rows 1..29 scroll; row 30 never does
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 16;

    Screen();

    void SetScreenMode();
    void SetTextColour(int colour);
    void PrintLine(std::string_view text);
    void ClearScreen();

    void DrawLine(float x1, float y1, float x2, float y2, int colour);
    void SetPixel(float x, float y, int colour);
    void DrawCircle(float cx, float cy, float radius, int colour);
    void SetCircleAspect(float aspect);
    void Fill(float x, float y, int colour);
    void Capture(float x1, float y1, float x2, float y2, ImageArray& image) const;
    void Stamp(float x, float y, const ImageArray& image, StampAction action);
    int ReadPixel(float x, float y) const;

    // For presenting, screenshots and tests.
    int Pixel(int x, int y) const { return pixels_[y * kWidth + x]; }
    const std::array<std::uint8_t, kWidth * kHeight>& Pixels() const { return pixels_; }
    int TextColour() const { return textColour_; }
    int CursorRow() const { return cursorRow_; }
    int CursorColumn() const { return cursorColumn_; }
    // The characters printed on each text row since the last clear, following scrolls.
    const std::array<std::string, kTextRows>& TextRows() const { return textRows_; }
    // One more with every change, so a window can tell when to redraw.
    std::uint64_t Version() const { return version_; }
    // From now on the screen remembers what each change draws into, for
    // ChangedSince. Only a window or page that presents the screen asks for it, so
    // a run that presents nothing pays nothing for it. What the screen shows is
    // the same either way, hence const: presenters hold the screen read-only.
    void TrackChanges() const;
    // Holds every pixel changed since the screen was at `version`, so that a window
    // redraws only that: the smallest rectangle around what each change since then
    // drew into; empty when nothing changed, the whole screen when that is further
    // back than the screen remembers, or from before it tracked its changes.
    ScreenArea ChangedSince(std::uint64_t version) const;

    // As new: blank, in screen mode and back at its first version. A screen that
    // tracks its changes goes on doing so; the one object stays, so a window
    // holding it still shows it.
    void Reset();

private:
    // The next version, after a change that drew into nothing outside `area`.
    void Changed(ScreenArea area) {
        ++version_;
        if (!changes_.empty()) Remember(area);
    }
    void Remember(ScreenArea area);
    void Plot(int x, int y, int colour);
    int Resolve(int colour) const;
    void PutChar(char c);
    void NewLine();

    std::array<std::uint8_t, kWidth * kHeight> pixels_{};
    std::array<std::string, kTextRows> textRows_;
    int textColour_ = 15;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int nextCircleAspect_ = 0;  // A = 256·a rounded; 0 means a true circle
    std::uint64_t version_ = 0;
    // What each of the latest changes drew into, the change to version v at v modulo
    // the size: a window is seldom more than a few dozen behind, a text screen a few
    // hundred. Empty until the changes are tracked, from trackedSince_ on.
    static constexpr std::uint64_t kRememberedChanges = 1024;
    mutable std::vector<ScreenArea> changes_;
    mutable std::uint64_t trackedSince_ = 0;
};

// Bytes a capture of a w × h rectangle needs: a 4-byte size, then four bit planes a row.
std::size_t CaptureBytes(int width, int height);
