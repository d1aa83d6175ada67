#pragma once
// The little markup of the options' and the keys' descriptions
// (runner/Options.cpp, window/Controls.cpp), which --help shows as plain text,
// the manual in its fonts and the README as Markdown: `name` is typed as it
// stands (an option, a key, a file, a word of a file's format), and *word*
// stands for what the player gives (N, FILE). Marks do not nest, and within
// `name` a * is itself; a name with a word in it is three spans, as in
// `# assisted: `*N*` moves taken back`.
#include <string>
#include <string_view>
#include <vector>

#include "messages/Result.h"

enum class Mark { Plain, Typed, Given };

struct MarkedSpan {
    Mark mark;
    std::string_view text;
};

// The text in spans of one mark each; a mark left open is a Failure.
Result<std::vector<MarkedSpan>> MarkedSpans(std::string_view text);

// The text as --help shows it: without its marks.
std::string PlainText(std::string_view text);

// An option's or a key's paragraph in the manual: its own, or else its line of
// help as a sentence.
std::string ManualParagraph(std::string_view manual, std::string_view help);
