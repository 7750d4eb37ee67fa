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
// Whether the process could open that many more at once now.
[[nodiscard]] bool descriptorsLeft(int count);

// The read end of a pipe that gets a byte for each SIGTERM, SIGINT and SIGHUP from now on, in
// place of their default, which ends the process wherever it stands; -1 where the system gives
// no pipe. Interrupted system calls go on.
[[nodiscard]] int terminationSignalPipe();
// Empties the pipe, which does not block.
void drainPipe(int descriptor);

} // namespace desktop_platform
