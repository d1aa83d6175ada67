#include "runs/Speed.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "messages/Messages.h"

namespace {

constexpr double kSlowest = 0.01;
constexpr double kFastest = 100;

// How many digits start `text` at `at`, which it moves past them.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - first;
}

// Digits with at most one point and at least one digit, then an optional
// exponent: the form strtod reads in the "C" locale, with the forms it also
// takes (hexadecimal, infinity, blanks, a plus sign) left out.
bool IsDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') ++at;
    std::size_t digits = SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') digits += SkipDigits(text, ++at);
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (SkipDigits(text, at) == 0) return false;
    }
    return at == text.size();
}

}  // namespace

Result<double> ParseSpeed(std::string_view text) {
    if (IsDecimal(text)) {
        // Not from_chars: the browser build's library has none for doubles.
        const std::string digits(text);
        const double speed = std::strtod(digits.c_str(), nullptr);
        if (speed >= kSlowest && speed <= kFastest) return speed;
    }
    return Failure{"needs a number from 0.01 to 100 (such as 2 or 0.5), not " + Quoted(text)};
}

double ClampedSpeed(double asked) { return std::clamp(asked, kSlowest, kFastest); }
