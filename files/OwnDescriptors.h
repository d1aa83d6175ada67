#pragma once
// The program's own open descriptors, found by the file they are open on.
#include <sys/stat.h>

#include <optional>
#include <string>

// One of the program's descriptors open on the file `named`, preferring one open
// for writing: how /dev/stdout, /dev/fd/1, /proc/self/fd/1 and any other
// spelling of them are known, and the file a `>> log` opened. (cppcheck sees no
// use of the members through std::optional.)
struct OwnDescriptor {
    // cppcheck-suppress unusedStructMember
    int fd;
    // cppcheck-suppress unusedStructMember
    bool writable;
};

std::optional<OwnDescriptor> OwnDescriptorOn(const struct stat& named);

// Whether `path` reaches its file through a descriptor's name (/proc/self/fd/1,
// /dev/stdout, /dev/fd/1, as the kernel's magic links have it) rather than a
// name of the file's own; true where the system cannot tell.
bool NamedThroughDescriptor(const std::string& path);
