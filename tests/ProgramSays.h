#pragma once
// Waiting for a started program to reach a moment it announces on standard
// error, such as a wait for a FIFO's writer.
#include <chrono>
#include <string>
#include <thread>

#include "tests/TestSupport.h"

// Whether `started` says `text` on standard error within tens of seconds.
inline bool Says(const StartedProgram& started, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started.Errors().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
