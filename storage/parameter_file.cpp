#include "parameter_file.h"
#include "parameter_text.h"

#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = StorageError::Kind;

constexpr char kFileName[] = "default.txt";

// The name as the user should see it. The file itself is always opened by its bare name, so a
// directory that cannot be named (removed while we stand in it) still gives a sensible message.
std::string pathInWorkingDirectory() {
    std::error_code failure;
    std::string directory = std::filesystem::current_path(failure).string();
    if (failure || directory.empty()) {
        return kFileName;
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory + kFileName;
}

std::string systemReason(int code) {
    return std::generic_category().message(code);
}

std::string notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a directory, not a regular file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return "it is not a regular file";
}

class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(descriptor_); }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

StorageError fileError(Kind kind, std::string detail) {
    return StorageError{kind, pathInWorkingDirectory(), std::move(detail)};
}

// Qt's reason where it has one; without an error of its own it would only say "Unknown error".
std::string reasonOf(const QSaveFile& file, const char* fallback) {
    std::string reason =
        file.error() == QFileDevice::NoError ? std::string() : file.errorString().toStdString();
    return reason.empty() ? fallback : reason;
}

std::string withFullStop(std::string text) {
    if (text.empty() || text.back() != '.') {
        text += '.';
    }
    return text;
}

std::string quoted(const std::string& detail) {
    return detail.empty() ? std::string() : " (\"" + detail + "\")";
}

} // namespace

std::string valueFaultText(std::string_view name, StorageError::Kind kind,
                           const std::string& excerpt) {
    std::string text(name);
    if (kind == StorageError::Kind::OutOfRange) {
        return text + quoted(excerpt) + " is too large for a number.";
    }
    return text + (excerpt.empty() ? " is empty." : quoted(excerpt) + " is not a number.");
}

std::string StorageError::message() const {
    const std::string reading = "Cannot read " + path + ": ";
    const std::string value = "value " + std::to_string(valueNumber);
    switch (kind) {
    case Kind::Missing:
        return reading + "there is no such file.";
    case Kind::Unreadable:
        return reading + withFullStop(detail.empty() ? "it cannot be read" : detail);
    case Kind::TooLarge:
        return reading + "the seven values do not fit in its first " +
               std::to_string(kParameterTextLimit) + " bytes.";
    case Kind::TooFewValues:
        return reading + "it holds " +
               (valuesFound == 0   ? std::string("no values")
                : valuesFound == 1 ? std::string("1 value")
                                   : std::to_string(valuesFound) + " values") +
               ", seven are needed.";
    case Kind::NotANumber:
    case Kind::OutOfRange:
        return reading + valueFaultText(value, kind, detail);
    case Kind::NotWritten:
        return "Cannot write " + path + ": " +
               withFullStop(detail.empty() ? "it could not be replaced" : detail);
    }
    return reading + withFullStop(detail);
}

std::optional<StorageError> bacaData(SectionParameters& record) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the check below turns
    // it away before any read.
    const int descriptor = ::open(kFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int code = errno;
        return code == ENOENT ? fileError(Kind::Missing, {})
                              : fileError(Kind::Unreadable, systemReason(code));
    }
    const OpenFile file(descriptor);
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        return fileError(Kind::Unreadable, systemReason(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return fileError(Kind::Unreadable, notRegularReason(status.st_mode));
    }

    // One byte past the limit tells a file that ends there from one that goes on.
    std::string buffer(kParameterTextLimit + 1, '\0');
    std::size_t used = 0;
    while (used < buffer.size()) {
        const ssize_t count = ::read(file.descriptor(), buffer.data() + used, buffer.size() - used);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError(Kind::Unreadable, systemReason(errno));
        }
        if (count == 0) {
            break;
        }
        used += static_cast<std::size_t>(count);
    }
    const bool moreFollows = used > kParameterTextLimit;
    const std::string_view text(buffer.data(), moreFollows ? kParameterTextLimit : used);

    auto parsed = parametersFromText(text, moreFollows);
    if (auto* error = std::get_if<StorageError>(&parsed)) {
        error->path = pathInWorkingDirectory();
        return std::move(*error);
    }
    record = std::get<SectionParameters>(parsed);
    return std::nullopt;
}

std::optional<StorageError> saveData(const SectionParameters& record) {
    if (const auto position = firstNonFiniteValue(record)) {
        StorageError error = fileError(Kind::NotWritten, "value " + std::to_string(*position) +
                                                             " is infinite or not a number");
        error.valueNumber = *position;
        return error;
    }
    if (auto reason = replaceFileAtomically(kFileName, parameterFileText(record))) {
        return fileError(Kind::NotWritten, std::move(*reason));
    }
    return std::nullopt;
}

std::optional<std::string> replaceFileAtomically(const std::string& path, std::string_view text) {
    // QSaveFile writes a temporary file beside the target and renames it over the target, so an
    // interrupted save leaves the previous file whole; without commit() its destructor throws the
    // temporary file away. Unbuffered, because Qt 6.4 ignores a failure of the buffer's flush
    // inside commit() and renames the cut-off file into place (seen with a full file size limit);
    // written straight through, a short write shows in the count. commit() syncs too but
    // ignores the outcome, so the sync is made and checked here first.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return reasonOf(file, "the new file could not be created");
    }
    // A short write hides the system's reason; the next write of the rest fails with it.
    const auto size = static_cast<qint64>(text.size());
    for (qint64 written = 0; written < size;) {
        const qint64 count = file.write(text.data() + written, size - written);
        if (count <= 0) {
            return reasonOf(file, "the new file could not be written");
        }
        written += count;
    }
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        return systemReason(errno);
    }
    if (!file.commit()) {
        return reasonOf(file, "the new file could not be put in place");
    }
    return std::nullopt;
}
