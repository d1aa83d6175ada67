#pragma once
// A temporary file beside a file to be replaced or created, which takes that
// file's place once it is written, and what would stop it from doing so.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "files/NamedFile.h"
#include "files/UniqueFd.h"
#include "messages/Result.h"

// Where a file is to be made or checked: a folder held open, how messages name
// it, and the name in it.
struct Spot {
    int folder;
    const std::string& folderText;
    const std::string& name;
};

struct Temporary {
    UniqueFd fd;
    std::string name;
};

// A file of a name of its own beside the output, hidden and named after it
// (".s.json.Xa12Bc"), so that a folder's listing shows whose it is. Created with
// `mode`, and never over a name that is taken.
Result<Temporary> CreateTemporary(const NamedFile& file, const Spot& place, mode_t mode);

// What would make the file's replacement (or creation, when `existing` is
// null) fail at the end, found before: a rename in an immutable or append-only
// folder, over an immutable or append-only file, or over another user's file in
// a sticky folder, is refused.
Status CheckReplaceable(const NamedFile& file, const Spot& place, const struct stat* existing);
