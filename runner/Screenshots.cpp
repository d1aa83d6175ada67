#include "runner/Screenshots.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "runner/Outputs.h"
#include "runner/ScreenPng.h"
#include "runner/UniqueFd.h"
#include "runner/UserFolders.h"

namespace {

// Far more than a player can take in one second.
constexpr int kMostAttempts = 1000;

}  // namespace

std::string ScreenshotFileName(const std::tm& time, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zoklad-%Y%m%d-%H%M%S", &time);
    std::string name = stamp;
    if (attempt > 1) (name += '-') += std::to_string(attempt);
    return name + ".png";
}

std::string SaveScreenshot(const Screen& screen) {
    const std::string data = DataFolder();
    if (data.empty()) throw std::runtime_error("no folder to keep screenshots in (HOME is not set)");
    const std::string folder = data + "/screenshots";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + folder + ": " + error.message());

    const std::string png = ScreenPng(screen);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        std::string path = folder + "/" + ScreenshotFileName(local, attempt);
        // Claimed by creating it, so two pictures in one second never share a name;
        // closed before it is written, which replaces it as any output.
        if (!UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))) {
            if (errno == EEXIST) continue;
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        if (const Status written = WriteOutput({"Print Screen", path}, png); !written) {
            std::remove(path.c_str());
            throw std::runtime_error(written.error());
        }
        return path;
    }
    throw std::runtime_error("every screenshot name for this second in " + folder + " is taken");
}
