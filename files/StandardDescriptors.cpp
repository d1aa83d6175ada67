#include "files/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "messages/Messages.h"

namespace {

std::array<bool, 3> closedAtStart{};

}  // namespace

Status OpenStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart[static_cast<std::size_t>(fd)] = true;
        // The lowest free number, which is `fd`: those below it are open by now.
        // Not closed on exec, as a standard descriptor never is.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) {
            return Failure{"descriptor " + std::to_string(fd) +
                           " is closed and /dev/null cannot be opened in its place: " + Reason(errno)};
        }
    }
    return Ok();
}

bool ClosedAtStart(int fd) { return fd >= 0 && fd < 3 && closedAtStart[static_cast<std::size_t>(fd)]; }
