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
    // Well above what a window and a file dialog were seen to take (fewer than ten), and well
    // below any limit a desktop sets (1024 and more).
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
