/*
 * Joins separately set parts into a title and hands it out only when the text differs. Setters
 * store a part and raise a flag; Changed weighs the flags against the clock, then has Text do the
 * joining.
 */
#include "window/WindowTitle.h"

#include <utility>

namespace {

// Plain ASCII: SDL hands the title to X in the program's locale too, which is
// "C", where a dash of any other kind comes out garbled.
constexpr const char* kBetweenParts = " - ";

}  // namespace

void WindowTitle::SetProgress(std::string progress) {
    if (progress == progress_) return;
    progress_ = std::move(progress);
    progressChanged_ = true;
}

void WindowTitle::SetRunNote(std::string note) {
    runNote_ = std::move(note);
    partsChanged_ = true;
}

void WindowTitle::SetHint(std::string hint) {
    hint_ = std::move(hint);
    partsChanged_ = true;
}

void WindowTitle::SetState(std::string state) {
    state_ = std::move(state);
    partsChanged_ = true;
}

void WindowTitle::SetNotice(std::string notice, Time now, Time shownFor) {
    notice_ = std::move(notice);
    noticeEnds_ = now + shownFor;
    partsChanged_ = true;
}

std::optional<std::string> WindowTitle::Changed(Time now) {
    // Progress set 40 ms after a title went out keeps its flag and waits for a call at 100 ms or
    // later.
    const bool progressDue = progressChanged_ && now - handedOut_ >= kProgressEvery;
    // No setter runs when a notice expires, so noticeShown_ brings about the rebuild that drops
    // it.
    if (!partsChanged_ && !progressDue && !(noticeShown_ && now >= noticeEnds_)) return std::nullopt;
    partsChanged_ = false;
    progressChanged_ = false;
    noticeShown_ = now < noticeEnds_ && !notice_.empty();
    std::string text = Text(now);
    // Leaving handedOut_ alone here keeps an unchanged text from delaying later progress.
    if (text == last_) return std::nullopt;
    last_ = text;
    handedOut_ = now;
    return text;
}

std::string WindowTitle::Text(Time now) const {
    std::string text = kGameName;
    for (const std::string* part : {&progress_, &runNote_, now < noticeEnds_ ? &notice_ : nullptr, &state_, &hint_}) {
        if (part && !part->empty()) text += kBetweenParts + *part;
    }
    return text;
}
