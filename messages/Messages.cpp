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

void AppendEscaped(char32_t character, std::string& out) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(character >> shift) & 15];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character starting at `at`, or 0 for a
// byte that starts none (an overlong form, a surrogate, a stray byte, one cut
// short).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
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
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

char32_t CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    char32_t code = character.size() == 2 ? lead & 0x1F : character.size() == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < character.size(); ++i) code = code << 6 | (character[i] & 0x3F);
    return code;
}

// C1 controls, which some terminals obey as commands, and the characters that
// turn the direction of the text after them, which can make a line read as
// other than it is.
bool ShownEscaped(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// `text` Escaped onto `out`; `cut` says that it was shortened, so that a
// character cut in two at its end is left out rather than escaped.
void AppendShown(std::string_view text, bool cut, std::string& out) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? CharacterLength(text, at) : 0) {
            const std::string_view character = text.substr(at, length);
            if (const char32_t code = CodePoint(character); ShownEscaped(code)) {
                AppendEscaped(code, out);
            } else {
                out += character;
            }
            at += length;
        } else if (cut && byte >= 0x80 && text.size() - at < 4) {
            break;
        } else {
            AppendEscaped(byte, out);
            ++at;
        }
    }
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string out;
    AppendShown(text, false, out);
    return out;
}

std::string Echo(std::string_view text) {
    const bool cut = text.size() > kEchoLength;
    std::string out;
    AppendShown(cut ? text.substr(0, kEchoLength) : text, cut, out);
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
    AppendShown(message, false, line);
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

std::string Listed(std::span<const std::string_view> names, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0 && i + 1 == names.size()) {
            ((text += ' ') += last) += ' ';
        } else if (i > 0) {
            text += ", ";
        }
        text += names[i];
    }
    return text;
}
