#pragma once
// The window's title: the game's name, then whatever the run has to say about
// itself while it plays, each note after a dash.
#include <string>

struct TitleNotes {
    std::string run;  // how a replay holds to its run: "no longer as recorded after key 12"
    bool operator==(const TitleNotes&) const = default;
};

std::string WindowTitle(const TitleNotes& notes);
