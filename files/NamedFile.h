#pragma once
// A file the program reads or writes, as the player named it and as the system
// knows it, and how a failure to write it is told.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "messages/Messages.h"
#include "messages/Result.h"

// A file, and what named it in messages: the option on the command line, or
// what the game keeps it for.
struct NamedFile {
    std::string option;
    std::string path;
};

// A file as the system knows it: its device and inode. A file not there yet is
// its folder's device and inode and the name it will have there.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // empty for a file that exists
    bool operator==(const FileIdentity&) const = default;
};

inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "--state: cannot write "s.json": permission denied".
inline Failure CannotWrite(const NamedFile& file, const std::string& reason) {
    return Failure{file.option + ": cannot write " + Quoted(file.path) + ": " + reason};
}
