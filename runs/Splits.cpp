/*
 * Times a game by its splits, noted as it is played and put into words afterwards. Each key read
 * compares the count of keys with the one kept from the last text screen, checks the game's
 * variables, then remembers the screen now shown, since only a later call can tell that it was
 * left. AtEnd settles the last screen and the stop time, which Outcome needs for a stopped run.
 */
#include "runs/Splits.h"

#include <algorithm>

#include "messages/GameTime.h"
#include "messages/Messages.h"
#include "screen/Platform.h"

namespace {

bool BoxKilled(const StateFields& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const auto& field) { return field.first == "boxKilled" && field.second == 1; });
}

}  // namespace

std::string_view SplitName(SplitKind kind) {
    switch (kind) {
        case SplitKind::TitlePageLeft: return "title page left";
        case SplitKind::BriefingLeft: return "briefing left";
        case SplitKind::BoxKilled: return "box killed";
        case SplitKind::Escaped: return "escaped";
        case SplitKind::WinScreenLeft: return "win screen left";
        case SplitKind::Fell: return "fell";
        case SplitKind::DeathSceneLeft: return "death scene left";
        case SplitKind::Quit: return "quit";
    }
    return {};
}

std::string SplitLine(const Split& split) {
    return "  " + GameTimeText(split.delayTotal) + " key " + Counted(split.key) + ": " +
           std::string(SplitName(split.kind));
}

void SplitWatch::AtKeyRead(bool textScreen) {
    const std::size_t read = KeysRead().size();
    const std::uint64_t now = DelayTotal();
    // The first key read after the screen appeared is the one that left it: shown with 0 keys
    // read, it is left by key 1. With no key read since, no split is added.
    if (shown_ && read > shownAt_) Add(*shown_, shownAt_ + 1, shownTime_);
    shown_.reset();
    // Once boxKilled_ is set the variables are no longer searched, so the kill makes one split
    // however long the field stays 1.
    if (!boxKilled_ && BoxKilled(state_())) {
        boxKilled_ = true;
        Add(SplitKind::BoxKilled, read, now);
    }
    lastWasText_ = textScreen;
    waitsOn_ = screens_.AtKeyRead(textScreen, state_);
    if (!waitsOn_) return;
    switch (*waitsOn_) {
        case TextScreen::Title: shown_ = SplitKind::TitlePageLeft; break;
        case TextScreen::Briefing: shown_ = SplitKind::BriefingLeft; break;
        case TextScreen::Win:
            Add(SplitKind::Escaped, read, now);
            shown_ = SplitKind::WinScreenLeft;
            break;
        case TextScreen::DeathScene:
            Add(SplitKind::Fell, read, now);
            shown_ = SplitKind::DeathSceneLeft;
            break;
    }
    shownAt_ = read;
    shownTime_ = now;
}

void SplitWatch::AtEnd(bool ended) {
    const std::size_t read = KeysRead().size();
    end_ = DelayTotal();
    // The key that leaves the death scene ends the game before another key read could notice it,
    // so its split is added here.
    if (shown_ && read > shownAt_) Add(*shown_, shownAt_ + 1, shownTime_);
    shown_.reset();
    // The game ends itself after a text screen only at the death scene; else Esc.
    if (ended && !lastWasText_) Add(SplitKind::Quit, read, end_);
}

const Split* SplitWatch::Find(SplitKind kind) const {
    const auto found = std::find_if(splits_.begin(), splits_.end(), [kind](const Split& s) { return s.kind == kind; });
    return found == splits_.end() ? nullptr : &*found;
}

std::string SplitWatch::Outcome() const {
    const Split* won = Find(SplitKind::Escaped);
    const Split* fell = Find(SplitKind::Fell);
    const Split* quit = Find(SplitKind::Quit);
    std::string end;
    if (fell) {
        end = "fell at " + GameTimeText(fell->delayTotal);
    } else if (quit) {
        end = "quit at " + GameTimeText(quit->delayTotal);
    } else {
        end = "stopped at " + GameTimeText(end_);
    }
    if (!won) return end;
    std::string outcome = "won in " + GameTimeText(won->delayTotal);
    // A run stopped at the very time of its win reads "won in" alone; a fall, a quit or a later
    // stop adds the ending.
    if (fell || quit || end_ > won->delayTotal) outcome += ", then " + end;
    return outcome;
}
