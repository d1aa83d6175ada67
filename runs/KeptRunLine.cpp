/*
 * Writes the summary line of a kept run and reads it back from the run's second line, taking off
 * prefix, count and separator in the order they were written.
 */
#include "runs/KeptRunLine.h"

#include <charconv>

namespace {

constexpr std::string_view kStart = "# kept: ";
constexpr std::string_view kKeys = " keys, ";

}  // namespace

std::string KeptRunLine(const KeptRunSummary& summary) {
    return std::string(kStart) + std::to_string(summary.keys) + std::string(kKeys) + summary.outcome + "\n";
}

std::optional<KeptRunSummary> ReadKeptRunLine(std::string_view run) {
    const std::size_t first = run.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view line = run.substr(first + 1);
    // Without a further newline, find gives npos and the line runs to the end of the text.
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kStart)) return std::nullopt;
    line.remove_prefix(kStart.size());
    KeptRunSummary summary;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), summary.keys);
    const std::string_view rest = line.substr(static_cast<std::size_t>(end - line.data()));
    // When no number is found, `end` is still the start of the digits, so `rest` above is a valid
    // view even then.
    if (error != std::errc() || !rest.starts_with(kKeys)) return std::nullopt;
    summary.outcome = rest.substr(kKeys.size());
    return summary;
}
