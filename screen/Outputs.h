#pragma once
// What a run leaves behind: the screen as a PNG, the state as JSON, a key script.
// Each is written to a temporary file beside its target and renamed over it, so a
// failed write leaves nothing half-written. Failures throw std::runtime_error.
#include <cstdint>
#include <string>

#include "Run.h"
#include "Screen.h"

void WriteScreenshot(const std::string& path, const Screen& screen);

struct RunSummary {
    StateFields fields;
    bool ended;
    std::uint64_t delayTotal;
};
std::string StateJson(const RunSummary& summary, const Screen& screen);

void WriteTextFile(const std::string& path, const std::string& text);
