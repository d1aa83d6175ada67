/*
 * Creates a hidden, randomly named file beside a target, and finds out beforehand whether a rename
 * over that target would be refused. Both functions work from the open folder in the Spot and use
 * its text only in messages. CheckReplaceable reports the first obstacle it meets, the folder's
 * before the file's; the answer holds for that moment only, so the rename itself can still fail.
 */
#include "files/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "messages/Messages.h"

namespace {

// A temporary file's name holds at most this much of its target's, to stay
// within the folder's name length.
constexpr std::size_t kMaxNameInTemporary = 200;

}  // namespace

Result<Temporary> CreateTemporary(const NamedFile& file, const Spot& place, mode_t mode) {
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kTries = 100;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    std::string stem = ".";
    (stem += place.name.substr(0, kMaxNameInTemporary)) += '.';
    // Set to EEXIST so that the loop starts; only a taken name leads to another try, and after 100
    // of them it is the error reported.
    int error = EEXIST;
    for (int attempt = 0; attempt < kTries && error == EEXIST; ++attempt) {
        unsigned char random[6] = {};
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return CannotWrite(file, Reason(errno));
        }
        std::string name = stem;
        // Each byte picks one of 62 characters: 0 gives 'A', 61 gives '9', 62 gives 'A' again. The
        // longest name is 1 + 200 + 1 + 6 = 208 bytes.
        for (const unsigned char byte : random) name += kLetters[byte % kLetters.size()];
        UniqueFd fd(openat(place.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd) return Temporary{std::move(fd), std::move(name)};
        error = errno;
    }
    if (error == ENOENT) return CannotWrite(file, "directory " + Quoted(place.folderText) + " does not exist");
    return CannotWrite(file, "directory " + Quoted(place.folderText) + ": " + Reason(error));
}

Status CheckReplaceable(const NamedFile& file, const Spot& place, const struct stat* existing) {
    const auto marked = [](int folder, const char* name, int flags) -> const char* {
        struct statx info {};
        // No answer counts as no mark, so a file system that cannot tell does not stop the
        // writing.
        if (statx(folder, name, flags, STATX_TYPE, &info) != 0) return nullptr;
        if ((info.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) return "immutable";
        if ((info.stx_attributes & STATX_ATTR_APPEND) != 0) return "append-only";
        return nullptr;
    };
    if (const char* how = marked(place.folder, "", AT_EMPTY_PATH)) {
        return CannotWrite(file, "directory " + Quoted(place.folderText) + " is " + how);
    }
    if (!existing) return Ok();
    if (const char* how = marked(place.folder, place.name.c_str(), AT_SYMLINK_NOFOLLOW)) {
        return CannotWrite(file, std::string("it is ") + how);
    }
    // A rename asks for no write permission on the file it replaces, so without this a read-only
    // file would be replaced all the same.
    if (faccessat(place.folder, place.name.c_str(), W_OK, AT_EACCESS) != 0) return CannotWrite(file, Reason(errno));
    struct stat folder {};
    if (fstat(place.folder, &folder) != 0) return CannotWrite(file, Reason(errno));
    const uid_t me = geteuid();
    // Root may rename over anyone's file, sticky folder or not.
    if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && existing->st_uid != me && folder.st_uid != me) {
        return CannotWrite(file, "it is another user's, in a sticky folder");
    }
    return Ok();
}
