#include "files/Outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "files/HeldFolders.h"
#include "files/OwnDescriptors.h"
#include "files/StandardDescriptors.h"
#include "files/StopSignalsHeld.h"
#include "files/TemporaryFiles.h"
#include "messages/Messages.h"

namespace {

Spot SpotOf(const Place& place) { return {place.folder.get(), place.folderText, place.name}; }

}  // namespace

Result<OutputFile> OutputFile::Open(const NamedFile& file) {
    Result<OutputFile> output = Found(file);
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
    if (stat(file.path.c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) {
        if (const std::optional<OwnDescriptor> own = OwnDescriptorOn(named)) {
            // What stands in for a descriptor closed at the start is /dev/null,
            // which the player did not ask for by that descriptor's name.
            if (ClosedAtStart(own->fd) && NamedThroughDescriptor(file.path)) {
                return CannotWrite(file, "the descriptor it names was closed when the game started");
            }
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
    return At(file, std::move(*located));
}

Result<OutputFile> OutputFile::In(const NamedFile& file, int folder, const std::string& folderText,
                                  const std::string& name) {
    Located located{{UniqueFd(fcntl(folder, F_DUPFD_CLOEXEC, 0)), folderText, name}, std::nullopt};
    if (!located.place.folder) return CannotWrite(file, Reason(errno));
    struct stat found {};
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
        if (faccessat(spot.folder, spot.name.c_str(), W_OK, AT_EACCESS) != 0) return CannotWrite(file, Reason(errno));
        output.kind_ = Kind::Through;
        output.fifo_ = S_ISFIFO(found->st_mode);
    } else if (Status replaceable = CheckReplaceable(file, spot, found ? &*found : nullptr); !replaceable) {
        return Failure{replaceable.error()};
    }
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
    return FileIdentity{device_, inode_, existed_ ? std::string() : name_};
}

std::optional<FileIdentity> IdentityOfOutput(const std::string& path) {
    const Result<Located> located = Locate({"", path});
    if (!located || (located->found && !S_ISREG(located->found->st_mode))) return std::nullopt;
    return IdentityAt(*located);
}
