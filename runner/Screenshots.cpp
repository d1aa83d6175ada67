/*
 * Encodes the screen as a PNG, puts the run's text into it and, for the screenshot key, saves the
 * picture in a folder under the user's data folder.
 */
#include "runner/Screenshots.h"

#include "files/HeldFolders.h"
#include "files/StampedFiles.h"
#include "files/UserFolders.h"
#include "formats/ScreenPng.h"
#include "formats/ZlibStreams.h"
#include "runs/PngRun.h"

Result<std::string> ScreenshotPng(const Screen& screen, std::string_view run) {
    Result<std::string> png = ScreenPng(screen, ZlibDeflate);
    if (!png) return png;
    return WithRun(*png, run, ZlibDeflate);
}

Result<std::string> SaveScreenshot(const Screen& screen, std::string_view run) {
    const std::string data = DataFolder();
    if (data.empty()) return Failure{"no folder to keep screenshots in (HOME is not set)"};
    // Made before the folder is opened, so a picture that fails to encode returns before any file
    // work.
    Result<std::string> png = ScreenshotPng(screen, run);
    if (!png) return png;
    const std::string folder = data + "/screenshots";
    const Result<UniqueFd> held = HoldKeptFolder(folder);
    if (!held) return Failure{held.error()};
    return SaveStamped(held->get(), folder, "png", *png, "Print Screen");
}
