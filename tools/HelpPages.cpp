// The manual's options and controls and the README's tables of keys, made from
// the one description of them (runner/Options.cpp, window/Controls.cpp).
// Usage:
//   zoklad_help_pages manual TEMPLATE OUT   the manual, with the template's lines
//                                           `.\" zoklad-help: PART` replaced
//   zoklad_help_pages readme README         rewrites the README's tables between
//                                           <!-- zoklad-help: PART --> and
//                                           <!-- zoklad-help: end -->
//   zoklad_help_pages check-readme README   exits with 1, naming the first line
//                                           that differs, unless they are as made
// The build writes the manual; `cmake --build build/release --target
// zoklad_readme` rewrites the README, and the test readme_tables checks it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/Result.h"
#include "runner/HelpMarkup.h"
#include "runner/Options.h"
#include "window/Controls.h"

namespace {

constexpr std::string_view kManualMarker = ".\\\" zoklad-help: ";
constexpr std::string_view kReadmeMarker = "<!-- zoklad-help: ";
constexpr std::string_view kReadmeMarkerEnd = " -->";
constexpr std::string_view kReadmeEnd = "<!-- zoklad-help: end -->";

// A part of a page made from the description, by the name its marker gives it.
struct Part {
    std::string_view name;
    std::string (*make)();
};

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        pieces.push_back(text.substr(at, end - at));
        if (end == std::string_view::npos) return pieces;
        at = end + separator.size();
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// --- The manual, in man(7) macros -------------------------------------------

// The characters beyond ASCII that the descriptions use, as roff names them.
constexpr std::pair<std::string_view, std::string_view> kRoffNames[] = {
    {"\u00d7", "\\(mu"},  // ×, as in 640×480
    {"\u00a0", "\\ "},    // a space no line breaks at, as in 40 ms
};

std::optional<std::pair<std::string_view, std::string_view>> RoffNamed(std::string_view text) {
    for (const auto& named : kRoffNames) {
        if (text.starts_with(named.first)) return named;
    }
    return std::nullopt;
}

// Every text of the description reads as markup, with no character beyond
// ASCII that roff has no name for here: the pages below are made on that ground.
Status Check(std::string_view text) {
    if (const Result<std::vector<MarkedSpan>> spans = MarkedSpans(text); !spans) return Failure{spans.error()};
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (const auto named = RoffNamed(text.substr(at))) {
            at += named->first.size() - 1;
        } else if (static_cast<unsigned char>(text[at]) >= 0x80) {
            return Failure{"no roff for a character of \"" + std::string(text) + "\""};
        }
    }
    return Ok();
}

Status CheckDescription() {
    std::vector<std::string_view> texts{kWindowKeysIntro, kWatchKeysIntro};
    for (const KnownOption& option : KnownOptions()) texts.insert(texts.end(), {option.help, option.manual});
    for (const auto keys : {GameKeys(), WindowKeys(), WatchKeys()}) {
        for (const KeyHelp& key : keys)
            texts.insert(texts.end(), {key.keys, key.alternates, key.gamepad, key.help, key.manual});
    }
    for (const std::string_view text : texts) {
        if (Status checked = Check(text); !checked) return checked;
    }
    return Ok();
}

// Text for roff: its escape character escaped, and the characters beyond ASCII
// named. A hyphen that starts a word (an option, standard input's "-") is a
// minus sign, as is every hyphen in a name that is typed.
std::string Roff(std::string_view text, bool typed) {
    std::string roff;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool startsWord = at == 0 || text[at - 1] == ' ' || text[at - 1] == '(' || text[at - 1] == '-';
        if (c == '\\') {
            roff += "\\e";
        } else if (c == '-' && (typed || startsWord)) {
            roff += "\\-";
        } else if (const auto named = RoffNamed(text.substr(at))) {
            roff += named->second;
            at += named->first.size() - 1;
        } else {
            roff += c;
        }
    }
    return roff;
}

// A paragraph's lines, with their marks in roff's fonts.
std::string RoffParagraph(std::string_view paragraph) {
    std::string roff;
    for (const std::string_view line : Split(paragraph, "\n")) {
        std::string text;
        const Result<std::vector<MarkedSpan>> spans = MarkedSpans(line);  // read as markup by CheckDescription
        for (const MarkedSpan& span : *spans) {
            const std::string escaped = Roff(span.text, span.mark == Mark::Typed);
            if (span.mark == Mark::Plain) {
                text += escaped;
            } else {
                ((text += span.mark == Mark::Typed ? "\\fB" : "\\fI") += escaped) += "\\fR";
            }
        }
        // A line that starts with a control character would be a request.
        if (text.starts_with(".") || text.starts_with("'")) text.insert(0, "\\&");
        (roff += text) += '\n';
    }
    return roff;
}

// Words in two fonts by turns, each true for a typed name: .BR or .BI, or .B
// for a word alone.
using Words = std::vector<std::pair<std::string_view, bool>>;

