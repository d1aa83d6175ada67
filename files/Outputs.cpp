#include "runner/Outputs.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "runner/Messages.h"
#include "runner/StopSignals.h"

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// A temporary file's name holds at most this much of its target's, to stay
// within the folder's name length.
constexpr std::size_t kMaxNameInTemporary = 200;

Failure CannotWrite(const NamedFile& file, const std::string& reason) {
    return Failure{file.option + ": cannot write " + Quoted(file.path) + ": " + reason};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string ParentText(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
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
// a world-writable one. A link there is followed only when it is the follower's
// own or the folder owner's, as the kernel's protected_symlinks has it, whatever
// the kernel is set to: else anyone could lead root's output onto root's files.
bool SharedFolder(const struct stat& folder) { return (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0; }

// Where a path leads: the folder of its last name, held open, and that name.
struct Place {
    UniqueFd folder;
    std::string folderText;  // how messages name the folder
    std::string name;
};

// The same, not owned: where a file is to be made or checked.
struct Spot {
    int folder;
    const std::string& folderText;
    const std::string& name;
};

Spot SpotOf(const Place& place) { return {place.folder.get(), place.folderText, place.name}; }

// A path followed by hand, one name at a time through descriptors, so that every
// link is looked at before it is followed and the folder found is the one kept.
class Resolver {
public:
    explicit Resolver(const NamedFile& file) : file_(file) {}

    // The folder of the last name of `path`, which is relative to `from` (a
    // folder, or AT_FDCWD) unless it starts with '/'. `fromText` names `from` in
    // messages.
    Result<Place> FolderOf(const std::string& path, int from, const std::string& fromText) {
        const bool absolute = path.starts_with('/');
        const std::string text = ParentText(absolute || fromText.empty() ? path : fromText + "/" + path);
        UniqueFd here(openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!here) return CannotWrite(file_, Reason(errno));
        std::deque<std::string> names = NamesOf(path);
        while (names.size() > 1) {
            const std::string name = std::move(names.front());
            names.pop_front();
            if (name == ".") continue;
            UniqueFd next(openat(here.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!next || fstat(next.get(), &info) != 0) {
                if (errno == ENOENT) return CannotWrite(file_, "directory " + Quoted(text) + " does not exist");
                return CannotWrite(file_, Reason(errno));
            }
            if (S_ISLNK(info.st_mode)) {
                Result<std::string> target = LinkTarget(here.get(), next.get(), info, name);
                if (!target) return Failure{target.error()};
                const std::deque<std::string> more = NamesOf(*target);
                names.insert(names.begin(), more.begin(), more.end());
                if (target->starts_with('/')) here.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                continue;
            }
            if (!S_ISDIR(info.st_mode)) return CannotWrite(file_, Reason(ENOTDIR));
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
                if (errno != ENOENT) return CannotWrite(file_, Reason(errno));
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
        if (++links_ > kMaxLinks) return CannotWrite(file_, Reason(ELOOP));
        struct stat where {};
        if (fstat(folder, &where) != 0) return CannotWrite(file_, Reason(errno));
        if (SharedFolder(where) && info.st_uid != where.st_uid && info.st_uid != geteuid()) {
            return CannotWrite(
                file_, "it leads through " + Quoted(name) + ", another user's link in a folder others may write to");
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        for (;;) {
            const ssize_t got = readlinkat(link, "", target.data(), target.size());
            if (got < 0) return CannotWrite(file_, Reason(errno));
            if (static_cast<std::size_t>(got) < target.size()) {
                target.resize(static_cast<std::size_t>(got));
                return target;
            }
            target.resize(target.size() * 2);
        }
    }

    const NamedFile& file_;
    int links_ = 0;
};

// One of the program's descriptors open on the file `named`, preferring one open
// for writing: how /dev/stdout, /dev/fd/1, /proc/self/fd/1 and any other
// spelling of them are known, and the file a `>> log` opened. (cppcheck sees no
// use of the members through std::optional.)
struct OwnDescriptor {
    // cppcheck-suppress unusedStructMember
    int fd;
    // cppcheck-suppress unusedStructMember
    bool writable;
};

std::optional<OwnDescriptor> OwnDescriptorOn(const struct stat& named) {
    std::vector<int> open;
    std::error_code error;
    for (fs::directory_iterator entry("/proc/self/fd", error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc()) open.push_back(fd);
    }
    if (open.empty()) open = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    std::optional<OwnDescriptor> found;
    for (const int fd : open) {
        struct stat info {};
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fstat(fd, &info) != 0 || !SameFile(info, named)) continue;
        if ((flags & O_ACCMODE) != O_RDONLY) return OwnDescriptor{fd, true};
        if (!found) found = OwnDescriptor{fd, false};
    }
    return found;
}

struct Temporary {
    UniqueFd fd;
    std::string name;
};

// A file of a name of its own beside the output, hidden and named after it
// (".s.json.Xa12Bc"), so that a folder's listing shows whose it is. Created with
// `mode`, and never over a name that is taken.
Result<Temporary> CreateTemporary(const NamedFile& file, const Spot& place, mode_t mode) {
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kTries = 100;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    std::string stem = ".";
    (stem += place.name.substr(0, kMaxNameInTemporary)) += '.';
    int error = EEXIST;
    for (int attempt = 0; attempt < kTries && error == EEXIST; ++attempt) {
        unsigned char random[6] = {};
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return CannotWrite(file, Reason(errno));
        }
        std::string name = stem;
        for (const unsigned char byte : random) name += kLetters[byte % kLetters.size()];
        UniqueFd fd(openat(place.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd) return Temporary{std::move(fd), std::move(name)};
        error = errno;
    }
    if (error == ENOENT) return CannotWrite(file, "directory " + Quoted(place.folderText) + " does not exist");
    return CannotWrite(file, "directory " + Quoted(place.folderText) + ": " + Reason(error));
}

// What would make the file's replacement (or creation, when `existing` is
// null) fail at the end, found before: a rename in an immutable or append-only
// folder, over an immutable or append-only file, or over another user's file in
// a sticky folder, is refused.
Status CheckReplaceable(const NamedFile& file, const Spot& place, const struct stat* existing) {
    const auto marked = [](int folder, const char* name, int flags) -> const char* {
        struct statx info {};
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

// Where `file` leads, every link followed: the place and what is there (none
// for a name not taken yet).
struct Located {
    Place place;
    std::optional<struct stat> found;
};

Result<Located> Locate(const NamedFile& file) {
    Resolver resolver(file);
    Result<Place> place = resolver.FolderOf(file.path, AT_FDCWD, "");
    if (!place) return Failure{place.error()};
    Located located{std::move(*place), std::nullopt};
    if (Status followed = resolver.FollowLinks(located.place, located.found); !followed) {
        return Failure{followed.error()};
    }
    return located;
}

// What an output at `located` would create or replace.
std::optional<FileIdentity> IdentityAt(const Located& located) {
    if (located.found) return FileIdentity{located.found->st_dev, located.found->st_ino, {}};
    struct stat folder {};
    if (fstat(located.place.folder.get(), &folder) != 0) return std::nullopt;
    return FileIdentity{folder.st_dev, folder.st_ino, located.place.name};
}

}  // namespace

Result<OutputFile> OutputFile::Open(const NamedFile& file) {
    if (file.path.empty()) return Failure{file.option + " needs a file name"};
    OutputFile output;
    output.file_ = file;
    struct stat named {};
    if (stat(file.path.c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) {
        if (const std::optional<OwnDescriptor> own = OwnDescriptorOn(named)) {
            if (own->writable) {
                output.kind_ = Kind::Descriptor;
                output.descriptor_.reset(fcntl(own->fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
                if (!output.descriptor_) return CannotWrite(file, Reason(errno));
                return output;
            }
            // Held open for reading, it is an input of the run's.
            if (S_ISREG(named.st_mode)) {
                return CannotWrite(file, "it is open on descriptor " + std::to_string(own->fd) + " for reading only");
            }
        }
    }
    Result<Located> located = Locate(file);
    if (!located) return Failure{located.error()};
    const std::optional<struct stat>& found = located->found;
    const Spot spot = SpotOf(located->place);
    if (found && S_ISDIR(found->st_mode)) return CannotWrite(file, "it is a directory");
    if (found && S_ISSOCK(found->st_mode)) return CannotWrite(file, "it is a socket");
    if (found && !S_ISREG(found->st_mode)) {
        if (faccessat(spot.folder, spot.name.c_str(), W_OK, AT_EACCESS) != 0) return CannotWrite(file, Reason(errno));
        output.kind_ = Kind::Through;
        output.fifo_ = S_ISFIFO(found->st_mode);
    } else {
        if (Status replaceable = CheckReplaceable(file, spot, found ? &*found : nullptr); !replaceable) {
            return Failure{replaceable.error()};
        }
        // Held, so that a stop cannot leave the probe behind.
        const StopSignalsHeld held;
        Result<Temporary> probe = CreateTemporary(file, spot, 0600);
        if (!probe) return Failure{probe.error()};
        unlinkat(spot.folder, probe->name.c_str(), 0);
    }
    const std::optional<FileIdentity> identity = IdentityAt(*located);
    if (!identity) return CannotWrite(file, Reason(errno));
    output.existed_ = found.has_value();
    output.device_ = identity->device;
    output.inode_ = identity->inode;
    output.folder_ = std::move(located->place.folder);
    output.folderText_ = std::move(located->place.folderText);
    output.name_ = std::move(located->place.name);
    return output;
}

std::optional<FileIdentity> OutputFile::Replaces() const {
    if (kind_ != Kind::Replaced) return std::nullopt;
    return FileIdentity{device_, inode_, existed_ ? std::string() : name_};
}

std::optional<FileIdentity> IdentityOfOutput(const std::string& path) {
    const Result<Located> located = Locate({"", path});
    if (!located || (located->found && !S_ISREG(located->found->st_mode))) return std::nullopt;
    return IdentityAt(*located);
}

namespace {

// While the outputs are written, a stop signal is held back until they are
// done, so that a temporary file is never left half-written, and a reader that
// went away is a write error rather than the end of the program. Only a wait
// takes the signal: for a FIFO's reader, which it ends, or on a full pipe, which
// it ends only once the reader stops taking anything.
class SignalsHeld {
public:
    SignalsHeld() {
        sigemptyset(&stops_);
        for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
            // One the program was started with ignored (as nohup does) stays
            // ignored: held back, it would be kept for a wait to take.
            struct sigaction now {};
            if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&stops_, signal);
        }
        sigprocmask(SIG_BLOCK, &stops_, &blocked_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &pipe_);
    }
    ~SignalsHeld() {
        sigaction(SIGPIPE, &pipe_, nullptr);
        sigprocmask(SIG_SETMASK, &blocked_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    // Waits up to `milliseconds` for a stop signal; true when one came.
    bool StopWithin(long milliseconds) const {
        const timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
        int got = -1;
        do {
            got = sigtimedwait(&stops_, nullptr, &wait);
        } while (got < 0 && errno == EINTR);
        return got > 0;
    }

private:
    sigset_t stops_{};
    sigset_t blocked_{};
    struct sigaction pipe_ {};
};

// How often a wait looks for a stop signal.
constexpr long kWaitStepMs = 50;
// A stop that comes while a reader drains a full pipe lets the writing finish;
// only a reader that then takes nothing for this long is given up on.
constexpr long kStalledAfterStopMs = 1000;

struct Sent {
    std::size_t bytes = 0;
    int error = 0;
    bool stopped = false;  // by a signal, while the descriptor took no more
};

// Writes every byte; a descriptor left non-blocking (a pipe, a terminal) that is
// full is waited for, not given up on.
Sent SendAll(int fd, std::string_view data, const SignalsHeld& signals) {
    Sent sent;
    bool stopAsked = false;
    while (sent.bytes < data.size()) {
        const ssize_t wrote = write(fd, data.data() + sent.bytes, data.size() - sent.bytes);
        if (wrote >= 0) {
            sent.bytes += static_cast<std::size_t>(wrote);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            long stalledMs = 0;
            while (poll(&ready, 1, static_cast<int>(kWaitStepMs)) == 0) {
                stopAsked = signals.StopWithin(0) || stopAsked;
                if (stopAsked && (stalledMs += kWaitStepMs) >= kStalledAfterStopMs) {
                    sent.stopped = true;
                    return sent;
                }
            }
        } else if (errno != EINTR) {
            sent.error = errno;
            return sent;
        }
    }
    return sent;
}

// The mode a new file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

struct FreeAcl {
    void operator()(void* acl) const { acl_free(acl); }
};

// The replaced file's owner and group where the run may give them (as root;
// else the group, where the runner is in it), its mode without setuid and setgid,
// its ACL and its extended attributes. The last two only from a file the run may
// read (`readable`): the attributes themselves ask for that.
void KeepMetadata(int old, bool readable, const struct stat& was, int temp) {
    if (fchown(temp, was.st_uid, was.st_gid) != 0) static_cast<void>(fchown(temp, static_cast<uid_t>(-1), was.st_gid));
    static_cast<void>(fchmod(temp, was.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)));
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
        if (got >= 0) static_cast<void>(fsetxattr(temp, name.c_str(), value.data(), static_cast<std::size_t>(got), 0));
    }
    // Set last: it sets the group's bits of the mode from its mask, and removes
    // any ACL the new file took from its folder.
    const std::unique_ptr<std::remove_pointer_t<acl_t>, FreeAcl> acl(acl_get_fd(old));
    if (acl) static_cast<void>(acl_set_fd(temp, acl.get()));
}

std::string Listed(const std::vector<std::string>& paths) {
    std::string text;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) text += i + 1 == paths.size() ? " and " : ", ";
        text += Quoted(paths[i]);
    }
    return text;
}

}  // namespace

// Writes a run's outputs in the order WriteOutputs promises, and undoes what it
// did when a step fails.
class OutputWriter {
public:
    explicit OutputWriter(std::vector<Output>& outputs) : outputs_(outputs) {}

    Status Write() {
        std::vector<std::pair<Output*, UniqueFd>> through;
        for (Output& output : outputs_) {
            if (output.file.kind_ == OutputFile::Kind::Through) {
                Result<UniqueFd> fd = OpenThrough(output.file);
                if (!fd) return Failed(fd.error());
                through.emplace_back(&output, std::move(*fd));
            } else if (output.file.kind_ == OutputFile::Kind::Descriptor) {
                through.emplace_back(&output, UniqueFd());
            }
        }
        for (Output& output : outputs_) {
            if (output.file.kind_ != OutputFile::Kind::Replaced) continue;
            if (Status staged = Stage(output); !staged) return Failed(staged.error());
        }
        for (auto& [output, opened] : through) {
            const NamedFile& file = output->file.file_;
            const int fd = opened ? opened.get() : output->file.descriptor_.get();
            const Sent sent = SendAll(fd, output->contents, signals_);
            if (sent.bytes > 0) wentOut_.push_back(file.path);
            if (sent.stopped) return Failed(file.option + ": stopped while writing " + Quoted(file.path));
            if (sent.error != 0) return Failed(CannotWrite(file, Reason(sent.error)).message);
        }
        for (Pending& pending : pending_) {
            if (Status replaced = Replace(pending); !replaced) return Failed(replaced.error());
        }
        for (const Pending& pending : pending_) {
            if (pending.done == Done::Replaced) unlinkat(Folder(pending), pending.temp.name.c_str(), 0);
        }
        return Ok();
    }

private:
    enum class Done {
        No,
        Created,
        Replaced,     // the old file kept under the temporary's name
        Overwritten,  // on a file system that cannot swap two names: the old file is gone
    };

    struct Pending {
        Output* output;
        Temporary temp;
        struct stat written;  // the new file
        bool private_;        // created for only its owner to read, to take on a replaced file's mode
        Done done = Done::No;
    };

    static int Folder(const Pending& pending) { return pending.output->file.folder_.get(); }
    static const std::string& Name(const Pending& pending) { return pending.output->file.name_; }
    static const NamedFile& File(const Pending& pending) { return pending.output->file.file_; }

    // A FIFO is opened once it has a reader: waited for, said after a second,
    // and given up at a stop signal.
    Result<UniqueFd> OpenThrough(const OutputFile& output) {
        constexpr auto kSayAfter = std::chrono::seconds(1);
        const auto start = std::chrono::steady_clock::now();
        bool said = false;
        for (;;) {
            UniqueFd fd(openat(output.folder_.get(), output.name_.c_str(),
                               O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
            if (fd) {
                struct stat info {};
                if (fstat(fd.get(), &info) != 0) return CannotWrite(output.file_, Reason(errno));
                if (info.st_dev != output.device_ || info.st_ino != output.inode_) {
                    return CannotWrite(output.file_, "it was replaced by another file during the run");
                }
                return fd;
            }
            if (errno != ENXIO || !output.fifo_) return CannotWrite(output.file_, Reason(errno));
            if (!said && std::chrono::steady_clock::now() - start >= kSayAfter) {
                Report(output.file_.option + ": waiting for a reader of " + Quoted(output.file_.path));
                said = true;
            }
            if (signals_.StopWithin(kWaitStepMs)) {
                return Failure{output.file_.option + ": stopped waiting for a reader of " + Quoted(output.file_.path)};
            }
        }
    }

    // The output's contents in a temporary file beside it, on the disk.
    Status Stage(Output& output) {
        const OutputFile& file = output.file;
        struct stat now {};
        const bool exists = fstatat(file.folder_.get(), file.name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT) return CannotWrite(file.file_, Reason(errno));
        if (exists && !S_ISREG(now.st_mode)) {
            return CannotWrite(file.file_, "it was replaced during the run by something not a regular file");
        }
        const Spot spot{file.folder_.get(), file.folderText_, file.name_};
        if (Status replaceable = CheckReplaceable(file.file_, spot, exists ? &now : nullptr); !replaceable) {
            return replaceable;
        }
        Result<Temporary> temp = CreateTemporary(file.file_, spot, exists ? 0600 : 0666);
        if (!temp) return Failure{temp.error()};
        // On the list before anything is written to it, to be removed on a failure.
        pending_.push_back({&output, std::move(*temp), {}, exists});
        Pending& pending = pending_.back();
        const Sent sent = SendAll(pending.temp.fd.get(), output.contents, signals_);
        int error = sent.error;
        // A full disk may only show when the data goes out.
        if (error == 0 && fsync(pending.temp.fd.get()) != 0) error = errno;
        if (error == 0 && fstat(pending.temp.fd.get(), &pending.written) != 0) error = errno;
        if (error != 0) return CannotWrite(file.file_, Reason(error));
        return Ok();
    }

    // The new file takes the output's place. A file there now is the one whose
    // metadata the new file takes, and the one kept to be put back: if it is
    // swapped for another between the look and the swap, both are swapped back
    // and it is looked at again.
    Status Replace(Pending& pending) {
        constexpr int kTries = 5;
        const int folder = Folder(pending);
        const char* name = Name(pending).c_str();
        const char* temp = pending.temp.name.c_str();
        for (int attempt = 0; attempt < kTries; ++attempt) {
            bool readable = true;
            UniqueFd old(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (!old && errno == EACCES) {
                readable = false;
                old.reset(openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
            }
            if (!old && errno == ENOENT) {
                if (pending.private_) static_cast<void>(fchmod(pending.temp.fd.get(), NewFileMode()));
                if (renameat2(folder, temp, folder, name, RENAME_NOREPLACE) == 0 ||
                    (errno == EINVAL && renameat(folder, temp, folder, name) == 0)) {
                    pending.done = Done::Created;
                    return Ok();
                }
                if (errno == EEXIST) continue;
                return CannotWrite(File(pending), Reason(errno));
            }
            struct stat was {};
            if (!old || fstat(old.get(), &was) != 0) {
                if (errno == ELOOP) {
                    return CannotWrite(File(pending), "it was replaced during the run by a symbolic link");
                }
                return CannotWrite(File(pending), Reason(errno));
            }
            if (!S_ISREG(was.st_mode)) {
                return CannotWrite(File(pending), "it was replaced during the run by something not a regular file");
            }
            KeepMetadata(old.get(), readable, was, pending.temp.fd.get());
            if (renameat2(folder, temp, folder, name, RENAME_EXCHANGE) != 0) {
                if (errno != EINVAL || renameat(folder, temp, folder, name) != 0) {
                    return CannotWrite(File(pending), Reason(errno));
                }
                pending.done = Done::Overwritten;
                return Ok();
            }
            struct stat kept {};
            if (fstatat(folder, temp, &kept, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(kept, was)) {
                pending.done = Done::Replaced;
                return Ok();
            }
            renameat2(folder, temp, folder, name, RENAME_EXCHANGE);
        }
        return CannotWrite(File(pending), "it kept changing while it was being replaced");
    }

    // Puts back every file replaced so far and removes every temporary file;
    // names the files that could not be put back: on a file system that cannot
    // swap two names, or where another program changed the name since.
    std::vector<std::string> Undo() {
        std::vector<std::string> lost;
        for (Pending& pending : pending_) {
            const int folder = Folder(pending);
            const char* name = Name(pending).c_str();
            const char* temp = pending.temp.name.c_str();
            struct stat now {};
            const bool ours = fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, pending.written);
            if (pending.done == Done::No) {
                unlinkat(folder, temp, 0);
                continue;
            }
            if (ours && pending.done == Done::Created) {
                unlinkat(folder, name, 0);
            } else if (ours && pending.done == Done::Replaced) {
                // Swapped back, the new file is under the temporary's name.
                renameat2(folder, temp, folder, name, RENAME_EXCHANGE);
                unlinkat(folder, temp, 0);
            } else {
                if (pending.done == Done::Replaced) unlinkat(folder, temp, 0);
                lost.push_back(File(pending).path);
            }
        }
        return lost;
    }

    // The failure's message, with what the failure left behind.
    Failure Failed(const std::string& message) {
        bool replacedAny = false;
        for (const Pending& pending : pending_) replacedAny = replacedAny || pending.done != Done::No;
        const std::vector<std::string> lost = Undo();
        std::string text = message;
        if (!replacedAny && wentOut_.empty()) return Failure{text + " (nothing was written)"};
        text += " (";
        if (!lost.empty()) {
            text += Listed(lost) + " could not be put back as " + (lost.size() == 1 ? "it was" : "they were");
        } else {
            text += replacedAny ? "the files it had replaced were put back" : "no file was replaced";
        }
        if (!wentOut_.empty()) text += "; what went to " + Listed(wentOut_) + " stays there";
        return Failure{text + ")"};
    }

    std::vector<Output>& outputs_;
    const SignalsHeld signals_;
    std::vector<Pending> pending_;
    std::vector<std::string> wentOut_;  // the devices and pipes that took some of their output
};

Status WriteOutputs(std::vector<Output> outputs) { return OutputWriter(outputs).Write(); }

Status WriteOutput(const NamedFile& file, std::string contents) {
    Result<OutputFile> opened = OutputFile::Open(file);
    if (!opened) return Failure{opened.error()};
    std::vector<Output> outputs;
    outputs.push_back({std::move(*opened), std::move(contents)});
    return WriteOutputs(std::move(outputs));
}
