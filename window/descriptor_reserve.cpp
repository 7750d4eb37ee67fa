/*
 * Keeps a spare descriptor open on /dev/null that can be released and taken again, and probes
 * whether another can still be opened.
 */
#include "descriptor_reserve.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

int openSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

DescriptorReserve::DescriptorReserve() : descriptor_(openSpare()) {}

DescriptorReserve::~DescriptorReserve() {
    release();
}

bool DescriptorReserve::descriptorLeft() {
    const int probe = openSpare();
    if (probe < 0) {
        // Only a full process or system table counts as none left, not, say, a missing /dev/null.
        return errno != EMFILE && errno != ENFILE;
    }
    ::close(probe);
    return true;
}

void DescriptorReserve::release() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

void DescriptorReserve::refill() {
    if (descriptor_ < 0) {
        descriptor_ = openSpare();
    }
}
