#include "files/FileStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/HeldFolders.h"
#include "files/UniqueFd.h"
#include "messages/Messages.h"

namespace {

// A FIFO opened for reading has nothing to read, and reads as ended, until a
// writer comes: waited for, and said after a second, as an output waits for
// its reader. A stop signal ends the wait as it ends the program then.
void AwaitWriter(int fd, const NamedFile& file) {
    constexpr int kSayAfterMs = 1000;
    pollfd ready{fd, POLLIN, 0};
    int waited = 0;
    while ((waited = poll(&ready, 1, kSayAfterMs)) < 0 && errno == EINTR) {
    }
    if (waited != 0) return;
    Report(file.option + ": waiting for a writer of " + Quoted(file.path));
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

Failure CannotRead(const NamedFile& file, int error) {
    return Failure{file.option + ": cannot read " + Quoted(file.path) + ": " + Reason(error)};
}

// Reads the open file `fd`, which `info` describes, to its end.
Result<std::optional<FileIdentity>> ReadToEnd(int fd, const struct stat& info, const NamedFile& file,
                                              const std::function<Status(std::string_view piece)>& each) {
    std::string piece(kFileStreamPiece, '\0');
    for (;;) {
        // A directory opens fine here; the read is what fails, with EISDIR.
        const ssize_t got = read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CannotRead(file, errno);
        if (got == 0) break;
        if (Status taken = each(std::string_view(piece).substr(0, static_cast<std::size_t>(got))); !taken) {
            return Failure{taken.error()};
        }
    }
    if (!S_ISREG(info.st_mode)) return std::optional<FileIdentity>();
    return std::optional<FileIdentity>(FileIdentity{info.st_dev, info.st_ino, {}});
}

}  // namespace

Result<std::optional<FileIdentity>> ReadFileStream(const NamedFile& file,
                                                   const std::function<Status(std::string_view piece)>& each) {
    const bool standardInput = file.path == "-";
    UniqueFd opened;
    if (!standardInput) {
        // Opened without waiting, so that a FIFO with no writer yet is waited
        // for below, where the wait can be said.
        opened.reset(open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!opened) return CannotRead(file, errno);
    }
    const int fd = standardInput ? STDIN_FILENO : opened.get();
    struct stat info {};
    if (fstat(fd, &info) != 0) return CannotRead(file, errno);
    if (!standardInput) {
        if (S_ISFIFO(info.st_mode)) AwaitWriter(fd, file);
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return CannotRead(file, errno);
    }
    return ReadToEnd(fd, info, file, each);
}

Result<std::optional<FileIdentity>> ReadFolderFileStream(int folder, const std::string& name, const NamedFile& file,
                                                         const std::function<Status(std::string_view piece)>& each) {
    const Result<Located> located = LocateInFolder(folder, name, file);
    if (!located) return Failure{located.error()};
    if (!located->found) return CannotRead(file, ENOENT);
    if (S_ISDIR(located->found->st_mode)) return CannotRead(file, EISDIR);
    const auto notRegular = [&file] {
        return Failure{file.option + ": cannot read " + Quoted(file.path) + ": is not a regular file"};
    };
    if (!S_ISREG(located->found->st_mode)) return notRegular();
    // Not followed again: a link put in its place since is refused.
    const UniqueFd opened(openat(located->place.folder.get(), located->place.name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened) return CannotRead(file, errno);
    struct stat info {};
    if (fstat(opened.get(), &info) != 0) return CannotRead(file, errno);
    if (!S_ISREG(info.st_mode)) return notRegular();
    return ReadToEnd(opened.get(), info, file, each);
}
