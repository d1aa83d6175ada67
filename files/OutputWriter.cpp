// The writing of outputs: each file to its temporary file, the devices and
// pipes written through, then every temporary file in its file's place, or all
// of it undone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/KeptMetadata.h"
#include "files/Outputs.h"
#include "files/SmallFiles.h"
#include "files/TemporaryFiles.h"
#include "files/WritingThrough.h"
#include "messages/Messages.h"

namespace {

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
    // With `rewrite`, each file's contents are made from what it holds as it is replaced.
    explicit OutputWriter(std::vector<Output>& outputs, const Rewrite* rewrite = nullptr)
        : outputs_(outputs), rewrite_(rewrite) {}

    Status Write() {
        // The devices and pipes opened now, and the descriptors already open.
        std::vector<std::pair<Output*, UniqueFd>> through;
        for (Output& output : outputs_) {
            const OutputFile& file = output.file;
            if (file.stream_ && file.stream_->failed) {
                return Failed(CannotWrite(file.file_, *file.stream_->failed).message);
            }
            if (file.kind_ == OutputFile::Kind::Replaced) continue;
            UniqueFd opened;
            if (file.ThroughFd() < 0) {
                Result<UniqueFd> fd = file.OpenThrough(signals_);
                if (!fd) return Failed(fd.error());
                opened = std::move(*fd);
            }
            through.emplace_back(&output, std::move(opened));
        }
        for (Output& output : outputs_) {
            if (output.file.kind_ != OutputFile::Kind::Replaced) continue;
            if (Status staged = Stage(output); !staged) return Failed(staged.error());
        }
        for (auto& [output, opened] : through) {
            const NamedFile& file = output->file.file_;
            const OutputFile::Streamed* stream = output->file.stream_.get();
            const int fd = opened ? opened.get() : output->file.ThroughFd();
            const Sent sent = SendAll(fd, stream ? stream->pending : output->contents, signals_);
            if (sent.bytes > 0 || (stream && stream->wentOut)) wentOut_.push_back(file.path);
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

    // The output's contents in a temporary file beside it, on the disk: a
    // streamed output's own, written to its end.
    Status Stage(Output& output) {
        OutputFile& file = output.file;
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
        // On the list before anything more is written to it, to be removed on a failure.
        if (file.stream_) {
            pending_.push_back({&output, std::move(file.stream_->temp), {}, file.stream_->private_});
        } else {
            Result<Temporary> temp = CreateTemporary(file.file_, spot, exists ? 0600 : 0666);
            if (!temp) return Failure{temp.error()};
            pending_.push_back({&output, std::move(*temp), {}, exists});
        }
        return rewrite_ ? Ok() : Fill(pending_.back());
    }

    // The output's contents on the disk; the rest of a streamed output's.
    Status Fill(Pending& pending) {
        const int fd = pending.temp.fd.get();
        const OutputFile::Streamed* stream = pending.output->file.stream_.get();
        const Sent sent = SendAll(fd, stream ? stream->pending : pending.output->contents, signals_);
        int error = sent.error;
        // A full disk may only show when the data goes out.
        if (error == 0 && fsync(fd) != 0) error = errno;
        if (error == 0 && fstat(fd, &pending.written) != 0) error = errno;
        if (error != 0) return CannotWrite(File(pending), Reason(error));
        return Ok();
    }

    // The temporary file written afresh from what the file holds now.
    Status Refill(Pending& pending, std::optional<std::string_view> standing) {
        pending.output->contents = (*rewrite_)(standing);
        if (ftruncate(pending.temp.fd.get(), 0) != 0 || lseek(pending.temp.fd.get(), 0, SEEK_SET) != 0) {
            return CannotWrite(File(pending), Reason(errno));
        }
        return Fill(pending);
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
                if (rewrite_) {
                    if (Status written = Refill(pending, std::nullopt); !written) return written;
                }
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
            if (rewrite_) {
                if (!readable) return CannotWrite(File(pending), "it cannot be read (" + Reason(EACCES) + ")");
                const Result<std::string> standing = ReadSmallFile(old.get());
                if (!standing) return CannotWrite(File(pending), "it " + standing.error());
                if (Status written = Refill(pending, *standing); !written) return written;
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
    const Rewrite* rewrite_;
    SignalsHeld signals_;
    std::vector<Pending> pending_;
    std::vector<std::string> wentOut_;  // the devices and pipes that took some of their output
};

Status WriteOutputs(std::vector<Output> outputs) { return OutputWriter(outputs).Write(); }

Status WriteOutput(const NamedFile& file, std::string contents) {
    Result<OutputFile> found = OutputFile::Found(file);
    if (!found) return Failure{found.error()};
    std::vector<Output> outputs;
    outputs.push_back({std::move(*found), std::move(contents)});
    return WriteOutputs(std::move(outputs));
}

Status RewriteOutput(const NamedFile& file, const Rewrite& rewrite) {
    Result<OutputFile> found = OutputFile::Found(file);
    if (!found) return Failure{found.error()};
    if (!found->Replaces()) return CannotWrite(file, "it is not a regular file");
    std::vector<Output> outputs;
    outputs.push_back({std::move(*found), {}});
    return OutputWriter(outputs, &rewrite).Write();
}
