#pragma once

// The operating-system services that the windows need beyond Qt: descriptors held in reserve.
// They live behind this interface, in one file per system, so that a port replaces that one
// file.

namespace desktop_platform {

// A descriptor that stands for nothing but itself, or a negative number where none was free.
[[nodiscard]] int openSpareDescriptor();
void closeDescriptor(int descriptor);

// Whether the process could open one more descriptor now: false only where the process or the
// system has run out of them, not for any other failure.
[[nodiscard]] bool descriptorLeft();

} // namespace desktop_platform