std::string Alternating(std::string_view macro, const Words& words) {
    std::string line(words.size() == 1 ? macro.substr(0, 2) : macro);
    for (const auto& [word, typed] : words) {
        const bool quoted = word.empty() || word.find(' ') != std::string_view::npos;
        line += quoted ? " \"" : " ";
        line += Roff(word, typed);
        if (quoted) line += '"';
    }
    return line + "\n";
}

std::string OptionTag(const KnownOption& option) {
    if (!option.shortName.empty())
        return Alternating(".BR", {{option.shortName, true}, {", ", false}, {option.name, true}});
    if (option.argument.empty()) return Alternating(".B", {{option.name, true}});
    // "FILE..." is FILE in italics and the dots after it.
    constexpr std::string_view kAnyNumber = "...";
    const std::string_view argument = option.argument;
    const bool many = argument.ends_with(kAnyNumber);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on adding to a literal here.
    std::string given(1, ' ');
    given += many ? argument.substr(0, argument.size() - kAnyNumber.size()) : argument;
    Words words{{option.name, true}, {given, false}};
    if (many) words.emplace_back(kAnyNumber, false);
    return Alternating(".BI", words);
}

std::string ManualOptions() {
    std::string roff;
    for (const KnownOption& option : KnownOptions()) {
        roff += ".TP\n" + OptionTag(option) + RoffParagraph(ManualParagraph(option.manual, option.help));
    }
    return roff;
}

// Each key of a list such as "K, M" in bold, the commas between in roman.
void AddKeyList(Words& words, std::string_view keys) {
    for (const std::string_view key : Split(keys, ", ")) {
        if (!words.empty() && words.back().second) words.emplace_back(", ", false);
        words.emplace_back(key, true);
    }
}

std::string KeyTag(const KeyHelp& key) {
    Words words;
    AddKeyList(words, key.keys);
    if (!key.alternates.empty()) {
        words.emplace_back(" (or ", false);
        AddKeyList(words, key.alternates);
        words.emplace_back(")", false);
    }
    return Alternating(".BR", words);
}

std::string ManualKeys(std::span<const KeyHelp> keys) {
    std::string roff;
    for (const KeyHelp& key : keys) {
        std::string paragraph = ManualParagraph(key.manual, key.help);
        if (!key.gamepad.empty()) ((paragraph += "\nGamepad: ") += key.gamepad) += '.';
        roff += ".TP\n" + KeyTag(key) + RoffParagraph(paragraph);
    }
    return roff;
}

// "Walk left, Walk right, ... or Blast." in bold, the commas between in roman.
std::string ManualGameKeyActions() {
    Words words;
    const std::span<const GameKeyAction> actions = GameKeyActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0) words.emplace_back(i + 1 == actions.size() ? " or " : ", ", false);
        words.emplace_back(actions[i].action, true);
    }
    words.emplace_back(".", false);
    return Alternating(".BR", words);
}

const Part kManualParts[] = {
    {"options", ManualOptions},
    {"game key actions", ManualGameKeyActions},
    {"game keys", [] { return ManualKeys(GameKeys()); }},
    {"window keys", [] { return ".PP\n" + RoffParagraph(kWindowKeysIntro) + ManualKeys(WindowKeys()); }},
    {"watch keys", [] { return ".PP\n" + RoffParagraph(kWatchKeysIntro) + ManualKeys(WatchKeys()); }},
};

// --- The README, in Markdown ------------------------------------------------

// A table cell: the markup is Markdown's own, but for the bar that ends a cell.
std::string Cell(std::string_view text) {
    std::string cell;
    for (const char c : text) {
        if (c == '|') cell += '\\';
        cell += c;
    }
    return cell;
}

std::string Typed(std::string_view keys) {
    std::string text;
    for (const std::string_view key : Split(keys, ", ")) {
        if (!text.empty()) text += ", ";
        ((text += '`') += key) += '`';
    }
    return text;
}

std::string ReadmeGameKeys() {
    std::string table = "| Key | Gamepad | What it does |\n|---|---|---|\n";
    for (const KeyHelp& key : GameKeys()) {
        std::string keys(key.keys);
        if (!key.alternates.empty()) ((keys += " (or ") += Typed(key.alternates)) += ')';
        table += "| " + Cell(keys) + " | " + Cell(key.gamepad) + " | " + Cell(key.help) + " |\n";
    }
    return table;
}

std::string ReadmeKeys(std::string_view intro, std::span<const KeyHelp> keys) {
    std::string text = std::string(intro) + "\n\n| Key | What it does |\n|---|---|\n";
    for (const KeyHelp& key : keys) text += "| " + Cell(key.keys) + " | " + Cell(key.help) + " |\n";
    return text;
}

