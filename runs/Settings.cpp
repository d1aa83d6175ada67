#include "runs/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyMapLines.h"
#include "runs/TextLines.h"

namespace {

constexpr std::string_view kWindow = "[window]";
constexpr std::string_view kRuns = "[runs]";
constexpr std::string_view kKeys = "[keys]";
constexpr int kLargestSide = 16384;

// What the lines say so far: the window's sides make a size only together.
struct Reading {
    Settings settings;
    std::optional<int> width, height;
};

// One setting of the file: a setting more is an entry more (and its field).
struct Entry {
    std::string_view section;
    std::string_view key;
    // Empty when `value` was read into `reading`; else what is wrong with it,
    // after the setting's name.
    std::string (*read)(std::string_view value, Reading& reading);
    // For a setting the game owns, its value as the game writes it (none while
    // it has none); null for the player's.
    std::optional<std::string> (*written)(const Settings& settings);
};

std::string ReadYesNo(std::string_view value, std::optional<bool>& into) {
    if (value != "yes" && value != "no") return "must be yes or no";
    into = value == "yes";
    return {};
}

std::optional<std::string> YesNo(std::optional<bool> value) {
    if (!value) return std::nullopt;
    return *value ? "yes" : "no";
}

std::string ReadSide(std::string_view value, std::optional<int>& into) {
    int side = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, side);
    if (error != std::errc() || stop != end || side < kSmallestSide || side > kLargestSide) {
        return "must be a whole number from " + std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide);
    }
    into = side;
    return {};
}

std::optional<std::string> SideText(const Settings& settings, int WindowSize::*side) {
    if (!settings.window.windowSize) return std::nullopt;
    return std::to_string((*settings.window.windowSize).*side);
}

const Entry kEntries[] = {
    {kWindow, "fullscreen",
     [](std::string_view value, Reading& reading) { return ReadYesNo(value, reading.settings.window.fullScreen); },
     [](const Settings& settings) { return YesNo(settings.window.fullScreen); }},
    {kWindow, "width", [](std::string_view value, Reading& reading) { return ReadSide(value, reading.width); },
     [](const Settings& settings) { return SideText(settings, &WindowSize::width); }},
    {kWindow, "height", [](std::string_view value, Reading& reading) { return ReadSide(value, reading.height); },
     [](const Settings& settings) { return SideText(settings, &WindowSize::height); }},
    {kWindow, "scaling",
     [](std::string_view value, Reading& reading) -> std::string {
         reading.settings.window.scaling = ScalingNamed(value);
         return reading.settings.window.scaling ? "" : "must be sharp, integer or nearest";
     },
     [](const Settings& settings) -> std::optional<std::string> {
         if (!settings.window.scaling) return std::nullopt;
         return std::string(ScalingName(*settings.window.scaling));
     }},
    {kWindow, "palette",
     [](std::string_view value, Reading& reading) -> std::string {
         reading.settings.window.palette = PaletteNamed(value);
         return reading.settings.window.palette ? "" : "must be " + PaletteNames("or");
     },
     [](const Settings& settings) -> std::optional<std::string> {
         if (!settings.window.palette) return std::nullopt;
         return std::string(settings.window.palette->name);
     }},
    {kRuns, "keep",
     [](std::string_view value, Reading& reading) { return ReadYesNo(value, reading.settings.keepRuns); }, nullptr},
};
constexpr std::size_t kEntryCount = std::size(kEntries);

bool KnownSection(std::string_view header) {
    if (header == kKeys) return true;
    for (const Entry& entry : kEntries) {
        if (entry.section == header) return true;
    }
    return false;
}

// One line as the reading and the merge both see it.
struct Line {
    enum Kind {
        Skipped,         // blank, a comment, or in a section not known
        Section,         // a section's header
        UnknownSection,  // the header of a section not known
        Key,             // in [keys]
        Setting,         // the first line of a setting in its section: the one that counts
        Again,           // a later line of a setting
        UnknownSetting,  // in a section known, with a name it does not know
        NotASetting,     // without '='
        Outside,         // a setting before any section
    };
    int number = 0;
    std::string_view raw;      // without its newline
    std::string_view text;     // trimmed
    std::string_view section;  // the header of the section it is in; empty before the first
    Kind kind = Skipped;
    std::size_t entry = 0;  // Setting and Again: which
    std::string_view value;
    int first = 0;  // Again: the line of the one that counts
};

