/*
 * Puts the game's screen into words: a phrase for what is on it and, on a text screen, the rows
 * printed there.
 */
#include "runs/ScreenText.h"

#include <string_view>

namespace {

std::string Shows(std::optional<TextScreen> waitsOn) {
    if (!waitsOn) return "the game in play";
    switch (*waitsOn) {
        case TextScreen::Title: return "the title page";
        case TextScreen::Briefing: return "a briefing";
        case TextScreen::Win: return "the win screen";
        case TextScreen::DeathScene: return "the death scene";
    }
    return {};
}

}  // namespace

ScreenText TextOfScreen(std::optional<TextScreen> waitsOn, const Screen& screen) {
    ScreenText text{Shows(waitsOn), {}};
    if (!waitsOn) return text;
    for (const std::string& row : screen.TextRows()) {
        const std::size_t end = row.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        // Blank rows are skipped, so a row's place here is not its place on the screen; "  AB  "
        // keeps its leading blanks and loses the others.
        text.rows.append(std::string_view(row).substr(0, end + 1)).push_back('\n');
    }
    return text;
}
