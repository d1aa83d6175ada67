#include "files/KeptMetadata.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct FreeAcl {
    void operator()(void* acl) const { acl_free(acl); }
};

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
        // The ACL goes below, as an ACL. File capabilities grant privileges as
        // setuid does, and go with it.
        if (name.starts_with("system.posix_acl_") || name == "security.capability") continue;
        const ssize_t size = fgetxattr(old, name.c_str(), nullptr, 0);
        if (size < 0) continue;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fgetxattr(old, name.c_str(), value.data(), value.size());
        if (got >= 0)
            static_cast<void>(fsetxattr(replacement, name.c_str(), value.data(), static_cast<std::size_t>(got), 0));
    }
    // Set last: it sets the group's bits of the mode from its mask, and removes
    // any ACL the new file took from its folder.
    const std::unique_ptr<std::remove_pointer_t<acl_t>, FreeAcl> acl(acl_get_fd(old));
    if (acl) static_cast<void>(acl_set_fd(replacement, acl.get()));
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
