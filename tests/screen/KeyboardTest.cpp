// The keyboard buffer and the order in which the game reads keys.
#include <numeric>

#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

TEST(KeyBuffer, OldestFirstAndAKeyTypedWhileFullIsDropped) {
    KeyBuffer buffer;
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(buffer.Push(OrdinaryKey('a' + i)), i <= 15) << i;
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(buffer.Pop(), OrdinaryKey('a' + i));
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.Pop(), "");
    EXPECT_TRUE(buffer.Push(ExtendedKey(keycode::kUp)));  // room again once read
}

TEST(ReadKey, TypedAheadKeysComeFirstAndHaveNoLimit) {
    ResetPlatform();
    ObservingBackend live;
    live.Type({OrdinaryKey('L')});
    UsingBackend using_(live);
    std::vector<Key> script;
    for (int i = 0; i < 40; ++i) script.push_back(OrdinaryKey('s'));
    TypeAhead(script);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ReadKey(), "s") << i;
    EXPECT_EQ(ReadKey(), "L");
    EXPECT_THROW(ReadKey(), RunStop);  // nothing left: the backend's wait
    EXPECT_EQ(KeysRead().size(), 41u);
}

TEST(ReadKey, AKeyThatArrivesDuringTheWaitIsReadByTheNextRead) {
    ResetPlatform();
    ObservingBackend player;
    player.onAwait = [&] {
        if (player.Awaits() == 1) player.Type({OrdinaryKey('w')});  // pressed at the first wait only
    };
    UsingBackend using_(player);
    EXPECT_EQ(ReadKey(), "");  // the read that waited still answers nothing
    EXPECT_EQ(player.Awaits(), 1);
    EXPECT_EQ(ReadKey(), "w");
    EXPECT_EQ(player.Awaits(), 1);  // a waiting key is read without a wait
    EXPECT_THROW(ReadKey(), RunStop);
    EXPECT_EQ(KeysRead(), std::vector<Key>{OrdinaryKey('w')});
}

TEST(NextKey, PollsPastTheReadThatWaited) {
    ResetPlatform();
    ObservingBackend player;
    player.onAwait = [&] {
        if (player.Awaits() == 1) player.Type({ExtendedKey(keycode::kUp)});
    };
    UsingBackend using_(player);
    EXPECT_EQ(NextKey(), ExtendedKey(keycode::kUp));
    EXPECT_EQ(player.Awaits(), 1);
    EXPECT_EQ(KeysRead().size(), 1u);
}

TEST(Delay, CountsEveryIterationIntoTheTotal) {
    ResetPlatform();
    ObservingBackend clock;
    UsingBackend using_(clock);
    Delay(1000);
    Delay(40000);
    Delay(0);
    Delay(2.5f);  // a counted loop from 1 to 2.5 runs twice
    EXPECT_EQ(DelayTotal(), 41002u);
    EXPECT_EQ(std::accumulate(clock.Pauses().begin(), clock.Pauses().end(), 0.0), 41002);
}

}  // namespace
