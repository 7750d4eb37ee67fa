#include "descriptor_reserve.h"

#include "desktop_platform.h"

DescriptorReserve::DescriptorReserve() : descriptor_(desktop_platform::openSpareDescriptor()) {}

DescriptorReserve::~DescriptorReserve() {
    release();
}

bool DescriptorReserve::descriptorLeft() {
    return desktop_platform::descriptorLeft();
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
