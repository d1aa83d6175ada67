/*
 * Keeps the menu as a flat list of rows, built once, and a cursor into it. Take is the way in for
 * events: it moves the cursor, changes a setting, or starts the wait in which Assign gets the next
 * events, and its Effect tells the caller what to do beyond reading Settings(). Lines turns the
 * same rows into text on demand. Whatever alters the settings, the cursor or the wait must also
 * raise version_, since MenuOverlay compares it to decide whether to draw again.
 */
#include "window/Menu.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <utility>

#include "window/Controls.h"

namespace {

// The order in which Left and Right go through them.
constexpr Scaling kScalings[] = {Scaling::Sharp, Scaling::Integer, Scaling::Nearest};
// One undoes the other, so Left and then Right brings back the speed there was.
constexpr double kSlower = 0.5, kFaster = 2;
// A setting's name is padded to this many characters, so the values line up.
constexpr std::size_t kNameWidth = 20;
// Page Up and Page Down move this many lines.
constexpr int kPage = 10;

std::string Padded(std::string_view name) {
    std::string text(name);
    // A name of 20 characters or more still gets one space, so it never runs into its value.
    text.resize(std::max(kNameWidth, text.size() + 1), ' ');
    return text;
}

// As a decimal without trailing zeros: 2, 0.5, 0.015625.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The help's markup, `quoted`, is left out: the menu shows plain text.
std::string Plain(std::string_view text) {
    std::string plain;
    for (const char c : text) {
        if (c != '`') plain += c;
    }
    return plain;
}

void AddHelp(std::span<const KeyHelp> keys, std::vector<std::string>& lines) {
    for (const KeyHelp& key : keys) lines.push_back(Plain(std::string(key.keys) + ": " + std::string(key.help)));
}

// `by` (-1 or 1) on from `at` among `count`, round from the last to the first.
std::size_t Cycled(std::size_t at, int by, std::size_t count) {
    // Adding count first keeps a step back from going below zero: from 0 among 3, (0 + 3 - 1) % 3
    // is 2. The cast of -1 wraps, and the sum wraps back. The count must not be 0.
    return (at + count + static_cast<std::size_t>(by)) % count;
}

}  // namespace

// Repeats are left out so that holding F1 does not open and close the menu over and over.
bool IsMenuKey(const WindowEvent& event) {
    return event.kind == WindowEvent::Kind::KeyDown && event.key == WindowKey::F1 && !event.ctrl && !event.alt &&
           !event.repeat;
}

// The first four rows are settings, so the cursor starts on a row that may be chosen. The rows for
// game keys and runs hold indices, not copies, so runs_ must keep its order once they are built.
Menu::Menu(MenuSettings settings, std::vector<KeptRunItem> runs)
    : settings_(std::move(settings)),
      runs_(std::move(runs)),
      places_{{Row::FullScreen}, {Row::Scaling}, {Row::Speed}, {Row::Palette}} {
    const auto heading = [this](std::string text) {
        // The index is taken before the text is added, so it is that of the line about to go in.
        // Headings and help share help_.
        places_.push_back({Row::Heading, help_.size()});
        help_.push_back(std::move(text));
    };
    const auto help = [this](std::string text) {
        places_.push_back({Row::Help, help_.size()});
        help_.push_back(std::move(text));
    };
    heading("Your keys (Enter, then the key or the gamepad's button to give it)");
    for (std::size_t i = 0; i < GameKeyActions().size(); ++i) places_.push_back({Row::GameKey, i});
    heading("The runs kept, newest first (Enter watches one)");
    if (runs_.empty()) help("none yet");
    for (std::size_t i = 0; i < runs_.size(); ++i) places_.push_back({Row::KeptRun, i});
    std::vector<std::string> keys;
    heading("The game's keys");
    AddHelp(GameKeys(), keys);
    // The exchange empties keys, so the next AddHelp does not append to the lines already used.
    for (std::string& line : std::exchange(keys, {})) help(std::move(line));
    heading(std::string(kWindowKeysIntro));
    AddHelp(WindowKeys(), keys);
    for (std::string& line : keys) help(std::move(line));
}

void Menu::SetSpeed(double speed) {
    // An unchanged speed leaves the version alone, which saves a redraw.
    if (speed == settings_.speed) return;
    settings_.speed = speed;
    ++version_;
}

// Headings are passed over; the lines of help are not, so that moving on
// shows them all.
void Menu::Move(int by) {
    const int last = static_cast<int>(places_.size()) - 1;
    // Clamping lets Home and End pass the whole row count as their step, and stops a page at
    // either end.
    int at = std::clamp(static_cast<int>(chosen_) + by, 0, last);
    const int step = by < 0 ? -1 : 1;
    while (places_[static_cast<std::size_t>(at)].row == Row::Heading) {
        // With nothing but headings left that way, the cursor stays where it was. Otherwise it
        // lands past them: Down from Palette, row 3, meets the heading at 4 and ends on 5.
        if (at + step < 0 || at + step > last) return;
        at += step;
    }
    if (static_cast<std::size_t>(at) == chosen_) return;
    chosen_ = static_cast<std::size_t>(at);
    ++version_;
}

