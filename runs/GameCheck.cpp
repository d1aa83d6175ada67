/*
 * Reduces the game's variables, pixels and text layer to one 64-bit hash, and puts into words how
 * two such records differ. CheckOf feeds everything through a single streaming hash state, so the
 * order of its updates is part of the result; CheckOfGameNow adds the progress, which stays
 * outside the hash. CheckDifference compares the values that can be named first and falls back on
 * the hash only when those agree. HashText and ParseHashText are each other's inverse.
 */
#include "runs/GameCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages/GameTime.h"
#include "messages/Messages.h"
#include "screen/Platform.h"

// Header-only, so that the browser's build hashes with the very same code.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr int kHexDigits = 16;
constexpr std::string_view kDigits = "0123456789abcdef";

void HashBytes(XXH3_state_t& state, const void* bytes, std::size_t size) { XXH3_64bits_update(&state, bytes, size); }

}  // namespace

GameCheck CheckOf(const StateFields& fields, const Screen& screen) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    // Each variable's four bytes, little-endian whatever the machine.
    for (const auto& [name, value] : fields) {
        std::uint32_t bits = 0;
        // Copies the float's bit pattern, which the shifts below then take apart the same way on
        // either byte order.
        std::memcpy(&bits, &value, sizeof bits);
        const unsigned char bytes[] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                       static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        // Only the value goes in, not the name, so reordering the fields changes the hash.
        HashBytes(state, bytes, sizeof bytes);
    }
    HashBytes(state, screen.Pixels().data(), screen.Pixels().size());
    for (const std::string& printed : screen.TextRows()) {
        std::string row = printed;
        // Each row is brought to the full width, so trailing spaces make no difference and text
        // cannot slide from one row into the next: without this, rows "ab", "c" and rows "a", "bc"
        // would hash alike.
        row.resize(Screen::kTextColumns, ' ');
        HashBytes(state, row.data(), row.size());
    }
    const unsigned char text[] = {static_cast<unsigned char>(screen.TextColour()),
                                  static_cast<unsigned char>(screen.CursorRow()),
                                  static_cast<unsigned char>(screen.CursorColumn())};
    HashBytes(state, text, sizeof text);
    return {XXH3_64bits_digest(&state), fields, std::nullopt};
}

// The screen, the keys read and the delay total are taken at the moment of the call, so `fields`
// must be from that same moment.
GameCheck CheckOfGameNow(const StateFields& fields) {
    GameCheck check = CheckOf(fields, ActiveScreen());
    check.progress = GameProgress{KeysRead().size(), DelayTotal()};
    return check;
}

std::string HashText(std::uint64_t hash) {
    std::string text(kHexDigits, '0');
    // Fills from the right, the lowest four bits first. All sixteen places are written, so a small
    // hash keeps its leading zeros: 0x2f becomes fourteen zeros and then "2f".
    for (int i = kHexDigits - 1; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return text;
}

std::optional<std::uint64_t> ParseHashText(std::string_view text) {
    // Sixteen digits of four bits fill the 64 exactly, so the shifts below never push a digit out.
    if (text.size() != kHexDigits) return std::nullopt;
    std::uint64_t hash = 0;
    for (const char c : text) {
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        hash = hash << 4 | digit;
    }
    return hash;
}

std::string KeyCountDifference(std::size_t expected, std::size_t has) {
    // The counts are unsigned: subtracting the larger from the smaller would wrap to a huge
    // number.
    const std::size_t apart = expected > has ? expected - has : has - expected;
    return "the run has " + (apart == 1 ? std::string("a key") : Counted(apart) + " keys") +
           (expected > has ? " fewer" : " more") + " than its checks expect";
}

std::optional<std::string> CheckDifference(const GameCheck& recorded, const GameCheck& now) {
    // A check without progress is still comparable; its keys and time are then left out.
    const bool progress = recorded.progress && now.progress;
    if (progress && recorded.progress->keys != now.progress->keys) {
        return KeyCountDifference(recorded.progress->keys, now.progress->keys);
    }
    std::string differences;
    for (const auto& [name, value] : recorded.fields) {
        // Matched by name, so the two lists may be in different orders.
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
    if (progress && recorded.progress->delayTotal != now.progress->delayTotal) {
        if (!differences.empty()) differences += ", ";
        differences += "time " + GameTimeText(recorded.progress->delayTotal, TimeDigits::Exact) + " \u2260 " +
                       GameTimeText(now.progress->delayTotal, TimeDigits::Exact);
    }
    if (!differences.empty()) return differences;
    // Reached only when no variable or time was found to differ, which leaves the hash as the last
    // thing to compare.
    if (recorded.hash == now.hash) return std::nullopt;
    return "the screen differs (check " + HashText(recorded.hash) + " \u2260 " + HashText(now.hash) + ")";
}

// Tries one significant digit, then two, until the text reads back as the same float. Nine are
// used without a test, as they always suffice. For 20.5 the third try, "2.05e+01", succeeds.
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
    // The exponent tells how many of the digits fall after the point: 20.5 has 3 digits and
    // exponent 1, so 3 - 1 - 1 = 1 decimal. A negative result, as for 70 (1 - 1 - 1), becomes no
    // decimals.
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    // Room for the longest cases: 39 digits before the point for the largest float, and at most 8
    // + 45 decimals for the smallest.
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent), value64);
    // A tie goes to the plain form: 10000 stays as it is against "1e+04", while 100000 becomes
    // "1e+05".
    return std::strlen(plain) <= std::strlen(scientific) ? plain : scientific;
}
