#pragma once

// The operating-system services that the batch mode needs beyond standard C++: the schedule's
// bytes from a file or standard input, the results to standard output, and the processors the
// process may use. They live behind this interface, in one file per system, so that a port
// replaces that one file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace batch_platform {

// A schedule open for reading, closed with the object unless it is standard input.
class ScheduleSource {
public:
    // The file, or standard input for "-"; the system's reason where it cannot be opened.
    [[nodiscard]] static std::variant<ScheduleSource, std::string> open(const std::string& file);
    ScheduleSource(ScheduleSource&& other) noexcept;
    ScheduleSource& operator=(ScheduleSource&&) = delete;
    ScheduleSource(const ScheduleSource&) = delete;
    ScheduleSource& operator=(const ScheduleSource&) = delete;
    ~ScheduleSource();

    // The next bytes, at most size of them, none at the end of the input; the system's reason
    // where reading failed.
    [[nodiscard]] std::variant<std::size_t, std::string> read(char* buffer, std::size_t size);
    // Whether bytes (or the end of the input) can be read within the given milliseconds, 0 to
    // ask only; a read would wait for them otherwise, as on a pipe whose writer is slow. True
    // where the system cannot tell.
    [[nodiscard]] bool readable(int milliseconds) const;

private:
    explicit ScheduleSource(int handle, bool owned) : handle_(handle), owned_(owned) {}
    int handle_;
    bool owned_;
};

// Every byte on standard output, unless the system refuses; the reason then.
[[nodiscard]] std::optional<std::string> writeToStandardOutput(std::string_view bytes);

// A pipe, a terminal or another device named as the file of the results, such as /dev/stdout:
// written as it stands, with nothing to replace. Closed with the object.
class StreamTarget {
public:
    // Whether the path names a FIFO or a device, rather than a regular file or nothing.
    [[nodiscard]] static bool isNamedBy(const std::string& path);
    // The target opened for writing (a FIFO waits for its reader), or the system's reason.
    [[nodiscard]] static std::variant<StreamTarget, std::string> open(const std::string& path);
    StreamTarget(StreamTarget&& other) noexcept;
    StreamTarget& operator=(StreamTarget&&) = delete;
    StreamTarget(const StreamTarget&) = delete;
    StreamTarget& operator=(const StreamTarget&) = delete;
    ~StreamTarget();

    // Every byte, unless the system refuses; the reason then.
    [[nodiscard]] std::optional<std::string> write(std::string_view bytes) const;

private:
    explicit StreamTarget(int handle) : handle_(handle) {}
    int handle_;
};

// While it lives, this thread writes and reads numbers under the C locale's rules, the point as
// decimal separator, whatever LC_NUMERIC the process runs under: a library that prints numbers
// with printf, as libxlsxwriter does, then writes them as a file format wants them.
class ClassicNumbers {
public:
    ClassicNumbers();
    ~ClassicNumbers();
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    void* classic_;  // locale_t
    void* previous_; // locale_t
};

// The processors this process may run on: fewer than the machine has under taskset or in a
// container given a few of them, where more threads than processors only take turns.
[[nodiscard]] unsigned processorsAtHand();

} // namespace batch_platform
