#pragma once
// What a file that replaces another keeps of it.
#include <sys/stat.h>
#include <sys/types.h>

// Gives `replacement` what the replaced file `old` has: its owner and group
// where the run may give them (as root; else the group, where the program is in
// it), its mode (`was`) without setuid and setgid, its ACL and its extended
// attributes (security.capability excepted). The last two only from a file the
// run may read (`readable`): the attributes themselves ask for that.
void KeepMetadata(int old, bool readable, const struct stat& was, int replacement);

// The mode a new file gets from the process's umask.
mode_t NewFileMode();
