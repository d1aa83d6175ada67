#include "files/KeptMetadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace {

// The attribute the kernel keeps a file's ACL in (acl(5)): copied as it is to
// a file of the same file system, as the replacement is, it is the same ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";

std::optional<std::string> Attribute(int fd, const char* name) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = fgetxattr(fd, name, value.data(), value.size());
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
}

}  // namespace

void KeepMetadata(int old, bool readable, const struct stat& was, int replacement) {
    if (fchown(replacement, was.st_uid, was.st_gid) != 0)
        static_cast<void>(fchown(replacement, static_cast<uid_t>(-1), was.st_gid));
    static_cast<void>(fchmod(replacement, was.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)));
    if (!readable) return;
    std::string names(4096, '\0');
    ssize_t listed = flistxattr(old, names.data(), names.size());
    if (listed < 0 && errno == ERANGE) {
        names.resize(static_cast<std::size_t>(std::max<ssize_t>(flistxattr(old, nullptr, 0), 0)));
        listed = flistxattr(old, names.data(), names.size());
    }
    names.resize(static_cast<std::size_t>(std::max<ssize_t>(listed, 0)));
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        // The ACL goes last, below. File capabilities grant privileges as
        // setuid does, and go with it.
        if (name.starts_with("system.posix_acl_") || name == "security.capability") continue;
        if (const std::optional<std::string> value = Attribute(old, name.c_str())) {
            static_cast<void>(fsetxattr(replacement, name.c_str(), value->data(), value->size(), 0));
        }
    }
    // Set last: it sets the group's bits of the mode from its mask. A file
    // without one has only its mode, and the new file loses any ACL it took
    // from its folder.
    if (const std::optional<std::string> acl = Attribute(old, kAccessAcl)) {
        static_cast<void>(fsetxattr(replacement, kAccessAcl, acl->data(), acl->size(), 0));
    } else {
        static_cast<void>(fremovexattr(replacement, kAccessAcl));
    }
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
