/*
 * Turns a count of microseconds into clock text and reads such text back. The two directions are
 * tied together: the parser gathers a total, formats it again in the Exact form and accepts the
 * text only if both match, so any change to what the formatter writes also changes what the parser
 * takes. Nothing is kept between calls.
 */
#include "messages/GameTime.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::uint64_t kPerSecond = 1'000'000;
constexpr std::uint64_t kPerHundredth = kPerSecond / 100;
constexpr std::uint64_t kSecondsPerMinute = 60;
constexpr std::uint64_t kMinutesPerHour = 60;
constexpr std::size_t kExactDigits = 6;

}  // namespace

std::string GameTimeText(std::uint64_t delayTotal, TimeDigits digits) {
    const std::uint64_t seconds = delayTotal / kPerSecond;
    const std::uint64_t minutes = seconds / kSecondsPerMinute;
    const std::uint64_t hours = minutes / kMinutesPerHour;
    // Room enough for the largest 64-bit count, whose hours run to ten digits.
    char text[48];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes % kMinutesPerHour),
                      static_cast<unsigned long long>(seconds % kSecondsPerMinute));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(minutes),
                      static_cast<unsigned long long>(seconds % kSecondsPerMinute));
    }
    std::string shown = text;
    if (digits == TimeDigits::Hundredths) {
        // Integer division drops the rest: 41,379,999 leaves 379,999, which shows as ".37".
        std::snprintf(text, sizeof text, ".%02llu",
                      static_cast<unsigned long long>(delayTotal % kPerSecond / kPerHundredth));
        return shown + text;
    }
    // The zero padding keeps each digit in its place: a remainder of 1 must become ".000001", not
    // ".1".
    std::snprintf(text, sizeof text, ".%0*llu", static_cast<int>(kExactDigits),
                  static_cast<unsigned long long>(delayTotal % kPerSecond));
    std::string fraction = text;
    // Trimming stops here, so ".370000" shrinks to ".37" and ".000000" to ".00".
    constexpr std::size_t kLeast = 3;  // the point and the hundredths
    while (fraction.size() > kLeast && fraction.back() == '0') fraction.pop_back();
    return shown + fraction;
}

std::optional<std::uint64_t> ParseGameTime(std::string_view text) {
    // Read loosely, then held to the one way it is written, which bounds every
    // part: "0:75.00" and "0:41.370" write back otherwise, and so does a number
    // too large for the count, which wraps (unsigned, so harmlessly).
    std::uint64_t seconds = 0;
    std::string_view rest = text;
    constexpr int kMostParts = 3;  // hours, minutes, seconds
    for (int part = 0; part < kMostParts; ++part) {
        std::uint64_t read = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), read);
        if (error != std::errc()) return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        // Each further part moves the earlier ones up by sixty: "1:02:03" goes 1, 62, 3723.
        seconds = seconds * kSecondsPerMinute + read;
        if (!rest.starts_with(':')) break;
        rest.remove_prefix(1);
    }
    if (!rest.starts_with('.')) return std::nullopt;
    rest.remove_prefix(1);
    if (rest.size() > kExactDigits) return std::nullopt;
    std::uint64_t fraction = 0;
    for (std::size_t i = 0; i < kExactDigits; ++i) {
        // Missing digits count as zeros, so "37" reads as 370,000. A bare "0:41." gets through
        // here too, and fails the comparison below because it writes back as "0:41.00".
        const char digit = i < rest.size() ? rest[i] : '0';
        if (digit < '0' || digit > '9') return std::nullopt;
        fraction = fraction * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    const std::uint64_t total = seconds * kPerSecond + fraction;
    if (GameTimeText(total, TimeDigits::Exact) != text) return std::nullopt;
    return total;
}
