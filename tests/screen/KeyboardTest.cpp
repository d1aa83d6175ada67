// The keyboard buffer: fifteen keys, oldest first.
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

}  // namespace
