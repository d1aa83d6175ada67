/*
 * Matches a file against the program's open descriptors by identity, and tells whether a path
 * passes through a descriptor's link.
 */
#include "files/OwnDescriptors.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <linux/openat2.h>
#include <string>
#include <system_error>
#include <vector>

#include "files/NamedFile.h"

std::optional<OwnDescriptor> OwnDescriptorOn(const struct stat& named) {
    // Listed in full before any is examined: the listing's own descriptor is closed by then, and
    // fcntl fails on it below.
    std::vector<int> open;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc()) open.push_back(fd);
    }
    // Without a readable /proc, only the three standard descriptors are tried.
    if (open.empty()) open = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    std::optional<OwnDescriptor> found;
    for (const int fd : open) {
        struct stat info {};
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fstat(fd, &info) != 0 || !SameFile(info, named)) continue;
        // A writable match ends the search; with the file read on 0 and written on 5, the answer
        // is 5.
        if ((flags & O_ACCMODE) != O_RDONLY) return OwnDescriptor{fd, true};
        if (!found) found = OwnDescriptor{fd, false};
    }
    return found;
}

bool NamedThroughDescriptor(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    // A descriptor's magic link on the way makes the call fail with ELOOP; O_PATH keeps a FIFO or
    // device from really being opened.
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) {
        close(static_cast<int>(fd));
        return false;
    }
    return errno == ELOOP || errno == ENOSYS;
}
