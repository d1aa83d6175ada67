// The keyboard buffer and the order in which the game reads keys.
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

TEST(KeyBuffer, OldestFirstAndAKeyTypedWhileFullIsDropped) {
    KeyBuffer buffer;
    // The pushes run from 'b' (i = 1) to 'q' (i = 16), and the sixteenth must be refused, so the
    // buffer holds 15 keys.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(buffer.Push(OrdinaryKey('a' + i)), i <= 15) << i;
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(buffer.Pop(), OrdinaryKey('a' + i));
    EXPECT_TRUE(buffer.Empty());
    // Popping an empty buffer gives an empty key at once; it neither waits nor throws.
    EXPECT_EQ(buffer.Pop(), "");
    EXPECT_TRUE(buffer.Push(ExtendedKey(keycode::kUp)));  // room again once read
}

TEST(ReadKey, TypedAheadKeysComeFirstAndHaveNoLimit) {
    ResetPlatform();
    struct Live final : Backend {
        bool typed = false;
        void PumpEvents(KeyBuffer& keys) override {
            // Pushed once, at the first pump, so that the live key competes with the 40 typed
            // ahead and must still come after them.
            if (!typed) keys.Push(OrdinaryKey('L'));
            typed = true;
        }
        void Pause(double) override {}
        // Throwing here ends a ReadKey that finds no key, which would otherwise wait for ever.
        void AwaitInput(KeyBuffer&) override { throw RunStop{false}; }
    } live;
    UseBackend(&live);
    std::vector<Key> script;
    for (int i = 0; i < 40; ++i) script.push_back(OrdinaryKey('s'));
    TypeAhead(script);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ReadKey(), "s") << i;
    EXPECT_EQ(ReadKey(), "L");
    EXPECT_THROW(ReadKey(), RunStop);  // nothing left: the backend's wait
    // The 40 scripted keys and 'L'; the read that threw adds nothing.
    EXPECT_EQ(KeysRead().size(), 41u);
    // The backend is a local of this test, so it is unhooked before it goes out of scope.
    UseBackend(nullptr);
}

TEST(Delay, CountsEveryIterationIntoTheTotal) {
    ResetPlatform();
    struct Clock final : Backend {
        double paused = 0;
        void PumpEvents(KeyBuffer&) override {}
        void Pause(double iterations) override { paused += iterations; }
        void AwaitInput(KeyBuffer&) override { throw RunStop{false}; }
    } clock;
    UseBackend(&clock);
    Delay(1000);
    Delay(40000);
    Delay(0);
    UseBackend(nullptr);
    EXPECT_EQ(DelayTotal(), 41000u);
    EXPECT_EQ(clock.paused, 41000);
}

}  // namespace
