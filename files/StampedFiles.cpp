#include "files/StampedFiles.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/Outputs.h"
#include "files/UniqueFd.h"

namespace {

// Far more than a player can make in one second.
constexpr int kMostAttempts = 1000;

}  // namespace

std::string StampedFileName(const std::tm& time, int attempt, std::string_view extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zoklad-%Y%m%d-%H%M%S", &time);
    std::string name = stamp;
    if (attempt > 1) (name += '-') += std::to_string(attempt);
    return name + "." + std::string(extension);
}

Result<std::string> SaveStamped(const std::string& folder, std::string_view extension, const std::string& contents,
                                const std::string& what) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Failure{"cannot make " + folder + ": " + error.message()};

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        std::string path = folder + "/" + StampedFileName(local, attempt, extension);
        // Claimed by creating it, so two files in one second never share a name;
        // closed before it is written, which replaces it as any output.
        if (!UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))) {
            if (errno == EEXIST) continue;
            return Failure{"cannot write " + path + ": " + std::strerror(errno)};
        }
        if (const Status written = WriteOutput({what, path}, contents); !written) {
            std::remove(path.c_str());
            return Failure{written.error()};
        }
        return path;
    }
    return Failure{"every name for this second in " + folder + " is taken"};
}
