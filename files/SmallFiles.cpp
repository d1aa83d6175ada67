/*
 * Reads a whole file of at most 64 KiB into memory and words a failure as the tail of a sentence.
 * LoadSmallFile checks the path, opens it without waiting, checks the open descriptor again and
 * hands it to ReadSmallFile. That one counts the bytes itself, so the size from stat serves only
 * to refuse early.
 */
#include "files/SmallFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "files/UniqueFd.h"
#include "messages/Messages.h"

namespace {

Failure TooLarge() { return Failure{"is larger than " + std::to_string(kSmallFileBytes >> 10) + " KiB"}; }

Failure CannotRead(int error) { return Failure{"cannot be read (" + Reason(error) + ")"}; }

}  // namespace

Result<std::string> ReadSmallFile(int fd) {
    // One byte more than the bound tells a file that grew since it was looked at.
    std::string text(kSmallFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        // A read may give less than asked, so only 0 means the end of the file.
        const ssize_t part = read(fd, text.data() + got, text.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return CannotRead(errno);
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    if (got > kSmallFileBytes) return TooLarge();
    text.resize(got);
    return text;
}

Result<std::optional<std::string>> LoadSmallFile(const std::string& path) {
    const auto notRegular = [](mode_t mode) {
        return Failure{S_ISDIR(mode) ? "is a directory" : "is not a regular file"};
    };
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // A dangling link or a missing folder on the way gives ENOENT too, and so counts as no
        // file.
        if (errno != ENOENT) return CannotRead(errno);
        return std::optional<std::string>();
    }
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    if (static_cast<std::uintmax_t>(info.st_size) > kSmallFileBytes) return TooLarge();
    // Should it have been swapped for a pipe since, the open does not wait for a writer.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return CannotRead(errno);
    // The path may lead to another file by now, so the type is checked again on the descriptor
    // that is read.
    if (fstat(file.get(), &info) != 0) return CannotRead(errno);
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    Result<std::string> text = ReadSmallFile(file.get());
    if (!text) return Failure{text.error()};
    return std::optional<std::string>(std::move(*text));
}
