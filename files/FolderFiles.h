#pragma once
// A folder the player names, to read the files in it one by one: held open, so
// that each is read from the folder listed whatever its path leads to since.
#include <optional>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "messages/Result.h"

struct FolderFiles {
    UniqueFd folder;
    // What is in it but folders (and links to folders) and hidden names
    // (.name), in byte order; each read with ReadFolderFileStream
    // (files/FileStream.h).
    std::vector<std::string> names;
};

// The files of the folder `path` names, following its links as any path the
// player names is followed; none when it names no folder (or nothing), for it
// to be read as a file, which says what is wrong. A folder that cannot be
// listed fails with the reason alone, as strerror words it.
Result<std::optional<FolderFiles>> FilesOfFolder(const std::string& path);
