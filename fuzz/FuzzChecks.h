#pragma once
// What the fuzzers share: a finding stops the fuzzer and says what was found,
// and a message meant for the player must be one line that a terminal shows as
// it is.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Ends the run as libFuzzer counts a finding.
[[noreturn]] inline void Finding(std::string_view fuzzer, std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "%.*s: %.*s: %.*s\n", static_cast<int>(fuzzer.size()), fuzzer.data(),
                 static_cast<int>(what.size()), what.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// No control bytes: no newline, no escape sequence.
inline bool Printable(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return false;
    }
    return true;
}

// A refused input's message: one printable line that starts with `start`, such
// as the input's name and line.
inline void CheckMessage(std::string_view fuzzer, std::string_view message, std::string_view start) {
    if (!message.starts_with(start)) Finding(fuzzer, "a message not starting with " + std::string(start), message);
    if (!Printable(message)) Finding(fuzzer, "control byte in the message", message);
}
