// What a run leaves behind: the screenshot's colours, the state's JSON, and
// writes that fail without leaving a file behind.
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

#include "platform/Outputs.h"
#include "platform/StateJson.h"
#include "screen/Palette.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A folder of the test's own, gone after it.
class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zoklad-outputs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::set<std::string> Entries(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    // A device that refuses every write for want of space: a twin of /dev/full in
    // the test's folder where we may make one, else /dev/full itself unless we are
    // root ("" then). As root, a writer that renamed a file over its target would
    // replace the machine's own /dev/full.
    std::string FullDevice() const {
        const std::string twin = Path("full");
        fs::remove(twin);
        if (::mknod(twin.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return twin;
        return ::geteuid() == 0 ? "" : "/dev/full";
    }
    fs::path dir_;
};

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row by row
};

DecodedPng DecodePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    DecodedPng decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    return decoded;
}

// Every colour in stripes that run differently across and down, so a swapped
// channel, a flipped or shifted row or a palette read one off all show.
int PatternColour(int x, int y) { return (x + 5 * y + x / 64) % 16; }

TEST_F(OutputsTest, TheScreenshotDecodesToThePaletteColoursOfEveryPixel) {
    Screen screen;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            screen.SetPixel(static_cast<float>(x), static_cast<float>(y), PatternColour(x, y));
    const std::string path = Path("screen.png");
    WriteScreenshot(path, screen);

    const DecodedPng png = DecodePng(path);
    ASSERT_EQ(png.width, Screen::kWidth);
    ASSERT_EQ(png.height, Screen::kHeight);
    int wrong = 0;
    for (int y = 0; y < Screen::kHeight; ++y) {
        for (int x = 0; x < Screen::kWidth; ++x) {
            const Rgb& want = kPalette[screen.Pixel(x, y)];
            const std::uint8_t* got = &png.rgb[(static_cast<std::size_t>(y) * Screen::kWidth + x) * 3];
            if (got[0] == want.r && got[1] == want.g && got[2] == want.b) continue;
            if (++wrong <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << ") colour " << screen.Pixel(x, y) << ": got " << int{got[0]}
                              << "," << int{got[1]} << "," << int{got[2]};
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The state of a screen with the given rows printed on it, parsed back.
nlohmann::json StateWithRows(const std::vector<std::string>& rows, const StateFields& fields = {}) {
    Screen screen;
    for (const std::string& row : rows) screen.PrintLine(row);
    return nlohmann::json::parse(StateJson({fields, false, 0}, screen));
}

TEST(StateJsonText, QuotesBackslashesAndControlCharactersReadBackAsTheScreenShowsThem) {
    struct Case {
        std::string printed, shown;  // the screen shows what it cannot print as spaces
    };
    const Case cases[] = {
        {R"(say "hi")", R"(say "hi")"},
        {R"(C:\ZOK\LAD.EXE)", R"(C:\ZOK\LAD.EXE)"},
        {R"(\"quoted\" and a last \)", R"(\"quoted\" and a last \)"},
        {R"(")", R"(")"},
        {"tab\there", "tab here"},
        {"line\nbreak\rreturn", "line break return"},
        {"nul\0and\x01\x1f\x7f!"s, "nul and   !"},
        {"\x1b[31mred\x1b[0m", " [31mred [0m"},
        {"caf\xc3\xa9 \xff!", "caf    !"},
        {"  indented, then trailing spaces  ", "  indented, then trailing spaces"},
        {std::string(40, '"') + std::string(40, '\\'), std::string(40, '"') + std::string(40, '\\')},  // a full row
    };
    std::vector<std::string> printed;
    for (const Case& c : cases) printed.push_back(c.printed);
    const nlohmann::json state = StateWithRows(printed);
    const nlohmann::json& text = state.at("text");
    ASSERT_EQ(text.size(), 30u);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(text[i], cases[i].shown) << i;
    for (std::size_t i = std::size(cases); i < 30; ++i) EXPECT_EQ(text[i], "") << i;
}

TEST(StateJsonText, NamesWithControlCharactersAreEscapedToo) {
    // The screen never lets a control character into a row; names are the other
    // strings the state holds.
    const std::string names[] = {"tab\tand\nnewline", "\0\x01\x1f\x7f"s, "quote\" back\\slash"};
    StateFields fields;
    for (const std::string& name : names) fields.emplace_back(name, 1.0f);
    const nlohmann::json state = StateWithRows({}, fields);
    for (const std::string& name : names) {
        ASSERT_TRUE(state.contains(name)) << nlohmann::json(name).dump();
        EXPECT_EQ(state.at(name), 1);
    }
}

TEST(StateJsonNumbers, FloatsAreWrittenShortestAndPlainlyAndReadBackTheSame) {
    struct Case {
        float value;
        std::string written;
    };
    const Case cases[] = {
        {70, "70"},
        {20.5f, "20.5"},
        {0.1f, "0.1"},
        {-1.2f, "-1.2"},
        {1.0f / 3, "0.33333334"},
        {0.001f, "0.001"},  // as long as 1e-03: plain wins
        {1e-5f, "1e-05"},   // shorter than 0.00001
        {10000, "10000"},
        {100000, "1e+05"},
        {16777216, "16777216"},
        {123456792, "123456792"},  // the float nearest 123456789
        {1e20f, "1e+20"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0"},
    };
    for (const Case& c : cases) {
        const std::string json = StateJson({{{"v", c.value}}, false, 0}, Screen());
        const std::string prefix = R"({"v": )";
        ASSERT_EQ(json.substr(0, prefix.size()), prefix) << json;
        EXPECT_EQ(json.substr(prefix.size(), json.find(',') - prefix.size()), c.written) << c.value;
        const float back = nlohmann::json::parse(json).at("v").get<float>();
        EXPECT_EQ(back, c.value) << c.written;
        EXPECT_EQ(std::strtof(c.written.c_str(), nullptr), c.value) << c.written;
        EXPECT_EQ(std::signbit(std::strtof(c.written.c_str(), nullptr)), std::signbit(c.value)) << c.written;
    }
}

TEST(StateJsonNumbers, ValuesJsonCannotHoldAreNull) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        const nlohmann::json state = nlohmann::json::parse(StateJson({{{"v", value}}, false, 0}, Screen()));
        EXPECT_TRUE(state.at("v").is_null()) << value;
    }
}

using Writer = std::function<void(const std::string& path)>;

const std::pair<const char*, Writer> kWriters[] = {
    {"screenshot", [](const std::string& path) { WriteScreenshot(path, Screen()); }},
    {"text file", [](const std::string& path) { WriteTextFile(path, "{\"stage\": 1}\n"); }},
};

TEST_F(OutputsTest, AWriteIntoAMissingFolderFailsAndLeavesNothing) {
    for (const auto& [what, write] : kWriters) {
        const std::string path = Path("missing/out");
        try {
            write(path);
            ADD_FAILURE() << what << ": the write succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << what << ": " << e.what();
        }
        EXPECT_EQ(Entries(dir_), std::set<std::string>{}) << what;
    }
}

TEST_F(OutputsTest, AWriteToAFullDeviceFailsAndLeavesTheDeviceAsItWas) {
    for (const auto& [what, write] : kWriters) {
        const std::string device = FullDevice();
        if (device.empty()) GTEST_SKIP() << "root could not make a full device: " << std::strerror(errno);
        const fs::path folder = fs::path(device).parent_path();
        const std::set<std::string> before = Entries(folder);
        EXPECT_THROW(write(device), std::runtime_error) << what;
        struct stat info {};
        ASSERT_EQ(::stat(device.c_str(), &info), 0) << what;
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << what << ": " << device << " is no longer a device";
        EXPECT_EQ(Entries(folder), before) << what;
    }
}

TEST_F(OutputsTest, AWriteThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    // As /dev/stdout is a link to wherever the output was sent: replacing the link
    // would leave a plain file in its place for every later run.
    for (const auto& [what, write] : kWriters) {
        const std::string real = Path("real.out"), link = Path("link.out");
        fs::remove(real);
        fs::remove(link);
        WriteTextFile(real, "old");
        fs::create_symlink(real, link);
        write(link);
        EXPECT_TRUE(fs::is_symlink(link)) << what;
        EXPECT_NE(ReadFile(real), "old") << what;
        EXPECT_TRUE(ReadFile(link) == ReadFile(real)) << what;
        EXPECT_EQ(Entries(dir_), (std::set<std::string>{"link.out", "real.out"})) << what;
    }
}

}  // namespace
