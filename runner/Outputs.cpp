#include "runner/Outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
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

OutputError CannotWrite(const NamedFile& file, const std::string& reason) {
    return OutputError(file.option + ": cannot write " + Quoted(file.path) + ": " + reason);
}

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Where an output ends up.
struct Target {
    enum class Kind {
        Absent,   // created: `path` is the name given, or where its dangling links end
        Regular,  // replaced: `path` is the file itself, every link followed
        Through,  // a device, pipe or socket, written through the name given
        Own,      // one of the program's open descriptors, written through it
    };
    Kind kind;
    std::string path;
    struct stat info;
    int descriptor;
};

// The names of the program's own descriptors (/dev/stdout, /dev/fd/3,
// /proc/self/fd/3) lead to whatever the shell opened there, which may be a
// regular file: written through the descriptor, a redirection such as `>> log`
// keeps its meaning, and the file is not replaced.
std::optional<int> OwnDescriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix)) continue;
        int descriptor = -1;
        const char* end = path.data() + path.size();
        const auto [stop, error] = std::from_chars(path.data() + prefix.size(), end, descriptor);
        if (error == std::errc() && stop == end) return descriptor;
    }
    return std::nullopt;
}

// Follows the chain of symbolic links that starts at `path` and leads to no file,
// to the name the file is to be created under.
std::string DanglingEnd(const NamedFile& file) {
    std::string at = file.path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (lstat(at.c_str(), &info) != 0) {
            if (errno == ENOENT) return at;
            throw CannotWrite(file, Reason(errno));
        }
        if (!S_ISLNK(info.st_mode)) return at;
        std::error_code error;
        const fs::path next = fs::read_symlink(at, error);
        if (error) throw CannotWrite(file, Reason(error.value()));
        at = next.is_absolute() ? next.string() : (fs::path(FolderOf(at)) / next).string();
    }
    throw CannotWrite(file, Reason(ELOOP));
}

Target Locate(const NamedFile& file) {
    if (file.path.empty()) throw OutputError(file.option + " needs a file name");
    if (const std::optional<int> own = OwnDescriptor(file.path)) {
        const int flags = fcntl(*own, F_GETFL);
        if (flags < 0) throw CannotWrite(file, Reason(errno));
        if ((flags & O_ACCMODE) == O_RDONLY) throw CannotWrite(file, "it is open for reading only");
        return {Target::Kind::Own, file.path, {}, *own};
    }
    Target target{Target::Kind::Absent, file.path, {}, -1};
    if (stat(file.path.c_str(), &target.info) != 0) {
        if (errno != ENOENT) throw CannotWrite(file, Reason(errno));
        target.path = DanglingEnd(file);
        return target;
    }
    if (S_ISDIR(target.info.st_mode)) throw CannotWrite(file, "it is a directory");
    if (!S_ISREG(target.info.st_mode)) {
        target.kind = Target::Kind::Through;
        return target;
    }
    target.kind = Target::Kind::Regular;
    const std::unique_ptr<char, void (*)(void*)> real(realpath(file.path.c_str(), nullptr), std::free);
    if (!real) throw CannotWrite(file, Reason(errno));
    target.path = real.get();
    return target;
}

// A file of a name of its own beside the target, hidden and named after it
// (".s.json.Xa12Bc"), so that a folder's listing shows whose it is; mkstemp
// never takes a name that exists. Throws naming the folder.
int CreateTemporary(const NamedFile& file, const Target& target, std::string& name) {
    const std::string folder = FolderOf(target.path);
    const std::string base = fs::path(target.path).filename().string().substr(0, kMaxNameInTemporary);
    name = (fs::path(folder) / ("." + base + ".XXXXXX")).string();
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) return fd;
    const int error = errno;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 && errno == ENOENT) {
        throw CannotWrite(file, "directory " + Quoted(folder) + " does not exist");
    }
    throw CannotWrite(file, "directory " + Quoted(folder) + ": " + Reason(error));
}