template <class Each>
void ForEachSettingLine(std::string_view text, Each&& each) {
    int firstLines[kEntryCount] = {};
    Line line;
    bool known = true;
    ForEachLine(text, [&](std::string_view raw) {
        ++line.number;
        line.raw = raw;
        line.text = TrimmedLine(raw);
        if (!line.text.empty() && line.text[0] == '[') {
            line.section = line.text;
            known = KnownSection(line.section);
            line.kind = known ? Line::Section : Line::UnknownSection;
        } else if (IsBlankOrComment(line.text) || !known) {
            line.kind = Line::Skipped;
        } else if (line.section == kKeys) {
            line.kind = Line::Key;
        } else if (const std::size_t equals = line.text.find('='); equals == std::string_view::npos) {
            line.kind = Line::NotASetting;
        } else if (line.section.empty()) {
            line.kind = Line::Outside;
        } else {
            const std::string_view key = TrimmedLine(line.text.substr(0, equals));
            line.value = TrimmedLine(line.text.substr(equals + 1));
            line.kind = Line::UnknownSetting;
            for (std::size_t entry = 0; entry < kEntryCount; ++entry) {
                if (kEntries[entry].section != line.section || kEntries[entry].key != key) continue;
                line.entry = entry;
                line.first = firstLines[entry];
                line.kind = line.first == 0 ? Line::Setting : Line::Again;
                if (line.first == 0) firstLines[entry] = line.number;
            }
        }
        each(line);
    });
}

std::string Problem(const Line& line, const std::string& what) {
    return "line " + std::to_string(line.number) + ", " + Quoted(line.text) + ": " + what +
           std::string(kKeyLineLeftOut);
}

// The keys given in the menu, `assigned`, in `text`: each on the first line
// of [keys] for its place, in place of what that line said; those the file has
// no line for after the last line of its first [keys] section, or in a section
// of their own at the end. Every other line stays as it stands.
std::string WithAssignedKeys(std::string_view text, const KeyMap& assigned) {
    if (assigned.empty()) return std::string(text);
    const std::string newline = text.substr(0, text.find('\n')).ends_with('\r') ? "\r\n" : "\n";
    std::vector<bool> written(assigned.size(), false);
    std::string merged;
    std::optional<std::size_t> keysEnd;  // where the first [keys] section's lines end in `merged`
    bool inFirstKeys = false;
    ForEachSettingLine(text, [&](const Line& line) {
        const auto begin = static_cast<std::size_t>(line.raw.data() - text.data());
        const std::string_view whole = text.substr(begin, line.raw.size() + (begin + line.raw.size() < text.size()));
        if (line.kind == Line::Section || line.kind == Line::UnknownSection) {
            inFirstKeys = line.section == kKeys && !keysEnd;
            if (inFirstKeys) keysEnd = merged.size() + whole.size();
        }
        std::string kept(whole);
        KeyMap one;
        if (line.kind == Line::Key && AddKeyMapLine(line.text, one)) {
            for (std::size_t i = 0; i < assigned.size(); ++i) {
                if (written[i] || assigned[i].place != one.front().place) continue;
                written[i] = true;
                kept =
                    KeyMapLine(assigned[i]) + std::string(whole.substr(line.raw.size() - (line.raw.ends_with('\r'))));
                break;
            }
        }
        merged += kept;
        if (inFirstKeys && line.kind == Line::Key) keysEnd = merged.size();
    });
    std::string lacking;
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        if (!written[i]) lacking += KeyMapLine(assigned[i]) + newline;
    }
    if (lacking.empty()) return merged;
    if (!keysEnd) {
        if (!merged.empty() && !merged.ends_with('\n')) merged += newline;
        if (!merged.empty()) merged += newline;
        return merged + std::string(kKeys) + newline + lacking;
    }
    if (*keysEnd > 0 && merged[*keysEnd - 1] != '\n') {
        merged.insert(*keysEnd, newline);
        *keysEnd += newline.size();
    }
    return merged.insert(*keysEnd, lacking);
}

}  // namespace

