/*
 * Builds the object by appending text to one string, with no JSON library, so the helpers carry
 * the rules of validity: strings go through JsonString and floats through JsonFloat. JsonTime
 * writes its two members for the run and for each split alike, without a comma on either side,
 * which its callers supply.
 */
#include "runs/StateJson.h"

#include <cmath>
#include <cstdio>

#include "messages/GameTime.h"

namespace {

std::string JsonString(std::string_view s) {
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

std::string JsonTime(std::uint64_t delayTotal) {
    return "\"time\": " + JsonString(GameTimeText(delayTotal)) + ", \"delayTotal\": " + std::to_string(delayTotal);
}

}  // namespace

std::string StateJson(const RunSummary& summary, const Screen& screen) {
    std::string json = "{";
    for (const auto& [name, value] : summary.fields) json += JsonString(name) + ": " + JsonFloat(value) + ", ";
    // Each field above ends in a comma, so this member follows without one, even when there are no
    // fields.
    json += "\"ended\": " + std::string(summary.ended ? "true" : "false");
    json += ", " + JsonTime(summary.delayTotal);
    json += ", \"check\": " + JsonString(HashText(CheckOf(summary.fields, screen).hash));
    json += ", \"splits\": [";
    bool first = true;
    for (const Split& split : summary.splits) {
        json += std::string(first ? "" : ", ") + "{\"split\": " + JsonString(SplitName(split.kind)) +
                ", \"key\": " + std::to_string(split.key) + ", " + JsonTime(split.delayTotal) + "}";
        first = false;
    }
    json += "], \"text\": [";
    first = true;
    for (std::string row : screen.TextRows()) {
        // On a row of spaces only the search gives npos, and npos + 1 wraps to 0, so the whole row
        // is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        json += (first ? "" : ", ") + JsonString(row);
        first = false;
    }
    return json + "]}\n";
}
