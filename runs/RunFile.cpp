#include "runs/RunFile.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"

namespace {

constexpr int kFormatVersion = 1;
constexpr std::string_view kHeader = "# zoklad run ";
constexpr std::string_view kCheckWord = "check";

std::string CheckLine(const GameCheck& check) {
    std::string line = "# " + std::string(kCheckWord) + " " + HashText(check.hash);
    for (const auto& [name, value] : check.fields) line += " " + name + "=" + ShortestFloat(value);
    return line + "\n";
}

bool IsNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The next word of `text` (split at spaces), taken off its front.
std::string_view NextWord(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    const std::size_t end = text.find(' ', start);
    const std::string_view word = text.substr(start, end - start);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    return word;
}

// "name=value", the value a finite decimal number.
std::optional<std::pair<std::string, float>> ParseField(std::string_view word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    const std::string_view name = word.substr(0, equals);
    for (const char c : name) {
        if (!IsNameCharacter(c)) return std::nullopt;
    }
    const std::string number(word.substr(equals + 1));
    // Digits, a sign, a point and an exponent only: strtof would also take hex, "inf" and "nan".
    if (number.empty() || number.find_first_not_of("0123456789+-.e") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
    return std::pair{std::string(name), value};
}

}  // namespace

CommentReader RunReader::Comments() {
    return [this](const ScriptComment& comment) { return Comment(comment); };
}

Status RunReader::Comment(const ScriptComment& comment) {
    const bool header = comment.line == 1 && comment.text.starts_with(kHeader);
    std::string_view rest = comment.text.substr(1);
    if (!header && (!isRun_ || NextWord(rest) != kCheckWord)) return Ok();
    if (!comment.whole) {
        return Failure{"the line is longer than " + std::to_string(KeyScriptStream::kLongestComment) +
                       " bytes, more than a run's line takes"};
    }
    if (header) return Header(comment);
    const std::string_view hash = NextWord(rest);
    const std::optional<std::uint64_t> parsed = ParseHashText(hash);
    if (!parsed) return Failure{"a check is 16 hex digits (0-9, a-f), not " + Quoted(hash)};
    StateFields variables;
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        auto field = ParseField(word);
        if (!field) return Failure{"a check's value is name=number, not " + Quoted(word)};
        variables.push_back(std::move(*field));
    }
    if (!checks_.empty() && checks_.back().keysBefore == comment.keysBefore) {
        return Failure{"a second check after the same key"};
    }
    return checks_.Add({comment.keysBefore, *parsed, comment.line, comment.lastKeyLine}, variables);
}

Status RunReader::Header(const ScriptComment& comment) {
    std::string_view rest = comment.text.substr(kHeader.size());
    const std::string_view word = NextWord(rest);
    const std::string version(word.substr(0, word.find(',')));
    char* end = nullptr;
    const long number = std::strtol(version.c_str(), &end, 10);
    if (version.empty() || *end != '\0' || number < 1) {
        return Failure{"the run's format is a whole number, not " + Quoted(word)};
    }
    if (number > kFormatVersion) {
        return Failure{"run format " + std::to_string(number) + " is newer than this game reads (" +
                       std::to_string(kFormatVersion) + ")"};
    }
    isRun_ = true;
    return Ok();
}

std::string FormatRun(const std::vector<Key>& keys, const RunChecks& checks) {
    std::string text = std::string(kHeader) + std::to_string(kFormatVersion) + ", Zok Lad " ZOKLAD_VERSION "\n";
    const auto keysFrom = [&keys](std::size_t first, std::size_t end) {
        return FormatKeyScript(std::vector<Key>(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                                keys.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    std::size_t written = 0;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        text += keysFrom(written, checks[i].keysBefore) + CheckLine(checks.Check(i));
        written = checks[i].keysBefore;
    }
    return text + keysFrom(written, keys.size());
}

std::string WithHeaderLines(const std::string& run, const std::string& lines) {
    const std::size_t firstLineEnd = run.find('\n');
    if (lines.empty() || firstLineEnd == std::string::npos) return lines + run;
    return run.substr(0, firstLineEnd + 1) + lines + run.substr(firstLineEnd + 1);
}

Result<RunScript> ParseRun(std::string_view text, std::string_view source) {
    RunReader reader;
    Result<std::vector<Key>> keys = ParseKeyScript(text, source, reader.Comments());
    if (!keys) return Failure{keys.error()};
    return RunScript{std::move(*keys), reader.TakeChecks()};
}
