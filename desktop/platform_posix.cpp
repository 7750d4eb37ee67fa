#include "desktop_platform.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace desktop_platform {

int openSpareDescriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void closeDescriptor(int descriptor) {
    ::close(descriptor);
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
