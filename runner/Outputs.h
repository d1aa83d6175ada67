#pragma once
// What a run leaves behind (the state, a screenshot, a recording), written so
// that nothing already there is destroyed. A regular file is replaced whole: the
// new contents go to a temporary file of a name of its own beside it, which is
// then renamed over it. A symbolic link stays as it is and the file it leads to
// is replaced. A device or a pipe (/dev/null, a FIFO) is written through, and
// so is one of the program's own descriptors by name (/dev/stdout, /dev/fd/N),
// whatever it leads to.
#include <stdexcept>
#include <string>
#include <vector>

// One line naming the option and the file, such as
// `--state: cannot write "s.json": no space left on device`.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file the run reads or writes, and the option that named it.
struct NamedFile {
    std::string option;
    std::string path;
};

// Before the game starts: throws OutputError unless `output` can be written at
// the end. Its folder must take a temporary file (one is made and removed), and
// an existing regular file must be writable.
void CheckOutput(const NamedFile& output);

// Before the game starts: throws OutputError when an output is the same file as
// an input or another output. Devices and pipes are never replaced, so they may
// be shared.
void CheckDistinct(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs);

struct Output {
    NamedFile file;
    std::string contents;
};

// At the end: every output is written, or none. Each goes to its temporary file
// first, then the devices and pipes are written, and only when all that worked
// are the temporary files renamed into place. On a failure the temporary files
// are removed, every file is left as it was (a device may have taken part of its
// output), and OutputError says what failed.
void WriteOutputs(const std::vector<Output>& outputs);
