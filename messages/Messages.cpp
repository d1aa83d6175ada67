#include "messages/Messages.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscaped(unsigned char byte, std::string& out) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character starting at `at` that a terminal prints as
// it is, or 0. Overlong forms and C1 controls (U+0080 to U+009F, which some
// terminals obey as commands) count as not printable.
std::size_t PrintableCharacter(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (lead == 0xC2 && second < 0xA0) return 0;
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

}  // namespace

std::string Echo(std::string_view text) {
    const bool cut = text.size() > kEchoLength;
    if (cut) text = text.substr(0, kEchoLength);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? PrintableCharacter(text, at) : 0) {
            out += text.substr(at, length);
            at += length;
        } else if (cut && byte >= 0x80 && text.size() - at < 4) {
            break;  // a character cut in two by the shortening
        } else {
            AppendEscaped(byte, out);
            ++at;
        }
    }
    if (cut) out += "...";
    return out;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += Echo(text);
    quoted += '"';
    return quoted;
}

std::string Reason(int error) {
    std::string reason = std::strerror(error);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

std::string ReportLine(std::string_view message) {
    std::string line = "zoklad: ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(byte, line);
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

void Report(std::string_view message) {
    const std::string line = ReportLine(message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string Counted(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}
