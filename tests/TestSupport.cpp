#include "tests/TestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

bool SameImage(const ImageArray& a, const ImageArray& b) {
    return std::memcmp(a.words.data(), b.words.data(), kImageArrayBytes) == 0;
}

bool GameTest::Shows(const ImageArray& image, float x, float y) {
    ImageArray here;
    Capture(x, y, x + 10, y + 25, here);
    return SameImage(here, image);
}

int GameTest::CountColour(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += screen().Pixel(x, y) == colour;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

HeadlessRun RunHeadless(const std::vector<std::string>& args) {
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("zoklad-test-") + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string state = (dir / "state.json").string(), err = (dir / "stderr.txt").string();
    std::string command = Quote(ZOKLAD_EXE) + " --headless --state " + Quote(state);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    for (const std::string& a : args) (command += ' ') += Quote(a);
    (command += " 2>") += Quote(err);
    command += " </dev/null";
    HeadlessRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.state = ReadFile(state);
    run.stderrText = ReadFile(err);
    std::filesystem::remove_all(dir);
    return run;
}

std::string StateValue(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const auto at = json.find(key);
    if (at == std::string::npos) return "<missing>";
    const auto start = at + key.size();
    return json.substr(start, json.find_first_of(",}", start) - start);
}

std::vector<std::string> StateText(const std::string& json) {
    std::vector<std::string> rows;
    auto at = json.find("\"text\": [");
    if (at == std::string::npos) return rows;
    at += 9;
    while (true) {
        at = json.find('"', at);
        if (at == std::string::npos) break;
        std::string row;
        for (++at; json[at] != '"'; ++at) {
            if (json[at] == '\\') ++at;  // the game's texts have no other escapes
            row += json[at];
        }
        rows.push_back(row);
        ++at;
    }
    return rows;
}
