#include "files/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/UniqueFd.h"
#include "messages/Messages.h"

Result<std::optional<FileIdentity>> ReadFileStream(const NamedFile& file,
                                                   const std::function<Status(std::string_view piece)>& each) {
    const bool standardInput = file.path == "-";
    const auto fail = [&file](int error) {
        return Failure{file.option + ": cannot read " + Quoted(file.path) + ": " + Reason(error)};
    };
    UniqueFd opened;
    if (!standardInput) {
        opened.reset(open(file.path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!opened) return fail(errno);
    }
    const int fd = standardInput ? STDIN_FILENO : opened.get();
    struct stat info {};
    if (fstat(fd, &info) != 0) return fail(errno);
    std::string piece(kFileStreamPiece, '\0');
    for (;;) {
        // A directory opens fine here; the read is what fails, with EISDIR.
        const ssize_t got = read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(errno);
        if (got == 0) break;
        if (Status taken = each(std::string_view(piece).substr(0, static_cast<std::size_t>(got))); !taken) {
            return Failure{taken.error()};
        }
    }
    if (!S_ISREG(info.st_mode)) return std::optional<FileIdentity>();
    return std::optional<FileIdentity>(FileIdentity{info.st_dev, info.st_ino, {}});
}
