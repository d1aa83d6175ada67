#pragma once
// The pieces of the program's messages. Everything the program prints, the
// messages and the paths alike, is escaped the one way Escaped has it, so that
// nothing typed or named reaches the terminal as a command or reorders what it
// shows; what a message echoes of the user's input is also cut short.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// At most this many bytes of the text are shown, then "...".
constexpr std::size_t kEchoLength = 60;

// `text` as a terminal shows it harmlessly: bytes below 32, DEL and bytes that
// are not UTF-8 as \xHH; C1 controls (U+0080 to U+009F), which some terminals
// obey as commands, and the invisible characters that turn text's direction
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as \uHHHH.
// Any other text, a plain path among it, is as it was.
std::string Escaped(std::string_view text);

// `text` Escaped, cut after kEchoLength bytes.
std::string Echo(std::string_view text);

// The same in double quotes.
std::string Quoted(std::string_view text);

// strerror's wording, lower-cased to read as the tail of a sentence.
std::string Reason(int error);

// The one way the program tells the player something: "zoklad: " + `message` on
// standard error, as one line. Messages are written without the program's name.
// The whole message is Escaped, so a newline or an escape that slipped into it
// (with a path, say) leaves it one harmless line.
void Report(std::string_view message);

// The line Report writes, newline included, for one that must be made before
// it is written (a signal handler may not build it).
std::string ReportLine(std::string_view message);

// "1,204": a count for people to read.
std::string Counted(std::size_t count);

// "a, b, c or d", with `last` ("or", "and") before the last of `names`.
std::string Listed(std::span<const std::string_view> names, std::string_view last);
