#include "platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<long> directorySyncs{0};

// What a signal handler may read: a fixed buffer and a flag, set with the signals in mind. The
// flag is cleared before the name changes and set once it is whole.
char temporaryPath[4096];
volatile std::sig_atomic_t temporaryNoted = 0;

extern "C" void removeTemporaryAndEnd(int signal) {
    if (temporaryNoted != 0) {
        ::unlink(temporaryPath);
    }
    // The handler was reset to the default as it was entered; the signal, blocked until the
    // handler returns, then ends the process as it would have.
    ::raise(signal);
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// The umask can only be read by setting it, so it is read once; the program never changes it.
mode_t fileCreationMask() {
    static const mode_t mask = [] {
        const mode_t previous = ::umask(0);
        ::umask(previous);
        return previous;
    }();
    return mask;
}

std::filesystem::file_type typeOfMode(mode_t mode) {
    using Type = std::filesystem::file_type;
    return S_ISREG(mode)    ? Type::regular
           : S_ISDIR(mode)  ? Type::directory
           : S_ISFIFO(mode) ? Type::fifo
           : S_ISCHR(mode)  ? Type::character
           : S_ISBLK(mode)  ? Type::block
           : S_ISSOCK(mode) ? Type::socket
                            : Type::unknown;
}

} // namespace

OpenFile::~OpenFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

std::variant<OpenFile, std::error_code> openForReading(const char* path) {
    const int handle = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        return lastError();
    }
    return OpenFile(handle);
}

std::variant<std::filesystem::file_type, std::error_code> typeOf(const OpenFile& file) {
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0) {
        return lastError();
    }
    return typeOfMode(status.st_mode);
}

std::variant<std::size_t, std::error_code> readUpTo(const OpenFile& file, char* buffer,
                                                    std::size_t size) {
    std::size_t used = 0;
    while (used < size) {
        const ssize_t count = ::read(file.handle(), buffer + used, size - used);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (count == 0) {
            break;
        }
        used += static_cast<std::size_t>(count);
    }
    return used;
}

std::variant<std::filesystem::file_status, std::error_code> linkStatus(const char* path) {
    using Type = std::filesystem::file_type;
    struct stat status {};
    if (::lstat(path, &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::filesystem::file_status(Type::not_found);
        }
        return lastError();
    }
    const mode_t mode = status.st_mode;
    const Type type = S_ISLNK(mode) ? Type::symlink : typeOfMode(mode);
    return std::filesystem::file_status(type, static_cast<std::filesystem::perms>(mode & 07777));
}

std::variant<OpenFile, std::error_code>
createLockedFile(const std::string& path, std::optional<std::filesystem::perms> permissions) {
    const mode_t mode = permissions ? static_cast<mode_t>(*permissions) & 07777 : 0666;
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (handle < 0) {
        return lastError();
    }
    OpenFile file(handle);
    // The umask has narrowed the mode that open() was given; only then is a second call needed.
    const bool narrowed = permissions && (mode & fileCreationMask()) != 0;
    if ((narrowed && ::fchmod(handle, mode) != 0) || ::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const std::error_code failure = lastError();
        ::unlink(path.c_str());
        return failure;
    }
    return file;
}

std::variant<std::FILE*, std::error_code> openUnnamedFileIn(const std::string& directory) {
    const std::string place = directory.empty() ? std::string(".") : directory;
    int handle = ::open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, its name removed at once.
        std::string name = place + "/.rcbeam-draft-XXXXXX";
        handle = ::mkostemp(name.data(), O_CLOEXEC);
        if (handle >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (handle < 0) {
        return lastError();
    }
    std::FILE* file = ::fdopen(handle, "w+b");
    if (file == nullptr) {
        const std::error_code failure = lastError();
        ::close(handle);
        return failure;
    }
    return file;
}

std::error_code writeAll(const OpenFile& file, std::string_view bytes) {
    return writeAll(file.handle(), bytes);
}

std::error_code writeAll(int handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(handle, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        // A short write hides the reason; the write of the rest comes back with it.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

std::error_code syncData(const OpenFile& file) {
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        return lastError();
    }
    return {};
}

std::error_code syncDirectory(const char* path) {
    directorySyncs.fetch_add(1, std::memory_order_relaxed);
    const int handle = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return lastError();
    }
    const OpenFile directory(handle);
    if (::fsync(directory.handle()) != 0 && errno != EINVAL) {
        return lastError();
    }
    return {};
}

long directorySyncCount() {
    return directorySyncs.load(std::memory_order_relaxed);
}

std::error_code writeAccess(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 ? std::error_code() : lastError();
}

std::error_code renameOver(const char* from, const char* to) {
    return ::rename(from, to) == 0 ? std::error_code() : lastError();
}

void removeQuietly(const char* path) {
    ::unlink(path);
}

bool lockedByAWriter(const std::filesystem::path& path) {
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        // A file that cannot be looked at is taken for one in use.
        return errno != ENOENT;
    }
    const OpenFile file(handle);
    return ::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

long currentProcessId() {
    // A save names its temporary file by the id on every keystroke; only fork() changes it.
    static long id = [] {
        ::pthread_atfork(nullptr, nullptr, [] { id = static_cast<long>(::getpid()); });
        return static_cast<long>(::getpid());
    }();
    return id;
}

bool processRunning(long processId) {
    if (processId <= 0) {
        return false;
    }
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

void noteTemporaryFile(const std::string& path) {
    temporaryNoted = 0;
    if (path.size() < sizeof temporaryPath) {
        std::memcpy(temporaryPath, path.c_str(), path.size() + 1);
        temporaryNoted = 1;
    }
}

void forgetTemporaryFile() {
    temporaryNoted = 0;
}

void removeTemporaryFileOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

void ignoreFileSizeLimitSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
