#include "files/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/FolderListing.h"
#include "messages/Messages.h"

Result<std::optional<FolderFiles>> FilesOfFolder(const std::string& path) {
    // O_DIRECTORY refuses a FIFO before its open would wait for a writer.
    UniqueFd held(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!held) return std::optional<FolderFiles>();
    const FolderListing listing(openat(held.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.get()) return Failure{Reason(errno)};
    FolderFiles files{std::move(held), {}};
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        // A link to a folder is a folder here; only what is read is held to
        // the rule for links.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = fstatat(files.folder.get(), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (!isFolder) files.names.emplace_back(entry->d_name);
    }
    if (errno != 0) return Failure{Reason(errno)};
    std::sort(files.names.begin(), files.names.end());
    return std::optional<FolderFiles>(std::move(files));
}
