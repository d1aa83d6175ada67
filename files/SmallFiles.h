#pragma once
// The small text files a player edits by hand, read whole: never one of great
// size (a sparse file costs its size to read), and never a pipe or a device,
// which could keep the reader waiting for good.
#include <cstddef>
#include <optional>
#include <string>

#include "messages/Result.h"

// The most a small file holds.
inline constexpr std::size_t kSmallFileBytes = std::size_t{64} << 10;

// The rest of the regular file open as `fd`, or why not, as the tail of a
// sentence about the file: "cannot be read (...)", "is larger than 64 KiB".
Result<std::string> ReadSmallFile(int fd);

// What the file at `path` (a link followed) holds: none for a name not taken.
// Looked at before it is opened, so that a pipe or a device is never opened;
// anything but a regular file fails, "is a directory", "is not a regular file".
Result<std::optional<std::string>> LoadSmallFile(const std::string& path);
