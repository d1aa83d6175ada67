#include "runs/GameCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Header-only, so that the browser's build hashes with the very same code.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr int kHexDigits = 16;
constexpr std::string_view kDigits = "0123456789abcdef";

void HashBytes(XXH3_state_t& state, const void* bytes, std::size_t size) { XXH3_64bits_update(&state, bytes, size); }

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

GameCheck CheckOf(const StateFields& fields, const Screen& screen) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    // Each variable's four bytes, little-endian whatever the machine.
    for (const auto& [name, value] : fields) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const unsigned char bytes[] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                       static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        HashBytes(state, bytes, sizeof bytes);
    }
    HashBytes(state, screen.Pixels().data(), screen.Pixels().size());
    for (const std::string& printed : screen.TextRows()) {
        std::string row = printed;
        row.resize(Screen::kTextColumns, ' ');
        HashBytes(state, row.data(), row.size());
    }
    const unsigned char text[] = {static_cast<unsigned char>(screen.TextColour()),
                                  static_cast<unsigned char>(screen.CursorRow()),
                                  static_cast<unsigned char>(screen.CursorColumn())};
    HashBytes(state, text, sizeof text);
    return {XXH3_64bits_digest(&state), fields};
}

std::string HashText(std::uint64_t hash) {
    std::string text(kHexDigits, '0');
    for (int i = kHexDigits - 1; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return text;
}

std::optional<std::uint64_t> ParseHashText(std::string_view text) {
    if (text.size() != kHexDigits) return std::nullopt;
    std::uint64_t hash = 0;
    for (const char c : text) {
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        hash = hash << 4 | digit;
    }
    return hash;
}

std::optional<std::string> CheckDifference(const GameCheck& recorded, const GameCheck& now) {
    std::string differences;
    for (const auto& [name, value] : recorded.fields) {
        const auto found = std::find_if(now.fields.begin(), now.fields.end(),
                                        [&name = name](const auto& field) { return field.first == name; });
        if (found != now.fields.end() && found->second == value) continue;
        if (!differences.empty()) differences += ", ";
        if (found == now.fields.end()) {
            differences += "the game has no variable \"" + name + "\"";
        } else {
            differences += name + " " + ShortestFloat(value) + " \u2260 " + ShortestFloat(found->second);
        }
    }
    if (!differences.empty()) return differences;
    if (recorded.hash == now.hash) return std::nullopt;
    return "the screen differs (check " + HashText(recorded.hash) + " \u2260 " + HashText(now.hash) + ")";
}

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
        row.erase(row.find_last_not_of(' ') + 1);
        json += (first ? "" : ", ") + JsonString(row);
        first = false;
    }
    return json + "]}\n";
}