// Takes -1 or 1, and 0 only for the speed, which it sets back to 1. Full screen has two states, so
// either direction toggles it.
void Menu::Change(int by) {
    switch (places_[chosen_].row) {
        case Row::FullScreen: settings_.fullScreen = !settings_.fullScreen; break;
        case Row::Scaling: {
            const auto at = static_cast<std::size_t>(
                std::find(std::begin(kScalings), std::end(kScalings), settings_.scaling) - std::begin(kScalings));
            settings_.scaling = kScalings[Cycled(at, by, std::size(kScalings))];
            break;
        }
        case Row::Speed: settings_.speed = by == 0 ? 1 : settings_.speed * (by < 0 ? kSlower : kFaster); break;
        case Row::Palette: {
            const std::span<const DisplayPalette> palettes = DisplayPalettes();
            // The palette's index is a pointer difference, so settings_.palette must point into
            // the array DisplayPalettes() gives.
            const auto at = static_cast<std::size_t>(settings_.palette - palettes.data());
            settings_.palette = &palettes[Cycled(at, by, palettes.size())];
            break;
        }
        // Returns before the version is raised, as Left and Right do nothing on the other rows.
        default: return;
    }
    ++version_;
}

// Runs only while assigning_ is set. Take sends every event here then, so the cursor cannot leave
// the game key's row it was set on.
Menu::Effect Menu::Assign(const WindowEvent& event) {
    Effect effect;
    // The gamepad's Back carries Escape as its key, so it cancels as well and cannot be assigned.
    if (event.key == WindowKey::Escape || IsMenuKey(event)) {
        assigning_ = false;
        ++version_;
        return effect;
    }
    // The wait goes on after these. Skipping repeats matters because the Enter that began the wait
    // may still be held, and would otherwise be assigned itself.
    if (event.place == kNoPlace || event.ctrl || event.alt || event.repeat) return effect;
    const GameKeyAction& action = GameKeyActions()[places_[chosen_].index];
    const MovedKey moved{event.place, GameKeyText(action)};
    // A place types one game key: giving it this one takes it from any other.
    std::erase_if(settings_.keys, [&](const MovedKey& key) { return key.place == moved.place; });
    // Other places of the same game key stay, so a key can gather several. If D typed Left and is
    // now given to Right, only D's entry changes.
    settings_.keys.push_back(moved);
    effect.assigned = moved;
    assigning_ = false;
    ++version_;
    return effect;
}

Menu::Effect Menu::Take(const WindowEvent& event) {
    if (assigning_) return Assign(event);
    Effect effect;
    // The gamepad's A types a space, as Space does: it is Enter here.
    const bool pressA = event.kind == WindowEvent::Kind::Text && event.place != kNoPlace;
    if (event.kind != WindowEvent::Kind::KeyDown && !pressA) return effect;
    if (event.ctrl || event.alt) return effect;
    const WindowKey key = pressA ? WindowKey::Enter : event.key;
    switch (key) {
        // A repeat does not close: an Esc still held after cancelling an assignment would
        // otherwise shut the menu too.
        case WindowKey::Escape: effect.closed = !event.repeat; break;
        case WindowKey::F1: effect.closed = IsMenuKey(event); break;
        case WindowKey::Up: Move(-1); break;
        case WindowKey::Down: Move(1); break;
        case WindowKey::PageUp: Move(-kPage); break;
        case WindowKey::PageDown: Move(kPage); break;
        case WindowKey::Home: Move(-static_cast<int>(places_.size())); break;
        case WindowKey::End: Move(static_cast<int>(places_.size())); break;
        case WindowKey::Left: Change(-1); break;
        case WindowKey::Right: Change(1); break;
        case WindowKey::Enter:
            // Held arrows may repeat and scroll, but a held Enter acts once, or it would flip a
            // setting back and forth.
            if (event.repeat) break;
            if (places_[chosen_].row == Row::GameKey) {
                assigning_ = true;
                ++version_;
            } else if (places_[chosen_].row == Row::KeptRun) {
                effect.watch = runs_[places_[chosen_].index].path;
            } else {
                Change(places_[chosen_].row == Row::Speed ? 0 : 1);
            }
            break;
        default: break;
    }
    return effect;
}

std::string Menu::Text(const Place& place) const {
    switch (place.row) {
        case Row::FullScreen: return Padded("Full screen") + (settings_.fullScreen ? "yes" : "no");
        case Row::Scaling: return Padded("Scaling") + std::string(ScalingName(settings_.scaling));
        case Row::Speed: return Padded("Speed") + Decimal(settings_.speed) + "x";
        case Row::Palette: return Padded("Palette") + std::string(settings_.palette->name);
        case Row::GameKey: {
            const GameKeyAction& action = GameKeyActions()[place.index];
            std::string text = Padded(action.action);
            // Compares addresses, so the caller must pass the element of places_ itself; a copy
            // would never show the prompt.
            if (assigning_ && &place == &places_[chosen_]) return text + "press a key or a button (Esc: as it was)";
            text += action.key;
            const KeyText typed = GameKeyText(action);
            for (const MovedKey& moved : settings_.keys) {
                // The built-in key comes first, then the places in the order they were given, such
                // as "Left, D, PadX".
                if (moved.key == typed) (text += ", ") += PlaceName(moved.place);
            }
            return text;
        }
        case Row::KeptRun: {
            const KeptRunItem& run = runs_[place.index];
            if (!run.outcome) return run.date;
            return run.date + "  " + std::to_string(run.keys) + " keys, " + *run.outcome;
        }
        case Row::Heading:
        case Row::Help: return help_[place.index];
    }
    return {};
}

// Gives one line per row in the same order, so that Chosen() indexes this list as it does places_.
std::vector<Menu::Line> Menu::Lines() const {
    std::vector<Line> lines;
    for (const Place& place : places_) {
        Line::Kind kind = Line::Kind::Setting;
        if (place.row == Row::Heading) kind = Line::Kind::Heading;
        if (place.row == Row::Help) kind = Line::Kind::Help;
        if (place.row == Row::GameKey) kind = Line::Kind::GameKey;
        if (place.row == Row::KeptRun) kind = Line::Kind::KeptRun;
        lines.push_back({kind, Text(place)});
    }
    return lines;
}
