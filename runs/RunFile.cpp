#include "runs/RunFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "messages/GameTime.h"
#include "messages/Messages.h"
#include "runs/KeyScript.h"

namespace {

// Format 2 gives each check's progress; a run of format 1 is read as it was.
constexpr int kFormatVersion = 2;
constexpr std::string_view kHeader = "# zoklad run ";
constexpr std::string_view kCheckWord = "check";
// The progress, after the variables.
constexpr std::string_view kKeysField = "keys=";
constexpr std::string_view kTimeField = "time=";

// The order is hash, variables, progress, as RunReader::Comment takes them apart: the hash follows
// the check word, and the progress is the last two words.
std::string CheckLine(const GameCheck& check) {
    std::string line = "# " + std::string(kCheckWord) + " " + HashText(check.hash);
    for (const auto& [name, value] : check.fields) line += " " + name + "=" + ShortestFloat(value);
    if (check.progress) {
        ((line += ' ') += kKeysField) += std::to_string(check.progress->keys);
        ((line += ' ') += kTimeField) += GameTimeText(check.progress->delayTotal, TimeDigits::Exact);
    }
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
    // With no space left `end` is npos, and substr cuts the too-large length to what remains. From
    // "check ab x=1" the word is "check" and `text` becomes " ab x=1".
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
    // strtof needs text that ends in a null, which a view does not promise.
    const std::string number(word.substr(equals + 1));
    // Digits, a sign, a point and an exponent only: strtof would also take hex, "inf" and "nan".
    if (number.empty() || number.find_first_not_of("0123456789+-.e") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(number.c_str(), &end);
    // The right characters alone do not make a number: "1-2" stops at the minus sign, and "1e99"
    // overflows to infinity; both are refused.
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
    return std::pair{std::string(name), value};
}

// A count of keys in decimal digits alone.
std::optional<std::size_t> ParseCount(std::string_view text) {
    std::size_t count = 0;
    // For an unsigned type from_chars takes no sign or leading blank, and it fails on empty text
    // and on a count too large. "12x" converts but stops before its end, so it is refused below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return count;
}

// The check's progress from its last words, "keys=N time=T", taken off `words`;
// none where it gives none.
Result<std::optional<GameProgress>> ParseProgress(std::vector<std::string_view>& words) {
    const auto given = [&words](std::string_view field) {
        return std::any_of(words.begin(), words.end(), [field](std::string_view w) { return w.starts_with(field); });
    };
    if (!given(kKeysField) && !given(kTimeField)) return std::optional<GameProgress>();
    if (words.size() < 2 || !words[words.size() - 2].starts_with(kKeysField) || !words.back().starts_with(kTimeField)) {
        return Failure{"a check gives keys= and then time=, after its variables"};
    }
    const std::string_view keys = words[words.size() - 2].substr(kKeysField.size());
    const std::string_view time = words.back().substr(kTimeField.size());
    words.resize(words.size() - 2);
    // `given` looks at `words` itself, so with the last two gone it finds a repeated field:
    // "keys=3 keys=4 time=0:01" leaves "keys=3".
    if (given(kKeysField) || given(kTimeField)) return Failure{"a check gives keys= and time= once each"};
    const std::optional<std::size_t> count = ParseCount(keys);
    if (!count) return Failure{"a check's keys= is a count of keys, not " + Quoted(keys)};
    const std::optional<std::uint64_t> delayTotal = ParseGameTime(time);
    if (!delayTotal) return Failure{"a check's time= is a time such as 0:41.37, not " + Quoted(time)};
    return std::optional<GameProgress>(GameProgress{*count, *delayTotal});
}

}  // namespace

// The returned reader holds this object's address, so the RunReader must outlive it and stay in
// place.
CommentReader RunReader::Comments() {
    return [this](const ScriptComment& comment) { return Comment(comment); };
}

Status RunReader::Comment(const ScriptComment& comment) {
    const bool header = comment.line == 1 && comment.text.starts_with(kHeader);
    std::string_view rest = comment.text.substr(1);
    // The order of these tests matters: NextWord runs only in a run and not for its header, and it
    // takes the check word off `rest`, leaving the hash in front.
    if (!header && (!isRun_ || NextWord(rest) != kCheckWord)) return Ok();
    // Tested only now, so that an ordinary comment may be of any length.
    if (!comment.whole) {
        return Failure{"the line is longer than " + std::to_string(KeyScriptStream::kLongestComment) +
                       " bytes, more than a run's line takes"};
    }
    if (header) return Header(comment);
    const std::string_view hash = NextWord(rest);
    const std::optional<std::uint64_t> parsed = ParseHashText(hash);
    if (!parsed) return Failure{"a check is 16 hex digits (0-9, a-f), not " + Quoted(hash)};
    // The words are views of the comment, which is at most kLongestComment bytes.
    std::vector<std::string_view> words;
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) words.push_back(word);
    // The progress has to come off first: ParseField would take keys=7 as a variable named keys.
    Result<std::optional<GameProgress>> progress = ParseProgress(words);
    if (!progress) return Failure{progress.error()};
    StateFields variables;
    for (const std::string_view word : words) {
        auto field = ParseField(word);
        if (!field) return Failure{"a check's value is name=number, not " + Quoted(word)};
        variables.push_back(std::move(*field));
    }
    if (!checks_.empty() && checks_.back().keysBefore == comment.keysBefore) {
        // The game takes at most one check after any one key: a key between
        // the two is missing, as a check taken after other keys tells.
        if (*progress && (*progress)->keys != comment.keysBefore) {
            // After 6 keys, a second check that says keys=7 gets this message; one that says
            // keys=6, or gives no progress, gets the one below.
            return Failure{KeyCountDifference((*progress)->keys, comment.keysBefore)};
        }
        return Failure{"a second check after the same key"};
    }
    return checks_.Add({comment.keysBefore, *parsed, comment.line, comment.lastKeyLine}, variables, *progress);
}

Status RunReader::Header(const ScriptComment& comment) {
    std::string_view rest = comment.text.substr(kHeader.size());
    const std::string_view word = NextWord(rest);
    // Words end at a space, so "2, Zok Lad" gives "2," and the comma is cut off here; without a
    // comma the word stays whole.
    const std::string version(word.substr(0, word.find(',')));
    char* end = nullptr;
    const long number = std::strtol(version.c_str(), &end, 10);
    if (version.empty() || *end != '\0' || number < 1) {
        return Failure{"the run's format is a whole number, not " + Quoted(word)};
    }
    // A number too large for a long comes back from strtol as the largest long, and so is refused
    // here as a newer format.
    if (number > kFormatVersion) {
        return Failure{"run format " + std::to_string(number) + " is newer than this game reads (" +
                       std::to_string(kFormatVersion) + ")"};
    }
    isRun_ = true;
    return Ok();
}

std::string FormatRun(const std::vector<Key>& keys, const RunChecks& checks) {
    std::string text = std::string(kHeader) + std::to_string(kFormatVersion) + ", Zok Lad " ZOKLAD_VERSION "\n";
    // The checks must stand in order of keysBefore, none past keys.size(), or these iterators
    // leave the vector.
    const auto keysFrom = [&keys](std::size_t first, std::size_t end) {
        return FormatKeyScript(std::vector<Key>(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                                keys.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    std::size_t written = 0;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        // With 5 keys and checks after 2 and 5, this writes keys 0 and 1, a check, keys 2 to 4 and
        // a check; the rest after the loop is then empty.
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
