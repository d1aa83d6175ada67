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
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/NamedFile.h"
#include "files/UniqueFd.h"
#include "messages/Result.h"

struct Located;  // files/HeldFolders.h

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
};

// What a file found as an output would be, for a file that must never be one
// (the settings file); none when the path leads nowhere an output could go.
std::optional<FileIdentity> IdentityOfOutput(const std::string& path);

struct Output {
    OutputFile file;
    std::string contents;
};

// At the end: every output is written, or none. Each file to replace or create
// goes to its temporary file first; then the devices and pipes are written
// (waiting for a FIFO's reader, saying so after a second; INT, TERM or HUP end
// that wait); only when all that worked do the temporary files take the files'
// places, each old file kept under the temporary's name until every one has
// succeeded, and put back if one fails. A replaced file keeps its owner and
// group where the run may give them, its mode without setuid and setgid, its
// ACL and its extended attributes (security.capability excepted). On a failure
// the temporary files are removed, every file is left as it was, and the
// Failure's one line says what failed and what, if anything, went out (a device
// may have taken its output).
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
