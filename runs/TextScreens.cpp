/*
 * Tells the text screens apart from the two flags kept from the previous key read, and reads the
 * game's variables only when those flags don't settle it.
 */
#include "runs/TextScreens.h"

#include <string_view>

namespace {

constexpr std::string_view kBriefed = "briefed";

}  // namespace

std::optional<TextScreen> TextScreens::AtKeyRead(bool textScreen, StateFields (*state)()) {
    const bool first = !readAny_, afterText = lastWasText_;
    readAny_ = true;
    lastWasText_ = textScreen;
    if (!textScreen) return std::nullopt;
    if (first) return TextScreen::Title;
    if (afterText) return TextScreen::Briefing;
    // Without such a field the answer is DeathScene.
    float briefed = 1;
    for (const auto& [name, value] : state()) {
        if (name == kBriefed) briefed = value;
    }
    return briefed == 0 ? TextScreen::Win : TextScreen::DeathScene;
}
