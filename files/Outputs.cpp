/*
 * Settles where an output goes and in which of three ways: replaced as a regular file, written
 * through a device or pipe, or sent to a descriptor the program already holds. Found tries the
 * program's own descriptors first; what is neither taken nor refused there is located by folder
 * and name and passed to At, where In ends too. At records the device and inode it saw, which
 * OpenThrough later compares with what it opened and Replaces hands out.
 */
#include "files/Outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "files/HeldFolders.h"
#include "files/OwnDescriptors.h"
#include "files/StandardDescriptors.h"
#include "files/StopSignalsHeld.h"
#include "files/TemporaryFiles.h"
#include "files/WritingThrough.h"
#include "messages/Messages.h"

namespace {

// The Spot borrows the folder's descriptor, so it is good only while the Place still holds it.
Spot SpotOf(const Place& place) { return {place.folder.get(), place.folderText, place.name}; }

}  // namespace

Result<OutputFile> OutputFile::Open(const NamedFile& file) {
    Result<OutputFile> output = Found(file);
    // A device, pipe or descriptor gets no temporary file, so only a file to replace or create
    // needs the probe.
    if (!output || output->kind_ != Kind::Replaced) return output;
    // Held, so that a stop cannot leave the probe behind.
    const StopSignalsHeld held;
    Result<Temporary> probe = CreateTemporary(file, {output->folder_.get(), output->folderText_, output->name_}, 0600);
    if (!probe) return Failure{probe.error()};
    unlinkat(output->folder_.get(), probe->name.c_str(), 0);
    return output;
}

Result<OutputFile> OutputFile::Found(const NamedFile& file) {
    if (file.path.empty()) return Failure{file.option + " needs a file name"};
    OutputFile output;
    output.file_ = file;
    struct stat named {};
    // stat follows links, so /dev/stdout is matched by the file it leads to. A directory or a
    // failed stat is left for Locate and At to judge.
    if (stat(file.path.c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) {
        if (const std::optional<OwnDescriptor> own = OwnDescriptorOn(named)) {
            // What stands in for a descriptor closed at the start is /dev/null,
            // which the player did not ask for by that descriptor's name.
            if (ClosedAtStart(own->fd) && NamedThroughDescriptor(file.path)) {
                return CannotWrite(file, "the descriptor it names was closed when the game started");
            }
            if (own->writable) {
                output.kind_ = Kind::Descriptor;
                // The duplicate is numbered 3 or higher, so it cannot land on a standard
                // descriptor that happens to be closed. It shares the original's offset and append
                // flag, so a log opened with >> is still added to at its end.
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
    return At(file, std::move(*located));
}

Result<OutputFile> OutputFile::In(const NamedFile& file, int folder, const std::string& folderText,
                                  const std::string& name) {
    // Duplicated, so that the output owns its folder and the caller's descriptor stays the
    // caller's to close.
    Located located{{UniqueFd(fcntl(folder, F_DUPFD_CLOEXEC, 0)), folderText, name}, std::nullopt};
    if (!located.place.folder) return CannotWrite(file, Reason(errno));
    struct stat found {};
    // The name itself is looked at, not what a link leads to; ENOENT leaves `found` empty, which
    // At takes as a file to create.
    if (fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(found.st_mode)) return CannotWrite(file, "it is a symbolic link");
        located.found = found;
    } else if (errno != ENOENT) {
        return CannotWrite(file, Reason(errno));
    }
    return At(file, std::move(located));
}

Result<OutputFile> OutputFile::At(const NamedFile& file, Located located) {
    OutputFile output;
    output.file_ = file;
    const std::optional<struct stat>& found = located.found;
    const Spot spot = SpotOf(located.place);
    if (found && S_ISDIR(found->st_mode)) return CannotWrite(file, "it is a directory");
    if (found && S_ISSOCK(found->st_mode)) return CannotWrite(file, "it is a socket");
    if (found && !S_ISREG(found->st_mode)) {
        // AT_EACCESS asks with the effective user and group, the ones a later open is judged by.
        if (faccessat(spot.folder, spot.name.c_str(), W_OK, AT_EACCESS) != 0) return CannotWrite(file, Reason(errno));
        output.kind_ = Kind::Through;
        output.fifo_ = S_ISFIFO(found->st_mode);
    } else if (Status replaceable = CheckReplaceable(file, spot, found ? &*found : nullptr); !replaceable) {
        return Failure{replaceable.error()};
    }
    // Taken before the moves below, which empty `located`.
    const std::optional<FileIdentity> identity = IdentityAt(located);
    if (!identity) return CannotWrite(file, Reason(errno));
    output.existed_ = found.has_value();
    output.device_ = identity->device;
    output.inode_ = identity->inode;
    output.folder_ = std::move(located.place.folder);
    output.folderText_ = std::move(located.place.folderText);
    output.name_ = std::move(located.place.name);
    return output;
}

std::optional<FileIdentity> OutputFile::Replaces() const {
    if (kind_ != Kind::Replaced) return std::nullopt;
    // An existing file is known by its own numbers and an empty name, so two hard links to it give
    // the same identity. A new file has its folder's numbers, so its name must tell it from others
    // there.
    return FileIdentity{device_, inode_, existed_ ? std::string() : name_};
}

int OutputFile::ThroughFd() const {
    if (kind_ == Kind::Descriptor) return descriptor_.get();
    // Without a stream the device is not open yet, and the -1 below makes OutputWriter call
    // OpenThrough.
    if (kind_ == Kind::Through && stream_) return stream_->through.get();
    return -1;
}

Result<UniqueFd> OutputFile::OpenThrough(SignalsHeld& signals) const {
    constexpr auto kSayAfter = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    bool said = false;
    for (;;) {
        // With O_NONBLOCK, a FIFO without a reader fails at once with ENXIO instead of blocking,
        // so the loop can still notice a stop signal.
        UniqueFd fd(openat(folder_.get(), name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (fd) {
            struct stat info {};
            if (fstat(fd.get(), &info) != 0) return CannotWrite(file_, Reason(errno));
            // Checked on the open descriptor rather than by name, so the file compared is the very
            // one that will be written.
            if (info.st_dev != device_ || info.st_ino != inode_) {
                return CannotWrite(file_, "it was replaced by another file during the run");
            }
            return fd;
        }
        // ENXIO from anything but a FIFO is a plain failure, since no reader would ever end the
        // wait.
        if (errno != ENXIO || !fifo_) return CannotWrite(file_, Reason(errno));
        if (!said && std::chrono::steady_clock::now() - start >= kSayAfter) {
            Report(file_.option + ": waiting for a reader of " + Quoted(file_.path));
            said = true;
        }
        if (signals.StopWithin(kWaitStepMs)) {
            return Failure{file_.option + ": stopped waiting for a reader of " + Quoted(file_.path)};
        }
    }
}

std::optional<FileIdentity> IdentityOfOutput(const std::string& path) {
    const Result<Located> located = Locate({"", path});
    // A path with no file yet passes, and gets the identity of a file to be created.
    if (!located || (located->found && !S_ISREG(located->found->st_mode))) return std::nullopt;
    return IdentityAt(*located);
}
