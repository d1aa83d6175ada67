#pragma once
// Lines of the small text files a player may edit by hand: the settings and the
// page's key map.
#include <string_view>

// Without the blanks, tabs and carriage returns at either end.
inline std::string_view TrimmedLine(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// Of a trimmed line: nothing, or a comment (# or ;).
inline bool IsBlankOrComment(std::string_view line) { return line.empty() || line[0] == '#' || line[0] == ';'; }

// Calls each(line) for every line, without its newline; a text that ends in a
// newline has no empty line after it.
template <class Each>
void ForEachLine(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        each(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    }
}
