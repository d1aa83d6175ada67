#pragma once
// A path followed by hand, one name at a time through descriptors held open, so
// that every link is looked at before it is followed and the folder found is
// the one kept: a name swapped for a link afterwards changes nothing.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/NamedFile.h"
#include "files/UniqueFd.h"
#include "messages/Result.h"

// Where a path leads: the folder of its last name, held open, and that name.
struct Place {
    UniqueFd folder;
    std::string folderText;  // how messages name the folder
    std::string name;
};

// Where a path leads, every link followed: the place and what is there (none
// for a name not taken yet).
struct Located {
    Place place;
    std::optional<struct stat> found;
};

// Follows `file`'s path, relative to the working folder unless it starts with
// '/', to where it ends. A link in a folder where others than its owner may
// add names (a sticky or a world-writable one) is followed only when it is the
// follower's own or the folder owner's, as the kernel's protected_symlinks has
// it, whatever the kernel is set to: else anyone could lead root's output onto
// root's files. One line, as CannotWrite words it, says what is wrong.
Result<Located> Locate(const NamedFile& file);

// Follows `name`, a name in the held `folder`, to where its links lead, by
// Locate's rule for links, to read what is there; `file` names it in
// messages, which say "OPTION: cannot read "PATH": REASON".
Result<Located> LocateInFolder(int folder, const std::string& name, const NamedFile& file);

// What a file written at `located` would create or replace.
std::optional<FileIdentity> IdentityAt(const Located& located);

// A folder the game keeps files in, made where it is missing and held open.
// Its path is followed as an output's is, and more warily, since the game
// removes its old files there: in a folder others may write to, no name of
// another user's is gone through, a folder any more than a link, for either
// could lead anywhere. One line, "cannot make FOLDER: REASON", says what is
// wrong.
Result<UniqueFd> HoldKeptFolder(const std::string& path);