ParsedSettings ParseSettings(std::string_view text) {
    ParsedSettings parsed;
    Reading reading;
    std::string alone[2];  // what the width's line and the height's are, should either come alone
    ForEachSettingLine(text, [&](const Line& line) {
        const auto problem = [&](const std::string& what) { parsed.problems.push_back(Problem(line, what)); };
        switch (line.kind) {
            case Line::Skipped:
            case Line::Section: break;
            case Line::UnknownSection:
                parsed.problems.push_back("line " + std::to_string(line.number) + ", " + Quoted(line.text) +
                                          ": unknown section; its lines are left out");
                break;
            case Line::Key:
                if (const Status added = AddKeyMapLine(line.text, reading.settings.keys); !added) {
                    problem(added.error());
                }
                break;
            case Line::Setting: {
                const Entry& entry = kEntries[line.entry];
                if (const std::string wrong = entry.read(line.value, reading); !wrong.empty()) {
                    problem(std::string(entry.key) + " " + wrong);
                } else if (entry.key == "width" || entry.key == "height") {
                    const bool height = entry.key == "height";
                    alone[height] = Problem(line, height ? "height without width" : "width without height");
                }
                break;
            }
            case Line::Again:
                problem(std::string(kEntries[line.entry].key) + " is set on line " + std::to_string(line.first) +
                        " already");
                break;
            case Line::UnknownSetting: problem("unknown setting in " + std::string(line.section)); break;
            case Line::NotASetting: problem("not NAME = VALUE"); break;
            case Line::Outside: problem("a setting outside a section"); break;
        }
    });
    if (reading.width && reading.height) {
        reading.settings.window.windowSize = WindowSize{*reading.width, *reading.height};
    } else if (reading.width || reading.height) {
        parsed.problems.push_back(alone[reading.height.has_value()]);
    }
    parsed.settings = std::move(reading.settings);
    return parsed;
}

namespace {

std::string MergeWindowSettings(std::string_view standing, const Settings& settings) {
    std::optional<std::string> values[kEntryCount];
    for (std::size_t entry = 0; entry < kEntryCount; ++entry) {
        if (kEntries[entry].written) values[entry] = kEntries[entry].written(settings);
    }
    // The settings the file has a line for, and for each section, the line the
    // ones it lacks go after: the last setting of its first stretch, or its header.
    bool found[kEntryCount] = {};
    std::vector<std::pair<std::string_view, int>> after;
    bool inFirst = false;
    ForEachSettingLine(standing, [&](const Line& line) {
        if (line.kind == Line::Setting) found[line.entry] = true;
        if (line.kind == Line::Section || line.kind == Line::UnknownSection) {
            const auto listed = [&](const auto& place) { return place.first == line.section; };
            inFirst = line.kind == Line::Section && std::none_of(after.begin(), after.end(), listed);
            if (inFirst) after.emplace_back(line.section, line.number);
        } else if (inFirst && line.kind != Line::Skipped) {
            after.back().second = line.number;
        }
    });
    const std::string newline = standing.substr(0, standing.find('\n')).ends_with('\r') ? "\r\n" : "\n";
    const auto setting = [&](std::size_t entry) { return std::string(kEntries[entry].key) + " = " + *values[entry]; };
    const auto lacking = [&](std::string_view section) {
        std::string lines;
        for (std::size_t entry = 0; entry < kEntryCount; ++entry) {
            if (values[entry] && !found[entry] && kEntries[entry].section == section) lines += setting(entry) + newline;
        }
        return lines;
    };
    std::string text;
    std::size_t dangling = 0;  // the newline given to a last line that had none
    bool addedAtEnd = false;
    ForEachSettingLine(standing, [&](const Line& line) {
        const bool last = line.raw.data() + line.raw.size() == standing.data() + standing.size();
        const std::string_view end = last && !line.raw.ends_with('\r') ? std::string_view(newline) : "\n";
        dangling = last ? end.size() : 0;
        if (line.kind == Line::Setting && values[line.entry]) {
            text += setting(line.entry) + (line.raw.ends_with('\r') ? "\r" : "");
        } else {
            text += line.raw;
        }
        text += end;
        addedAtEnd = false;
        for (const auto& [section, number] : after) {
            if (number != line.number) continue;
            const std::string lines = lacking(section);
            text += lines;
            addedAtEnd = !lines.empty();
        }
    });
    std::string tail;  // the sections the file lacks
    for (std::size_t entry = 0; entry < kEntryCount; ++entry) {
        const std::string_view section = kEntries[entry].section;
        const auto listed = [&](const auto& place) { return place.first == section; };
        if (!values[entry] || std::any_of(after.begin(), after.end(), listed)) continue;
        after.emplace_back(section, 0);
        tail += std::string(section) + newline + lacking(section);
    }
    if (!tail.empty()) {
        if (!text.empty()) {
            const std::size_t last = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
            if (!TrimmedLine(std::string_view(text).substr(last, text.size() - 1 - last)).empty()) text += newline;
        }
        return text + tail;
    }
    // A last line without a newline stays so, unless lines were added after it.
    if (!addedAtEnd) text.resize(text.size() - dangling);
    return text;
}

}  // namespace

std::string MergeSettings(std::string_view standing, const Settings& settings) {
    return WithAssignedKeys(MergeWindowSettings(standing, settings), settings.window.assignedKeys);
}
