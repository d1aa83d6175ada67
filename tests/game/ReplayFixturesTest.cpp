// Whole games replayed headless, each to the end state and the screen recorded
// in tests/fixtures: the game must play exactly as it did.
#include <algorithm>
#include <string>

#include "tests/TestSupport.h"

namespace {

const std::string kFixtures = std::string(ZOKLAD_SOURCE_DIR) + "/tests/fixtures/";

// Between them: walks and falls, short and long jumps, both blasts, the win and
// stage 2, a fatal fall and the death scene, Esc, and a run that stops on a text
// screen.
const char* const kReplays[] = {"win", "fall", "edges"};

// The game's variables are floats: equal as floats is exact.
const char* const kFloats[] = {"stage", "briefed", "heroX", "heroY", "boxKilled", "escaped", "stance", "facing"};
const char* const kExact[] = {"ended", "delayTotal", "text"};

void ExpectSameState(const nlohmann::json& got, const nlohmann::json& want) {
    for (const char* name : kFloats) {
        ASSERT_TRUE(want.contains(name)) << "the fixture lacks " << name;
        ASSERT_TRUE(got.contains(name)) << name;
        const nlohmann::json& value = got.at(name);
        ASSERT_TRUE(value.is_number()) << name << ": " << value;
        EXPECT_EQ(value.get<float>(), want.at(name).get<float>())
            << name << ": " << value << ", recorded " << want.at(name);
    }
    for (const char* name : kExact) {
        ASSERT_TRUE(want.contains(name)) << "the fixture lacks " << name;
        EXPECT_EQ(got.value(name, nlohmann::json()), want.at(name)) << name;
    }
}

void ExpectSameScreen(const std::string& got, const std::string& want) {
    const DecodedPng shown = DecodePng(got), recorded = DecodePng(want);
    ASSERT_EQ(shown.width, recorded.width);
    ASSERT_EQ(shown.height, recorded.height);
    ASSERT_GT(recorded.width, 0);
    int differ = 0;
    for (int y = 0; y < recorded.height; ++y) {
        for (int x = 0; x < recorded.width; ++x) {
            const auto at = (static_cast<std::size_t>(y) * recorded.width + x) * 3;
            if (std::equal(&shown.rgb[at], &shown.rgb[at] + 3, &recorded.rgb[at])) continue;
            if (++differ <= 5) ADD_FAILURE() << "the pixel at (" << x << ", " << y << ") differs";
        }
    }
    EXPECT_EQ(differ, 0) << "pixels that differ";
}

class ReplayFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayFixture, EndsAsRecorded) {
    const std::string name = kFixtures + GetParam();
    const ScratchFolder scratch;
    const std::string screenshot = (scratch / "screen.png").string();
    const HeadlessRun run = RunHeadless({"--keys-file", name + ".keys", "--screenshot", screenshot});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const nlohmann::json recorded = nlohmann::json::parse(ReadFile(name + ".state.json"), nullptr, false);
    ASSERT_TRUE(recorded.is_object()) << name << ".state.json is not a state";
    ExpectSameState(run.state, recorded);
    ExpectSameScreen(screenshot, name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReplayFixture, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<const char*>& replay) { return std::string(replay.param); });

}  // namespace
