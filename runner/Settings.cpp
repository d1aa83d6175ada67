#include "runner/Settings.h"

#include <algorithm>
#include <charconv>

#include "runner/Messages.h"

namespace {

constexpr std::string_view kSection = "[window]";
constexpr std::string_view kRunsSection = "[runs]";
constexpr int kLargestSide = 16384;

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::optional<bool> ParseYesNo(std::string_view value) {
    if (value == "yes") return true;
    if (value == "no") return false;
    return std::nullopt;
}

std::optional<int> ParseSide(std::string_view value) {
    int side = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, side);
    if (error != std::errc() || stop != end || side < kSmallestSide || side > kLargestSide) return std::nullopt;
    return side;
}

// What the lines say, before deciding whether the whole makes sense.
struct Fields {
    std::optional<bool> fullScreen;
    std::optional<int> width, height;
    std::optional<Scaling> scaling;
    std::optional<bool> keepRuns;
};

std::string ApplyRuns(std::string_view key, std::string_view value, Fields& fields) {
    if (key == "keep") {
        fields.keepRuns = ParseYesNo(value);
        return fields.keepRuns ? "" : "keep must be yes or no";
    }
    return "unknown setting " + Quoted(key);
}

// Empty when the setting was understood; else what was wrong with it.
std::string Apply(std::string_view key, std::string_view value, Fields& fields) {
    if (key == "fullscreen") {
        fields.fullScreen = ParseYesNo(value);
        return fields.fullScreen ? "" : "fullscreen must be yes or no";
    }
    if (key == "width" || key == "height") {
        std::optional<int>& side = key == "width" ? fields.width : fields.height;
        side = ParseSide(value);
        return side ? ""
                    : std::string(key) + " must be a whole number from " + std::to_string(kSmallestSide) + " to " +
                          std::to_string(kLargestSide);
    }
    if (key == "scaling") {
        fields.scaling = ScalingNamed(value);
        return fields.scaling ? "" : "scaling must be sharp, integer or nearest";
    }
    return "unknown setting " + Quoted(key);
}

std::string OnLine(int line, const std::string& problem) { return "line " + std::to_string(line) + ": " + problem; }

}  // namespace

ParsedSettings ParseSettings(std::string_view text) {
    Fields fields;
    std::string_view section;
    int number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line != kSection && line != kRunsSection) {
                return {{}, {}, OnLine(number, "unknown section " + Quoted(line))};
            }
            section = line == kSection ? kSection : kRunsSection;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return {{}, {}, OnLine(number, "not a setting")};
        if (section.empty()) return {{}, {}, OnLine(number, "a setting outside " + std::string(kSection))};
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        const std::string problem = section == kSection ? Apply(key, value, fields) : ApplyRuns(key, value, fields);
        if (!problem.empty()) return {{}, {}, OnLine(number, problem)};
    }
    if (fields.width.has_value() != fields.height.has_value()) return {{}, {}, "width and height come together"};
    StoredSettings settings{fields.fullScreen, std::nullopt, fields.scaling};
    if (fields.width) settings.windowSize = WindowSize{*fields.width, *fields.height};
    return {settings, {fields.keepRuns}, {}};
}

std::string FormatSettings(const StoredSettings& settings, const RunSettings& runs) {
    std::string text = "# Zok Lad's window as it was when the game last ended.\n" + std::string(kSection) + "\n";
    if (settings.fullScreen) text += std::string("fullscreen = ") + (*settings.fullScreen ? "yes" : "no") + "\n";
    if (settings.windowSize) {
        text += "width = " + std::to_string(settings.windowSize->width) + "\n";
        text += "height = " + std::to_string(settings.windowSize->height) + "\n";
    }
    if (settings.scaling) text += "scaling = " + std::string(ScalingName(*settings.scaling)) + "\n";
    if (runs.keep) {
        text += "\n# no: the games played in a window are not kept in the runs folder.\n" + std::string(kRunsSection) +
                "\nkeep = " + (*runs.keep ? "yes" : "no") + "\n";
    }
    return text;
}
