#include "descriptor_reserve.h"

#include "desktop_platform.h"

DescriptorReserve::DescriptorReserve() : descriptor_(desktop_platform::openSpareDescriptor()) {}

DescriptorReserve::~DescriptorReserve() {
    release();
}

bool DescriptorReserve::descriptorLeft() {
    return desktop_platform::descriptorLeft();
}

bool DescriptorReserve::enoughForANewWindow() {
    // A process allowed 13 or 14 descriptors in all was seen to end when a window opened, and
    // one allowed 3 to wait for good: 32 free leaves room for a window and a dialog, and lies
    // far below any limit a desktop sets (1024 and more).
    constexpr int kForANewWindow = 32;
    return desktop_platform::descriptorsLeft(kForANewWindow);
}

void DescriptorReserve::release() {
    if (descriptor_ >= 0) {
        desktop_platform::closeDescriptor(descriptor_);
        descriptor_ = -1;
    }
}

void DescriptorReserve::refill() {
    if (descriptor_ < 0) {
        descriptor_ = desktop_platform::openSpareDescriptor();
    }
}
