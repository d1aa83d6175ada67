/*
 * Encodes the picture in memory before SaveStamped claims a name, so a failed encoding leaves no
 * file behind.
 */
#include "runner/Screenshots.h"

#include <stdexcept>

#include "runner/ScreenPng.h"
#include "runner/StampedFiles.h"
#include "runner/UserFolders.h"

std::string SaveScreenshot(const Screen& screen, std::string_view run) {
    const std::string data = DataFolder();
    if (data.empty()) throw std::runtime_error("no folder to keep screenshots in (HOME is not set)");
    return SaveStamped(data + "/screenshots", "png", ScreenPng(screen, run), "Print Screen");
}
