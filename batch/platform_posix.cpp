/*
 * Gives a batch run its input, output, number locale and processor count through POSIX calls.
 * Failures to open, read or write come back as the system's message text, in place of the object
 * or count, or as the only result of a write. A ScheduleSource or StreamTarget holds one
 * descriptor, handed over on a move so that only the last holder closes it.
 */
#include "batch_platform.h"

#include "platform.h"

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace batch_platform {

namespace {

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

} // namespace

std::variant<ScheduleSource, std::string> ScheduleSource::open(const std::string& file) {
    if (file == "-") {
        // Standard input is not owned, so the destructor leaves it open.
        return ScheduleSource(STDIN_FILENO, false);
    }
    const int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return systemReason(errno);
    }
    return ScheduleSource(handle, true);
}

ScheduleSource::ScheduleSource(ScheduleSource&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owned_(std::exchange(other.owned_, false)) {}

ScheduleSource::~ScheduleSource() {
    if (owned_) {
        ::close(handle_);
    }
}

std::variant<std::size_t, std::string> ScheduleSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(handle_, buffer, size);
        if (count >= 0) {
            // 0 is the end of the input; fewer bytes than asked for is no error.
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return systemReason(errno);
        }
    }
}

bool ScheduleSource::readable(int milliseconds) const {
    pollfd input{handle_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&input, 1, milliseconds);
        if (ready >= 0) {
            return ready > 0;
        }
        if (errno != EINTR) {
            // A failed poll counts as readable, so that the caller is not kept waiting.
            return true;
        }
    }
}

std::optional<std::string> writeToStandardOutput(std::string_view bytes) {
    // Through the storage's one write loop, which also serves a descriptor it does not own.
    if (const std::error_code failure = platform::writeAll(STDOUT_FILENO, bytes)) {
        return failure.message();
    }
    return std::nullopt;
}

// uselocale changes the calling thread alone, so the object must end on the thread that made it.
ClassicNumbers::ClassicNumbers()
    : classic_(::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
      previous_(nullptr) {
    if (classic_ != nullptr) {
        previous_ = ::uselocale(static_cast<locale_t>(classic_));
    }
}

// The earlier locale goes back first, as one still in use must not be freed.
ClassicNumbers::~ClassicNumbers() {
    if (classic_ != nullptr) {
        ::uselocale(static_cast<locale_t>(previous_));
        ::freelocale(static_cast<locale_t>(classic_));
    }
}

// stat follows links, so a link to a FIFO counts too; a path that does not exist gives false.
bool StreamTarget::isNamedBy(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

std::variant<StreamTarget, std::string> StreamTarget::open(const std::string& path) {
    int handle = -1;
    do {
        // Without O_CREAT the target must exist already. Opening a FIFO waits for its reader, and
        // a signal may interrupt that wait.
        handle = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return systemReason(errno);
    }
    return StreamTarget(handle);
}

StreamTarget::StreamTarget(StreamTarget&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

StreamTarget::~StreamTarget() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

std::optional<std::string> StreamTarget::write(std::string_view bytes) const {
    if (const std::error_code failure = platform::writeAll(handle_, bytes)) {
        return failure.message();
    }
    return std::nullopt;
}

unsigned processorsAtHand() {
#ifdef __linux__
    // Counts the processors this thread may run on: 2 where it is bound to 2 of 16.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::thread::hardware_concurrency();
}

} // namespace batch_platform
