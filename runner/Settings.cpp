/*
 * Turns the settings text into values and back, without touching a file. ParseSettings walks the
 * lines once, keeping the current section as its state: window and runs lines fill a shared Fields
 * through Apply and ApplyRuns, while keys lines go to AddKeyLine. Only after the last line are the
 * Fields checked together and copied to the result, so a fault anywhere in them leaves the window
 * and runs settings unset. FormatSettings writes only what has a value, so an unset one reads back
 * as unset.
 */
#include "runner/Settings.h"

#include <algorithm>
#include <charconv>

#include "messages/Messages.h"
#include "runs/KeyMapLines.h"
#include "runs/TextLines.h"

namespace {

constexpr std::string_view kSection = "[window]";
constexpr std::string_view kKeysSection = "[keys]";
constexpr std::string_view kRunsSection = "[runs]";
constexpr int kLargestSide = 16384;

std::optional<bool> ParseYesNo(std::string_view value) {
    if (value == "yes") return true;
    if (value == "no") return false;
    return std::nullopt;
}

// The whole value must be the number: "1280px" stops before the end and is refused, as are an
// empty value and one too large for an int. Both bounds are included, so 16384 passes and 16385
// does not.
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
    // Held apart because their lines may come in either order; ParseSettings pairs them at the
    // end.
    std::optional<int> width, height;
    std::optional<Scaling> scaling;
    std::optional<bool> keepRuns;
};

// Has the parameters and result of Apply, so that ParseSettings can pick either one by section and
// call it the same way.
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
        // A repeated key overwrites the earlier value, so the last line wins.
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

// The [keys] lines: each read alone, and kept as written.
void AddKeyLine(std::string_view raw, int number, ParsedSettings& parsed) {
    // Kept before it is looked at, so that comments, blank lines and lines that do not read are
    // still there when the text is handed to FormatSettings.
    parsed.keyLines.append(raw).push_back('\n');
    const std::string_view line = TrimmedLine(raw);
    if (IsBlankOrComment(line)) return;
    if (const Status added = AddKeyMapLine(line, parsed.keys); !added) {
        parsed.keyProblems.push_back(OnLine(number, added.error()));
    }
}

}  // namespace

ParsedSettings ParseSettings(std::string_view text) {
    enum class Section { None, Window, Keys, Runs, Unknown };
    ParsedSettings parsed;
    Fields fields;
    Section section = Section::None;
    int number = 0;
    // Keeps the first problem only. Reading goes on after it, because [keys] lines further down
    // must still be read.
    const auto damaged = [&](const std::string& problem) {
        if (parsed.problem.empty()) parsed.problem = OnLine(number, problem);
    };
    ForEachLine(text, [&](std::string_view raw) {
        ++number;
        const std::string_view line = TrimmedLine(raw);
        // Tested before the section is looked at, so a line starting with [ ends a [keys] section
        // too and is not among its kept lines.
        if (!line.empty() && line[0] == '[') {
            section = line == kSection       ? Section::Window
                      : line == kKeysSection ? Section::Keys
                      : line == kRunsSection ? Section::Runs
                                             : Section::Unknown;
            // Reported once, at the header; the lines beneath it are then skipped without a word.
            if (section == Section::Unknown) damaged("unknown section " + Quoted(line));
        } else if (section == Section::Keys) {
            AddKeyLine(raw, number, parsed);
        } else if (!IsBlankOrComment(line) && section != Section::Unknown) {
            // Split at the first equals sign: "width = 1280" gives "width" and "1280" once
            // trimmed, and any later sign stays in the value.
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) {
                damaged("not a setting");
            } else if (section == Section::None) {
                damaged("a setting outside a section");
            } else if (const std::string problem = (section == Section::Window ? Apply : ApplyRuns)(
                           TrimmedLine(line.substr(0, equals)), TrimmedLine(line.substr(equals + 1)), fields);
                       !problem.empty()) {
                damaged(problem);
            }
        }
    });
    // Looked at only when no line was at fault, so "width = abc" beside a good height is reported
    // for its value, not as a missing partner. The line number is not given, since no single line
    // is wrong.
    if (parsed.problem.empty() && fields.width.has_value() != fields.height.has_value()) {
        parsed.problem = "width and height come together";
    }
    // The keys, their problems and their lines are already filled in here, and go back even with a
    // damaged window section.
    if (!parsed.problem.empty()) return parsed;
    parsed.runs = {fields.keepRuns};
    parsed.settings = {fields.fullScreen, std::nullopt, fields.scaling};
    // Width alone is tested: the check above has made sure that height is there as well.
    if (fields.width) parsed.settings.windowSize = WindowSize{*fields.width, *fields.height};
    return parsed;
}

std::string FormatSettings(const StoredSettings& settings, std::string_view keyLines, const RunSettings& runs) {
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
    // The lines bring their own newlines. Several [keys] sections come out as one, under a single
    // header.
    if (!keyLines.empty()) text += "\n" + std::string(kKeysSection) + "\n" + std::string(keyLines);
    return text;
}
