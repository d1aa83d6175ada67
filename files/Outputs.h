#pragma once
// Files written so that nothing already there is destroyed, and all of them or
// none: what a run leaves behind (the state, a screenshot, a recording), and
// the settings, screenshots and runs the game keeps.
//
// An output is found once, before the game: its folder is opened then and held,
// and everything after goes through that folder, so a name swapped for a link
// during the run changes nothing. A regular file there is replaced whole, by a
// temporary file of a name of its own beside it that takes the file's place;
// a symbolic link is followed and the file it leads to replaced, unless it is
// another user's link in a folder that others may write to. A device or a pipe
// is written through, and so is any name that leads to one of the program's own
// descriptors (/dev/stdout, /proc/self/fd/1, or the file that `>> log` opened).
// An output too long to hold is streamed: written as it is made, from the
// game's start, to its temporary file or through, and put in place at the end
// with the others.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/NamedFile.h"
#include "files/TemporaryFiles.h"
#include "files/UniqueFd.h"
#include "messages/Result.h"

struct Located;     // files/HeldFolders.h
class SignalsHeld;  // files/WritingThrough.h

// Where an output goes, found and checked before the game and kept until it is
// written.
class OutputFile {
public:
    // Finds where `file` goes and checks that it can be written there at the end:
    // a new file's folder must take a temporary file (one is made and removed);
    // a file to be replaced must be writable, neither immutable nor append-only,
    // nor another user's in a sticky folder; a descriptor must be open for
    // writing. One line says what is wrong.
    static Result<OutputFile> Open(const NamedFile& file);
    // As Open, without the temporary file: for a file written at once, whose
    // own temporary file is that check.
    static Result<OutputFile> Found(const NamedFile& file);
    // The same for the file `name` in a folder already held open, `folder`
    // (`folderText` names it), as the game's kept folders are: never a link.
    static Result<OutputFile> In(const NamedFile& file, int folder, const std::string& folderText,
                                 const std::string& name);

    const NamedFile& file() const { return file_; }
    // The file this output creates or replaces; none when it is written through
    // (a device, a pipe, one of the program's descriptors), which may be shared.
    std::optional<FileIdentity> Replaces() const;

    // From now on, before the game, the output is written as it is made rather
    // than all at the end: a file to replace or create gets its temporary file
    // now, a device or pipe is opened now (a FIFO's reader waited for, said
    // after a second, and given up at INT, TERM or HUP), one of the program's
    // descriptors is written through. What was streamed takes its place with
    // the other outputs in WriteOutputs, its Output's contents empty. One line
    // says what is wrong.
    Status StartStream();
    // Adds `bytes` to what was streamed, written out a piece at a time. A
    // failure is the reason alone, for StreamFailed; nothing is written after
    // it. A stop signal that came while a full pipe was waited for is passed on.
    Status Stream(std::string_view bytes);
    // Gives the stream up for `reason`, its own failure or that of what made
    // its bytes: its temporary file is removed, and the Failure's one line says
    // why and what went out.
    Failure StreamFailed(const std::string& reason);

private:
    friend class OutputWriter;
    static Result<OutputFile> At(const NamedFile& file, Located located);
    enum class Kind {
        Replaced,    // a regular file, or one to be created: `folder` and `name`
        Through,     // a device or a pipe, opened at the end by `name` in `folder`
        Descriptor,  // one of the program's open descriptors, duplicated in `descriptor`
    };

    NamedFile file_;
    Kind kind_ = Kind::Replaced;
    UniqueFd folder_;
    std::string folderText_;  // how messages name the folder
    std::string name_;
    // What the name led to at the check: for Replaced, the file to replace, or
    // the folder when there was none (`existed` false); for Through, the device
    // or pipe itself.
    bool existed_ = false;
    bool fifo_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    UniqueFd descriptor_;

    // What a stream has written, and where.
    struct Streamed {
        Streamed() = default;
        ~Streamed();  // removes the temporary file, unless it was taken to be put in place
        Streamed(const Streamed&) = delete;
        Streamed& operator=(const Streamed&) = delete;

        int folder = -1;                    // the temporary file's: the output's own
        Temporary temp;                     // for Replaced
        bool private_ = false;              // created for its owner alone, to take on a replaced file's mode
        UniqueFd through;                   // for Through: the device or pipe, opened at the start
        std::string pending;                // the bytes not yet written out
        bool wentOut = false;               // a device, pipe or descriptor took some
        std::optional<std::string> failed;  // why the stream stopped
    };

    // The device, pipe or descriptor an output is written through, opened or
    // not yet; -1 for a file that is replaced.
    int ThroughFd() const;
    // Opens a device or pipe by its name in its folder, checked to be the same
    // one; a FIFO once it has a reader.
    Result<UniqueFd> OpenThrough(SignalsHeld& signals) const;
    // Writes out the bytes streamed so far; a failure is the reason alone.
    Status Flush();

    // Last, so that it goes while the folder of its temporary file is still held.
    std::unique_ptr<Streamed> stream_;
};

// What a file found as an output would be, for a file that must never be one
// (the settings file); none when the path leads nowhere an output could go.
std::optional<FileIdentity> IdentityOfOutput(const std::string& path);

struct Output {
    OutputFile file;
    std::string contents;  // all of it; nothing for a streamed output
};

// At the end: every output is written, or none. Each file to replace or create
// goes to its temporary file first (a streamed one's is written to its end);
// then the devices and pipes are written (waiting for a FIFO's reader, saying
// so after a second; INT, TERM or HUP end that wait); only when all that
// worked do the temporary files take the files' places, each old file kept
// under the temporary's name until every one has succeeded, and put back if
// one fails. A replaced file keeps its owner and group where the run may give
// them, its mode without setuid and setgid, its ACL and its extended
// attributes (security.capability excepted). On a failure the temporary files
// are removed, every file is left as it was, and the Failure's one line says
// what failed and what, if anything, went out (a device may have taken its
// output).
Status WriteOutputs(std::vector<Output> outputs);

// One output opened and written at once, for those that are not the run's
// (a screenshot taken with its key, a kept run).
Status WriteOutput(const NamedFile& file, std::string contents);

// What replaces a small file (files/SmallFiles.h), made from what it holds:
// none for a file not there.
using Rewrite = std::function<std::string(std::optional<std::string_view> standing)>;

// One regular file, or one to create, written at once from what it holds as
// it is replaced (the settings file, edited while the game ran or not): the
// writer's one look at the file before it swaps the new one in reads it, and
// `rewrite` makes the new text from that. A file swapped for another meanwhile
// is looked at again. Anything but a regular file, and one that cannot be read
// or is larger than a small file, is left as it is.
Status RewriteOutput(const NamedFile& file, const Rewrite& rewrite);
