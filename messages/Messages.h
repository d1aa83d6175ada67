#pragma once
// The pieces of the program's messages. What a message shows of the user's own
// input (a value, a path, a key token) has its control characters escaped, so
// that nothing typed reaches the terminal as a command, and a long text is cut
// short.
#include <cstddef>
#include <string>
#include <string_view>

// At most this many bytes of the text are shown, then "...".
constexpr std::size_t kEchoLength = 60;

// `text` with bytes below 32, DEL, C1 controls and bytes that are not UTF-8 as
// \xHH, cut after kEchoLength bytes.
std::string Echo(std::string_view text);

// The same in double quotes.
std::string Quoted(std::string_view text);

// strerror's wording, lower-cased to read as the tail of a sentence.
std::string Reason(int error);

// The one way the program tells the player something: "zoklad: " + `message` on
// standard error, as one line. Messages are written without the program's name.
// Control characters that slipped into a message (a newline, an escape) are
// shown escaped, so it is always one harmless line.
void Report(std::string_view message);

// The line Report writes, newline included, for one that must be made before
// it is written (a signal handler may not build it).
std::string ReportLine(std::string_view message);

// "1,204": a count for people to read.
std::string Counted(std::size_t count);
