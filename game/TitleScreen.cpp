#include "game/TitleScreen.h"

#include "game/GameState.h"
#include "screen/Services.h"

namespace {

constexpr int kBannerColour = 3;
constexpr int kDisclaimerColour = 4;
constexpr int kTextColourAfter = 11;  // every later message is shown in it

// "Zok Lad!!1" in block letters. Rows 1 to 4 end with the digit's three-wide top
// and stem, row 5 with its four-wide foot, so the last row is one longer.
constexpr const char* kBanner[] = {
    "ZZZZZZZZ   OOOOOO   KK   KK        LL           AAAA    DDDDDD    !!  !!  111",
    "     ZZ   OO    OO  KK  KK         LL          AA  AA   DD   DD   !!  !!   11",
    "   ZZ     OO    OO  KKKKK          LL         AAAAAAAA  DD    DD  !!  !!   11",
    " ZZ       OO    OO  KK  KK         LL         AA    AA  DD   DD            11",
    "ZZZZZZZZ   OOOOOO   KK   KK        LLLLLLL    AA    AA  DDDDDD    !!  !!  1111",
};

constexpr const char* kPrompt = "Press any key to continue...";

// Laid out for the 80-column screen: the spaces after "other" fill the first row,
// and "your" ends the second, so "yourhealth" shows on two rows.
constexpr const char* kDisclaimer =
    "Zok Lad does not in any way promote or condone the use of tobacco or other      harmful substances.  For more "
    "information about smoking and it's effects on yourhealth, go to https://www.cdc.gov/tobacco";

void PrintEmptyLines(int count) {
    for (int i = 0; i < count; ++i) PrintLine("");
}

}  // namespace

void TitleScreen() {
    stage = 1;
    SetScreenMode();
    SetTextColour(kBannerColour);
    PrintEmptyLines(1);
    for (const char* row : kBanner) PrintLine(row);
    PrintEmptyLines(2);
    PrintLine(kPrompt);
    PrintEmptyLines(16);
    SetTextColour(kDisclaimerColour);
    PrintLine(kDisclaimer);
    SetTextColour(kTextColourAfter);
    WaitKey();
    ClearScreen();
}