const Part kReadmeParts[] = {
    {"game keys", ReadmeGameKeys},
    {"window keys", [] { return ReadmeKeys(kWindowKeysIntro, WindowKeys()); }},
    {"watch keys", [] { return ReadmeKeys(kWatchKeysIntro, WatchKeys()); }},
};

// --- Pages made from templates ----------------------------------------------

const Part* PartNamed(std::span<const Part> parts, std::string_view name) {
    for (const Part& part : parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

// The manual: each marker line is replaced by its part, and each part is made once.
Result<std::string> Manual(const std::string& page) {
    std::string manual;
    std::vector<std::string_view> made;
    for (const std::string& line : Lines(page)) {
        if (!line.starts_with(kManualMarker)) {
            (manual += line) += '\n';
            continue;
        }
        const std::string_view name = std::string_view(line).substr(kManualMarker.size());
        const Part* part = PartNamed(kManualParts, name);
        if (!part) return Failure{"no part of the manual is named \"" + std::string(name) + "\""};
        manual += part->make();
        made.push_back(part->name);
    }
    for (const Part& part : kManualParts) {
        if (std::count(made.begin(), made.end(), part.name) != 1) {
            return Failure{"the manual's template needs one line " + std::string(kManualMarker) +
                           std::string(part.name)};
        }
    }
    return manual;
}

// The README with each part between its marker and the end marker as made.
Result<std::string> Readme(const std::string& page) {
    std::string readme;
    std::vector<std::string_view> made;
    bool inPart = false;
    for (const std::string& line : Lines(page)) {
        if (inPart) {
            if (line != kReadmeEnd) continue;
            inPart = false;
        } else if (line.starts_with(kReadmeMarker) && line.ends_with(kReadmeMarkerEnd) && line != kReadmeEnd) {
            const std::string_view name = std::string_view(line).substr(
                kReadmeMarker.size(), line.size() - kReadmeMarker.size() - kReadmeMarkerEnd.size());
            const Part* part = PartNamed(kReadmeParts, name);
            if (!part) return Failure{"no part of the README is named \"" + std::string(name) + "\""};
            // Blank lines around, so that Markdown reads the comments apart from the table.
            ((readme += line) += "\n\n" + part->make()) += '\n';
            made.push_back(part->name);
            inPart = true;
            continue;
        }
        (readme += line) += '\n';
    }
    if (inPart) return Failure{"a part of the README has no line " + std::string(kReadmeEnd)};
    for (const Part& part : kReadmeParts) {
        if (std::count(made.begin(), made.end(), part.name) != 1) {
            return Failure{"the README needs one part " + std::string(kReadmeMarker) + std::string(part.name) +
                           std::string(kReadmeMarkerEnd)};
        }
    }
    return readme;
}

Result<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{"cannot read " + path};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Status WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return Failure{"cannot write " + path};
    return Ok();
}

// The first line where the page as it is and as made differ, or nothing.
std::string FirstDifference(const std::string& path, const std::string& is, const std::string& made) {
    const std::vector<std::string> isLines = Lines(is);
    const std::vector<std::string> madeLines = Lines(made);
    for (std::size_t i = 0; i < std::max(isLines.size(), madeLines.size()); ++i) {
        const std::string was = i < isLines.size() ? isLines[i] : "(nothing)";
        const std::string should = i < madeLines.size() ? madeLines[i] : "(nothing)";
        if (was != should) {
            std::string said = path;
            ((((said += ':') += std::to_string(i + 1)) += ": reads\n  ") += was) +=
                "\nbut the description makes it\n  ";
            return (said += should) += "\n(cmake --build BUILD --target zoklad_readme rewrites it)";
        }
    }
    return {};
}

Status Run(const std::vector<std::string>& args) {
    if (Status checked = CheckDescription(); !checked) return checked;
    if (args.size() == 3 && args[0] == "manual") {
        const Result<std::string> page = ReadFile(args[1]);
        if (!page) return Failure{page.error()};
        const Result<std::string> manual = Manual(*page);
        if (!manual) return Failure{args[1] + ": " + manual.error()};
        return WriteFile(args[2], *manual);
    }
    if (args.size() == 2 && (args[0] == "readme" || args[0] == "check-readme")) {
        const Result<std::string> page = ReadFile(args[1]);
        if (!page) return Failure{page.error()};
        const Result<std::string> readme = Readme(*page);
        if (!readme) return Failure{args[1] + ": " + readme.error()};
        if (*readme == *page) return Ok();
        if (args[0] == "check-readme") return Failure{FirstDifference(args[1], *page, *readme)};
        return WriteFile(args[1], *readme);
    }
    return Failure{"usage: zoklad_help_pages manual TEMPLATE OUT | readme README | check-readme README"};
}

}  // namespace

int main(int argc, char** argv) {
    const Status done = Run(std::vector<std::string>(argv + 1, argv + argc));
    if (done) return 0;
    std::fprintf(stderr, "zoklad_help_pages: %s\n", done.error().c_str());
    return 1;
}
