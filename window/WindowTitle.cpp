#include "window/WindowTitle.h"

std::string WindowTitle(const TitleNotes& notes) {
    std::string title = "Zok Lad";
    for (const std::string* note : {&notes.run}) {
        if (!note->empty()) title += " - " + *note;
    }
    return title;
}
