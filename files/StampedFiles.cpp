/*
 * Saves contents under names made of a prefix, the local time to the second and an attempt number,
 * and finds or removes such files later. SaveStamped claims a free name by creating it and then
 * writes it as an output. StampedFilesIn reads the names back through MadeAt, which undoes
 * StampedFileName, so the two must change together. The folder is reached through the descriptor
 * `held`, which the caller keeps open.
 */
#include "files/StampedFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <utility>

#include "files/FolderListing.h"
#include "files/Outputs.h"
#include "files/UniqueFd.h"
#include "messages/Messages.h"

namespace {

// Far more than a player can make in one second.
constexpr int kMostAttempts = 1000;

// StampedFileName's format spells the same prefix out again; a change to one alone would make
// MadeAt turn down every new name.
constexpr std::string_view kPrefix = "zoklad-";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The time and number a name that StampedFileName gives says: its stamp
// without the dash, then its attempt.
std::optional<std::pair<std::string, int>> MadeAt(std::string_view name, std::string_view extension) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    std::string suffix = ".";
    suffix += extension;
    // The suffix begins with a dot and the prefix holds none, so the two cannot overlap and the
    // length below cannot wrap round.
    if (!name.starts_with(kPrefix) || !name.ends_with(suffix)) return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix.size());
    if (name.size() < kStampLength) return std::nullopt;
    const std::string_view stamp = name.substr(0, kStampLength);
    // Only the shape is checked, not the calendar: "20241399-000000" passes.
    if (!AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9))) return std::nullopt;
    int attempt = 1;
    const std::string_view rest = name.substr(kStampLength);
    if (!rest.empty()) {
        const std::string_view number = rest.substr(1);
        if (rest[0] != '-' || !AllDigits(number)) return std::nullopt;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), attempt);
        // A number too large for an int fails, and so do 0 and 1, as the first attempt carries no
        // number. "zoklad-20240131-235959-2.png" ends as "20240131235959" and 2.
        if (error != std::errc() || end != number.data() + number.size() || attempt < 2) return std::nullopt;
    }
    std::string digits(stamp.substr(0, 8));
    digits += stamp.substr(9);
    return std::pair{std::move(digits), attempt};
}

}  // namespace

std::string StampedFileName(const std::tm& time, int attempt, std::string_view extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zoklad-%Y%m%d-%H%M%S", &time);
    std::string name = stamp;
    if (attempt > 1) (name += '-') += std::to_string(attempt);
    return name + "." + std::string(extension);
}

Result<std::string> SaveStamped(int held, const std::string& folder, std::string_view extension,
                                const std::string& contents, const std::string& what) {
    // Read once, so that all the attempts share one stamp and differ only in their number.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        const std::string name = StampedFileName(local, attempt, extension);
        NamedFile file{what, folder};
        (file.path += '/') += name;
        // Claimed by creating it, so two files in one second never share a name;
        // closed before it is written, which replaces it as any output.
        if (!UniqueFd(openat(held, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644))) {
            if (errno == EEXIST) continue;
            return CannotWrite(file, Reason(errno));
        }
        Result<OutputFile> output = OutputFile::In(file, held, folder, name);
        std::vector<Output> outputs;
        if (output) outputs.push_back({std::move(*output), contents});
        // A failed write takes the claimed name away again; the empty file would otherwise be
        // listed as a stamped one.
        if (const Status written = output ? WriteOutputs(std::move(outputs)) : Failure{output.error()}; !written) {
            unlinkat(held, name.c_str(), 0);
            return Failure{written.error()};
        }
        return file.path;
    }
    return Failure{"every name for this second in " + folder + " is taken"};
}

std::vector<StampedFile> StampedFilesIn(int held, std::string_view extension) {
    std::vector<StampedFile> files;
    // Opened anew, not duplicated: a duplicate shares its reading position, and a second listing
    // would begin where the first one ended.
    const FolderListing listing(openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.get()) return files;
    while (const dirent* entry = readdir(listing.get())) {
        auto made = MadeAt(entry->d_name, extension);
        struct stat info {};
        // Links are not followed, so a link fails the regular-file test whatever it points to.
        if (!made || fstatat(held, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back({entry->d_name, info.st_mtim, std::move(made->first), made->second});
    }
    return files;
}

void RemoveFilesIn(int held, const std::vector<std::string>& names) {
    for (const std::string& name : names) unlinkat(held, name.c_str(), 0);
}
