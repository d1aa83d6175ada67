#pragma once
// A file read as a stream, a piece at a time as it comes, so that its size in
// bytes does not matter: a regular file, a device, a pipe or standard input.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/NamedFile.h"
#include "messages/Result.h"

// The most bytes one piece holds: few enough that reading a script costs a run
// little beside its keys.
inline constexpr std::size_t kFileStreamPiece = 16384;

// Reads `file` ("-": standard input) to its end, handing each piece to `each`,
// which may end the reading with a failure of its own, given back as it is. A
// read that fails is one line, as in `--keys-file: cannot read "k": is a
// directory`. Gives the file's identity when it is a regular file, and none for
// a device or a pipe, which no file written later can be.
Result<std::optional<FileIdentity>> ReadFileStream(const NamedFile& file,
                                                   const std::function<Status(std::string_view piece)>& each);

// The same for the file `name` of a folder held open as `folder`; `file.path`
// names it in messages. Its links are followed by Locate's rule
// (files/HeldFolders.h): in a folder others may write to, only the reader's
// own and the folder owner's. Only a regular file is read, since a FIFO or a
// device among a folder's files would wait or never end.
Result<std::optional<FileIdentity>> ReadFolderFileStream(int folder, const std::string& name, const NamedFile& file,
                                                         const std::function<Status(std::string_view piece)>& each);
