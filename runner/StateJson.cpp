/*
 * Builds the JSON text by hand in one string: the summary's fields first, then the fixed members,
 * the check's hash and the screen's rows. Names and rows pass through JsonString and field values
 * through JsonFloat, which keeps non-finite ones away from ShortestFloat.
 */
#include "runner/StateJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/GameCheck.h"

namespace {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonFloat(float value) {
    if (!std::isfinite(value)) return "null";  // JSON has no NaN or infinity
    return ShortestFloat(value);
}

}  // namespace

// Tries more digits until the text reads back as the same float; nine are enough for any, so the
// ninth goes untested. 0.1f stops at one digit, "1e-01", and returns the shorter "0.1".
std::string ShortestFloat(float value) {
    constexpr int kMaxDigits = 9;
    const auto value64 = static_cast<double>(value);
    char scientific[32];
    int digits = 1;
    for (; digits < kMaxDigits; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value64);
        if (std::strtof(scientific, nullptr) == value) break;
    }
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value64);
    // Needs a finite value: "inf" and "nan" have no exponent to find.
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent), value64);
    return std::strlen(plain) <= std::strlen(scientific) ? plain : scientific;
}

std::string StateJson(const RunSummary& summary, const Screen& screen) {
    std::string json = "{";
    for (const auto& [name, value] : summary.fields) json += JsonString(name) + ": " + JsonFloat(value) + ", ";
    json += "\"ended\": " + std::string(summary.ended ? "true" : "false");
    json += ", \"delayTotal\": " + std::to_string(summary.delayTotal);
    json += ", \"check\": " + JsonString(HashText(CheckOf(summary.fields, screen).hash));
    json += ", \"text\": [";
    bool first = true;
    for (std::string row : screen.TextRows()) {
        // For a blank row npos + 1 wraps to 0, which empties it.
        row.erase(row.find_last_not_of(' ') + 1);
        json += (first ? "" : ", ") + JsonString(row);
        first = false;
    }
    return json + "]}\n";
}
