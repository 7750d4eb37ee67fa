#include "desktop_platform.h"

#include <cerrno>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <initializer_list>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace desktop_platform {

namespace {

int signalPipeWriteEnd = -1;

extern "C" void writeSignalByte(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

int openSpareDescriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void closeDescriptor(int descriptor) {
    ::close(descriptor);
}

bool descriptorsLeft(int count) {
    // Counted by the numbers below the limit that no descriptor holds, without opening any, so
    // that the count itself takes none from the toolkit's threads while it runs.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return true;
    }
    const rlim_t highest = std::min<rlim_t>(limit.rlim_cur, rlim_t{1} << 20);
    int free = 0;
    for (rlim_t number = 0; number < highest && free < count; ++number) {
        if (::fcntl(static_cast<int>(number), F_GETFD) < 0 && errno == EBADF) {
            ++free;
        }
    }
    return free >= count;
}

int terminationSignalPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    signalPipeWriteEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    return ends[0];
}

void drainPipe(int descriptor) {
    char bytes[64];
    while (::read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

bool descriptorLeft() {
    const int probe = openSpareDescriptor();
    if (probe < 0) {
        return errno != EMFILE && errno != ENFILE;
    }
    ::close(probe);
    return true;
}

} // namespace desktop_platform
