#include "files/HeldFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <string_view>
#include <utility>

#include "messages/Messages.h"

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string ParentText(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The names of a path in order; a path that ends in '/' ends in ".", so that
// it names a folder and never a file in it.
std::deque<std::string> NamesOf(std::string_view path) {
    std::deque<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty() || path.ends_with('/')) names.emplace_back(".");
    return names;
}

// A folder where others than its owner may add names or swap them: a sticky or
// a world-writable one.
bool SharedFolder(const struct stat& folder) { return (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0; }

// What a walk trusts: an output's, the outputs' rule for links, as does the
// walk to a file read from a held folder; a kept folder's, further, no name of
// another user's in a shared folder, a folder as well as a link, and it makes
// the folders that are missing.
enum class Walk { Output, Read, Kept };

// The walk of one file's path, which counts the links it follows.
class Resolver {
public:
    Resolver(const NamedFile& file, Walk walk) : file_(file), walk_(walk) {}

    // The folder of the last name of `path`, which is relative to `from` (a
    // folder, or AT_FDCWD) unless it starts with '/'. `fromText` names `from` in
    // messages.
    Result<Place> FolderOf(const std::string& path, int from, const std::string& fromText) {
        const bool absolute = path.starts_with('/');
        const std::string text = ParentText(absolute || fromText.empty() ? path : fromText + "/" + path);
        UniqueFd here(openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!here) return Fail(Reason(errno));
        std::deque<std::string> names = NamesOf(path);
        while (names.size() > 1) {
            const std::string name = std::move(names.front());
            names.pop_front();
            if (name == ".") continue;
            UniqueFd next(openat(here.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!next || fstat(next.get(), &info) != 0) {
                if (errno == ENOENT && walk_ == Walk::Kept) {
                    if (mkdirat(here.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return Fail(Reason(errno));
                    names.push_front(name);
                    continue;
                }
                if (errno == ENOENT) return Fail("directory " + Quoted(text) + " does not exist");
                return Fail(Reason(errno));
            }
            struct stat where {};
            if (walk_ == Walk::Kept && !S_ISLNK(info.st_mode) &&
                (fstat(here.get(), &where) != 0 || AnotherUsersInShared(where, info))) {
                return Fail("it leads through " + Quoted(name) +
                            ", another user's folder in a folder others may write to");
            }
            if (S_ISLNK(info.st_mode)) {
                Result<std::string> target = LinkTarget(here.get(), next.get(), info, name);
                if (!target) return Failure{target.error()};
                const std::deque<std::string> more = NamesOf(*target);
                names.insert(names.begin(), more.begin(), more.end());
                if (target->starts_with('/')) here.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                continue;
            }
            if (!S_ISDIR(info.st_mode)) return Fail(Reason(ENOTDIR));
            here = std::move(next);
        }
        return Place{std::move(here), text, names.front()};
    }

    // Follows the last name of `place` for as long as it is a link. `found` is
    // what is there at the end, or none for a name not taken yet.
    Status FollowLinks(Place& place, std::optional<struct stat>& found) {
        for (;;) {
            UniqueFd object(openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!object || fstat(object.get(), &info) != 0) {
                if (errno != ENOENT) return Fail(Reason(errno));
                found.reset();
                return Ok();
            }
            if (!S_ISLNK(info.st_mode)) {
                found = info;
                return Ok();
            }
            Result<std::string> target = LinkTarget(place.folder.get(), object.get(), info, place.name);
            if (!target) return Failure{target.error()};
            Result<Place> next = FolderOf(*target, place.folder.get(), place.folderText);
            if (!next) return Failure{next.error()};
            place = std::move(*next);
        }
    }

private:
    // What the link `name`, open as `link` in `folder`, leads to.
    Result<std::string> LinkTarget(int folder, int link, const struct stat& info, const std::string& name) {
        if (++links_ > kMaxLinks) return Fail(Reason(ELOOP));
        struct stat where {};
        if (fstat(folder, &where) != 0) return Fail(Reason(errno));
        if (AnotherUsersInShared(where, info)) {
            return Fail("it leads through " + Quoted(name) + ", another user's link in a folder others may write to");
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        for (;;) {
            const ssize_t got = readlinkat(link, "", target.data(), target.size());
            if (got < 0) return Fail(Reason(errno));
            if (static_cast<std::size_t>(got) < target.size()) {
                target.resize(static_cast<std::size_t>(got));
                return target;
            }
            target.resize(target.size() * 2);
        }
    }

    // As the kernel's protected_symlinks has it for links: in a shared folder,
    // what is neither the follower's nor the folder owner's.
    static bool AnotherUsersInShared(const struct stat& folder, const struct stat& entry) {
        return SharedFolder(folder) && entry.st_uid != folder.st_uid && entry.st_uid != geteuid();
    }

    // One line for what is wrong, as an output's or a kept folder's failures are said.
    Failure Fail(const std::string& reason) const {
        if (walk_ == Walk::Kept) return Failure{"cannot make " + file_.path + ": " + reason};
        if (walk_ == Walk::Read) return Failure{file_.option + ": cannot read " + Quoted(file_.path) + ": " + reason};
        return CannotWrite(file_, reason);
    }

    const NamedFile& file_;
    const Walk walk_;
    int links_ = 0;
};

}  // namespace

Result<Located> Locate(const NamedFile& file) {
    Resolver resolver(file, Walk::Output);
    Result<Place> place = resolver.FolderOf(file.path, AT_FDCWD, "");
    if (!place) return Failure{place.error()};
    Located located{std::move(*place), std::nullopt};
    if (Status followed = resolver.FollowLinks(located.place, located.found); !followed) {
        return Failure{followed.error()};
    }
    return located;
}

Result<Located> LocateInFolder(int folder, const std::string& name, const NamedFile& file) {
    Resolver resolver(file, Walk::Read);
    Result<Place> place = resolver.FolderOf(name, folder, ParentText(file.path));
    if (!place) return Failure{place.error()};
    Located located{std::move(*place), std::nullopt};
    if (Status followed = resolver.FollowLinks(located.place, located.found); !followed) {
        return Failure{followed.error()};
    }
    return located;
}

std::optional<FileIdentity> IdentityAt(const Located& located) {
    if (located.found) return FileIdentity{located.found->st_dev, located.found->st_ino, {}};
    struct stat folder {};
    if (fstat(located.place.folder.get(), &folder) != 0) return std::nullopt;
    return FileIdentity{folder.st_dev, folder.st_ino, located.place.name};
}

Result<UniqueFd> HoldKeptFolder(const std::string& path) {
    const NamedFile folder{"", path};
    Result<Place> place = Resolver(folder, Walk::Kept).FolderOf(path + "/", AT_FDCWD, "");
    if (!place) return Failure{place.error()};
    UniqueFd held(openat(place->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held) return Failure{"cannot make " + path + ": " + Reason(errno)};
    return held;
}
