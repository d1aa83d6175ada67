// The window's title as its parts come and go: a run's note, a hint or a state
// until it is replaced, a notice for its few seconds, and a new title only where
// the text changed.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "window/WindowTitle.h"

namespace {

using std::chrono::milliseconds;
using Time = WindowTitle::Time;

// Drives one WindowTitle through a table of timed steps, each of which sets at most one part and
// then asks what title to show. Every row goes on from the state the rows before it left, so a row
// put in or taken out can change what later ones must expect. Time is passed in as a value, so
// nothing waits on a clock. The rows also pin the order after the name: a run's note before a
// notice, a notice before a state, a state before a hint.
TEST(WindowTitle, HintsStayNoticesPassAndOnlyChangesAreHandedOut) {
    struct Step {
        const char* what;
        // Ask sets nothing, so such a row shows what the passing of time alone does.
        enum { Ask, Hint, Notice, State, RunNote } kind;
        // Given only to SetNotice and Changed; the other parts have no time and stay until set
        // anew.
        Time at;
        std::string text;  // the hint or notice set
        // nullopt where the text is the same as when last handed out.
        std::optional<std::string> title;
    };
    // The moment the first notice, set at 1000 ms, runs out: it must still be up 1 ms earlier and
    // be gone at exactly this time. Later rows use fixed offsets that need kNoticeTime to be at
    // most 5000 ms: the notice set at end + 9004 is gone at end + 14004.
    const Time end = WindowTitle::kNoticeTime + milliseconds(1000);
    const Step steps[] = {
        {"at first, the name alone as the window opens with it", Step::Ask, Time{}, "", std::nullopt},
        {"a hint", Step::Hint, milliseconds(1), "Enter plays again", "Zok Lad - Enter plays again"},
        {"asked again, unchanged", Step::Ask, milliseconds(2), "", std::nullopt},
        {"the same hint again", Step::Hint, milliseconds(3), "Enter plays again", std::nullopt},
        {"a notice, before the hint", Step::Notice, milliseconds(1000), "saved a.png",
         "Zok Lad - saved a.png - Enter plays again"},
        {"the notice still up", Step::Ask, end - milliseconds(1), "", std::nullopt},
        {"the notice gone", Step::Ask, end, "", "Zok Lad - Enter plays again"},
        {"the hint gone", Step::Hint, end, "", "Zok Lad"},
        {"a notice alone", Step::Notice, end, "saved b.png", "Zok Lad - saved b.png"},
        {"a second notice in its time", Step::Notice, end + milliseconds(4000), "saved c.png", "Zok Lad - saved c.png"},
        {"the second's time from its own start", Step::Ask, end + milliseconds(5500), "", std::nullopt},
        {"the second notice gone", Step::Ask, end + milliseconds(9000), "", "Zok Lad"},
        {"and not handed out twice", Step::Ask, end + milliseconds(9001), "", std::nullopt},
        {"a state", Step::State, end + milliseconds(9002), "paused", "Zok Lad - paused"},
        {"a hint after it", Step::Hint, end + milliseconds(9003), "Enter plays again",
         "Zok Lad - paused - Enter plays again"},
        {"a notice before both", Step::Notice, end + milliseconds(9004), "speed 2x",
         "Zok Lad - speed 2x - paused - Enter plays again"},
        {"the state gone, the notice and the hint stay", Step::State, end + milliseconds(9005), "",
         "Zok Lad - speed 2x - Enter plays again"},
        {"that notice gone", Step::Ask, end + milliseconds(14004), "", "Zok Lad - Enter plays again"},
        {"the hint gone again", Step::Hint, end + milliseconds(14005), "", "Zok Lad"},
        {"a run's note", Step::RunNote, end + milliseconds(14007), "no longer as recorded after key 3",
         "Zok Lad - no longer as recorded after key 3"},
        {"first, before a notice and a hint", Step::Hint, end + milliseconds(14008), "Enter plays again",
         "Zok Lad - no longer as recorded after key 3 - Enter plays again"},
        {"with a notice", Step::Notice, end + milliseconds(14009), "saved d.png",
         "Zok Lad - no longer as recorded after key 3 - saved d.png - Enter plays again"},
        {"and it stays once the notice is gone", Step::Ask, end + milliseconds(20009), "",
         "Zok Lad - no longer as recorded after key 3 - Enter plays again"},
    };
    WindowTitle title;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.kind == Step::Hint) title.SetHint(step.text);
        if (step.kind == Step::Notice) title.SetNotice(step.text, step.at);
        if (step.kind == Step::State) title.SetState(step.text);
        if (step.kind == Step::RunNote) title.SetRunNote(step.text);
        // Asked once in every row, after any setting, since each title handed out is what the next
        // row's is compared with.
        EXPECT_EQ(title.Changed(step.at), step.title);
    }
}

}  // namespace