// 0 when every byte went out, else the error.
int WriteAll(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return errno;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// The mode a new file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A replaced file keeps its owner and group where the run may give them (as
// root); elsewhere it becomes the runner's, as a file saved by an editor does.
void KeepOwner(int fd, const struct stat& info) {
    const int kept = fchown(fd, info.st_uid, info.st_gid);
    static_cast<void>(kept);
}

struct Staged {
    const NamedFile* file;
    std::string temporary;
    std::string target;
};

// Writes the output's contents to a new temporary file beside its target, with
// the target's mode. The file is on `staged` before anything is written to it.
void Stage(const Output& output, const Target& target, std::vector<Staged>& staged) {
    std::string name;
    const int fd = CreateTemporary(output.file, target, name);
    staged.push_back({&output.file, name, target.path});
    const bool replacing = target.kind == Target::Kind::Regular;
    if (replacing) KeepOwner(fd, target.info);
    const mode_t mode = replacing ? target.info.st_mode & 07777 : NewFileMode();
    int error = fchmod(fd, mode) == 0 ? WriteAll(fd, output.contents) : errno;
    // A full disk may only show when the data goes out, at fsync or at close.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) throw CannotWrite(output.file, Reason(error));
}

void WriteThrough(const Output& output, const Target& target) {
    if (target.kind == Target::Kind::Own) {
        const int error = WriteAll(target.descriptor, output.contents);
        if (error != 0) throw CannotWrite(output.file, Reason(error));
        return;
    }
    const int fd = open(output.file.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw CannotWrite(output.file, Reason(errno));
    int error = WriteAll(fd, output.contents);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) throw CannotWrite(output.file, Reason(error));
}

// While the outputs are written, a stop signal waits until they are done, and a
// reader that went away is a write error rather than the end of the program: a
// temporary file must never be left behind half-written.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&stops, signal);
        sigprocmask(SIG_BLOCK, &stops, &blocked_);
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

private:
    sigset_t blocked_{};
    struct sigaction pipe_ {};
};

// The file as the system knows it, or its name as it will be created; none for
// a device or pipe, which may be shared.
struct Identity {
    bool exists;
    dev_t device;
    ino_t inode;
    std::string path;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const NamedFile& file) {
    if (OwnDescriptor(file.path)) return std::nullopt;
    struct stat info {};
    if (stat(file.path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return std::nullopt;
        return Identity{true, info.st_dev, info.st_ino, {}};
    }
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(DanglingEnd(file)), error);
    return Identity{false, 0, 0, error ? file.path : resolved.string()};
}

}  // namespace

void CheckOutput(const NamedFile& output) {
    const Target target = Locate(output);
    if (target.kind == Target::Kind::Own) return;
    if (target.kind != Target::Kind::Absent && access(output.path.c_str(), W_OK) != 0) {
        throw CannotWrite(output, Reason(errno));
    }
    if (target.kind == Target::Kind::Through) return;
    std::string name;
    // A stop signal now ends the program at once, and would leave the probe behind.
    const StopSignalsHeld held;
    close(CreateTemporary(output, target, name));
    unlink(name.c_str());
}

void CheckDistinct(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<Identity> output = IdentityOf(outputs[i]);
        if (!output) continue;
        const auto clash = [&](const NamedFile& other, const char* how) {
            if (IdentityOf(other) == output) {
                throw OutputError(outputs[i].option + ": " + Quoted(outputs[i].path) + " is the file " + how + " " +
                                  other.option + " " + Quoted(other.path));
            }
        };
        for (const NamedFile& input : inputs) clash(input, "read by");
        for (std::size_t j = 0; j < i; ++j) clash(outputs[j], "written by");
    }
}

void WriteOutputs(const std::vector<Output>& outputs) {
    const SignalsHeld held;
    std::vector<Staged> staged;
    const auto discard = [&] {
        for (const Staged& file : staged) unlink(file.temporary.c_str());
    };
    try {
        std::vector<std::pair<const Output*, Target>> through;
        for (const Output& output : outputs) {
            Target target = Locate(output.file);
            if (target.kind == Target::Kind::Regular || target.kind == Target::Kind::Absent) {
                Stage(output, target, staged);
            } else {
                through.emplace_back(&output, std::move(target));
            }
        }
        for (const auto& [output, target] : through) WriteThrough(*output, target);
    } catch (const OutputError& error) {
        discard();
        throw OutputError(std::string(error.what()) + " (nothing was written)");
    } catch (...) {
        discard();
        throw;
    }
    // Each rename replaces its file whole; only a folder changed during the run
    // could make one fail now.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (std::rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0) {
            const int error = errno;
            for (std::size_t j = i; j < staged.size(); ++j) unlink(staged[j].temporary.c_str());
            throw CannotWrite(*staged[i].file, Reason(error));
        }
    }
}
