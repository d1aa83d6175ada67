/*
 * Cuts marked-up text into spans and builds the plain and manual forms of it. MarkedSpans makes
 * the one pass over the text; PlainText joins its spans and so drops the marks. The spans are
 * views into the caller's text, which must outlive them.
 */
#include "runner/HelpMarkup.h"

namespace {

constexpr char kTyped = '`';
constexpr char kGiven = '*';

Mark MarkOf(char c) {
    if (c == kTyped) return Mark::Typed;
    return c == kGiven ? Mark::Given : Mark::Plain;
}

}  // namespace

Result<std::vector<MarkedSpan>> MarkedSpans(std::string_view text) {
    std::vector<MarkedSpan> spans;
    Mark open = Mark::Plain;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const Mark mark = MarkOf(text[at]);
        // Within an open span only its own mark closes it; the other mark is ordinary text there.
        if (mark == Mark::Plain || (open != Mark::Plain && mark != open)) continue;
        // Two marks side by side leave no empty span behind.
        if (at > start) spans.push_back({open, text.substr(start, at - start)});
        open = open == Mark::Plain ? mark : Mark::Plain;
        start = at + 1;
    }
    if (open != Mark::Plain) return Failure{"a mark is left open in \"" + std::string(text) + "\""};
    if (start < text.size()) spans.push_back({Mark::Plain, text.substr(start)});
    return spans;
}

std::string PlainText(std::string_view text) {
    const Result<std::vector<MarkedSpan>> spans = MarkedSpans(text);
    // The descriptions are the program's own, and the build's manual refuses a
    // mark left open: such a text is shown as it stands.
    if (!spans) return std::string(text);
    std::string plain;
    for (const MarkedSpan& span : *spans) plain += span.text;
    return plain;
}

std::string ManualParagraph(std::string_view manual, std::string_view help) {
    if (!manual.empty()) return std::string(manual);
    std::string sentence(help);
    // Only a small ASCII letter is raised: help that begins with a mark or a digit keeps its first
    // character.
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    return sentence + ".";
}
