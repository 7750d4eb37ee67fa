#include "parameter_file.h"

#include "field_value.h"
#include "parameter_text.h"
#include "platform.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;
using Kind = StorageError::Kind;

constexpr char kFileName[] = "default.txt";
// Marks a temporary file as one of this program's saves: ".NAME.rcbeam-PID-RANDOM" beside NAME.
constexpr std::string_view kTemporaryMark = ".rcbeam-";
constexpr std::size_t kRandomDigits = 16;
// A save holds its temporary file for milliseconds; one this old that nobody holds is a leftover
// even if its writer's process id now belongs to another program.
constexpr auto kLeftoverAge = std::chrono::minutes(1);
// As many links as the system itself follows before it gives up.
constexpr int kLinkHops = 40;
constexpr char kReadOnly[] = "the file is read-only (it has no write permission)";

// The name as the user should see it. The file itself is always opened by its bare name, so a
// directory that cannot be named (removed while we stand in it) still gives a sensible message.
std::string pathInWorkingDirectory() {
    std::error_code failure;
    std::string directory = fs::current_path(failure).string();
    if (failure || directory.empty()) {
        return kFileName;
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory + kFileName;
}

// A directory that was removed while the program stands in it has no links left; the system
// would only say that the file is missing or that the operation is not permitted.
bool workingDirectoryRemoved() {
    std::error_code failure;
    return fs::hard_link_count(".", failure) == 0 && !failure;
}

constexpr char kNoWorkingDirectory[] = "the working directory no longer exists";

std::string systemReason(std::error_code code) {
    return std::generic_category().message(code.value());
}

std::string notRegularReason(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "it is a directory, not a regular file";
    case fs::file_type::fifo:
        return "it is a FIFO, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block:
        return "it is a device, not a regular file";
    case fs::file_type::socket:
        return "it is a socket, not a regular file";
    default:
        return "it is not a regular file";
    }
}

StorageError fileError(Kind kind, std::string detail) {
    return StorageError{kind, pathInWorkingDirectory(), std::move(detail)};
}

std::string withFullStop(std::string text) {
    if (text.empty() || text.back() != '.') {
        text += '.';
    }
    return text;
}

// What a save replaces: the path itself, or the end of its chain of symbolic links, so that a
// link to the file still leads to the saved text afterwards.
struct SaveTarget {
    std::string path;
    fs::file_status status; // not_found where there is no file yet
};

std::variant<SaveTarget, std::error_code> saveTargetOf(std::string path) {
    for (int hop = 0; hop < kLinkHops; ++hop) {
        const auto found = platform::linkStatus(path.c_str());
        if (const auto* failure = std::get_if<std::error_code>(&found)) {
            return *failure;
        }
        const fs::file_status status = std::get<fs::file_status>(found);
        if (!fs::is_symlink(status)) {
            return SaveTarget{std::move(path), status};
        }
        std::error_code failure;
        fs::path link = fs::read_symlink(path, failure);
        if (failure) {
            return failure;
        }
        path =
            (link.is_absolute() ? std::move(link) : fs::path(path).parent_path() / link).string();
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// Made of plain strings: a save runs on every keystroke, and a path object splits its text
// into parts on every construction.
std::string temporaryPathFor(std::string_view target) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char digits[kRandomDigits];
    const auto end = std::to_chars(digits, digits + kRandomDigits, random() | (1ULL << 63), 16);
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string name(target.substr(0, nameStart));
    name += '.';
    name += target.substr(nameStart);
    name += kTemporaryMark;
    name += std::to_string(platform::currentProcessId());
    name += '-';
    name.append(digits, end.ptr);
    return name;
}

// The process id in the name of one of this program's temporary files, or nothing for any other
// name.
std::optional<long> writerOfTemporary(std::string_view name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark == 0) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(mark + kTemporaryMark.size());
    long processId = 0;
    const auto [afterId, status] =
        std::from_chars(rest.data(), rest.data() + rest.size(), processId);
    const std::string_view random = rest.substr(static_cast<std::size_t>(afterId - rest.data()));
    const bool randomDigits =
        random.size() == kRandomDigits + 1 && random.front() == '-' &&
        random.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
    if (status != std::errc{} || processId <= 0 || !randomDigits) {
        return std::nullopt;
    }
    return processId;
}

bool leftoverOfAGoneWriter(const fs::directory_entry& entry) {
    std::error_code failure;
    if (!entry.is_regular_file(failure) || entry.is_symlink(failure)) {
        return false;
    }
    const auto writer = writerOfTemporary(entry.path().filename().string());
    if (!writer || platform::lockedByAWriter(entry.path())) {
        return false;
    }
    // Our own id on a file that we do not hold is a leftover of an earlier process that had it.
    if (*writer == platform::currentProcessId() || !platform::processRunning(*writer)) {
        return true;
    }
    const auto written = fs::last_write_time(entry.path(), failure);
    return !failure && fs::file_time_type::clock::now() - written > kLeftoverAge;
}

void removeLeftoversIn(const fs::path& directory) {
    std::error_code failure;
    for (fs::directory_iterator entries(directory, failure), end; !failure && entries != end;
         entries.increment(failure)) {
        if (leftoverOfAGoneWriter(*entries)) {
            std::error_code ignored;
            fs::remove(entries->path(), ignored);
        }
    }
}

} // namespace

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
        return reading + valueFaultText(value, FieldFault::NotANumber, detail);
    case Kind::OutOfRange:
        return reading + valueFaultText(value, FieldFault::OutOfRange, detail);
    case Kind::NotWritten:
        return "Cannot write " + path + ": " +
               withFullStop(detail.empty() ? "it could not be replaced" : detail);
    }
    return reading + withFullStop(detail);
}

std::optional<StorageError> bacaData(SectionParameters& record) {
    auto opened = platform::openForReading(kFileName);
    if (const auto* failure = std::get_if<std::error_code>(&opened)) {
        if (*failure != std::errc::no_such_file_or_directory) {
            return fileError(Kind::Unreadable, systemReason(*failure));
        }
        return workingDirectoryRemoved() ? fileError(Kind::Unreadable, kNoWorkingDirectory)
                                         : fileError(Kind::Missing, {});
    }
    const auto& file = std::get<platform::OpenFile>(opened);
    const auto type = platform::typeOf(file);
    if (const auto* failure = std::get_if<std::error_code>(&type)) {
        return fileError(Kind::Unreadable, systemReason(*failure));
    }
    if (std::get<fs::file_type>(type) != fs::file_type::regular) {
        return fileError(Kind::Unreadable, notRegularReason(std::get<fs::file_type>(type)));
    }

    // One byte past the limit tells a file that ends there from one that goes on.
    std::string buffer(kParameterTextLimit + 1, '\0');
    const auto read = platform::readUpTo(file, buffer.data(), buffer.size());
    if (const auto* failure = std::get_if<std::error_code>(&read)) {
        return fileError(Kind::Unreadable, systemReason(*failure));
    }
    const std::size_t used = std::get<std::size_t>(read);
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

namespace {

// The directory whose sync the saves of default.txt have left for later; empty when none has.
std::string& directoryToSync() {
    static std::string directory;
    return directory;
}

std::string directoryOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// A replacement under way: the new file beside the old one, open for writing.
struct Replacement {
    std::string target;
    std::string temporary;
    platform::OpenFile file;
};

// The new text goes to a file of its own beside the old one and is renamed over it once it is
// on the disk, so that a crash at any moment leaves the old file or the new one, whole: either
// name stands for a complete file. This makes that file, noted for removal on a termination
// signal until finishReplacement or abandonReplacement forgets it.
std::variant<Replacement, std::string> beginReplacement(const std::string& path) {
    const auto found = saveTargetOf(path);
    if (const auto* failure = std::get_if<std::error_code>(&found)) {
        return systemReason(*failure);
    }
    const SaveTarget& target = std::get<SaveTarget>(found);
    const bool replacing = fs::exists(target.status);
    if (replacing && !fs::is_regular_file(target.status)) {
        return notRegularReason(target.status.type());
    }
    // The rename would replace a read-only file as well; its owner made it so to keep it. A
    // file without a write bit is kept whoever saves, root too, whom the system lets write
    // anything.
    constexpr fs::perms kWriteBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (replacing && (target.status.permissions() & kWriteBits) == fs::perms::none) {
        return std::string(kReadOnly);
    }
    if (const std::error_code denied =
            replacing ? platform::writeAccess(target.path) : std::error_code()) {
        return systemReason(denied);
    }

    std::string temporary = temporaryPathFor(target.path);
    platform::noteTemporaryFile(temporary);
    auto created = platform::createLockedFile(
        temporary, replacing ? std::optional(target.status.permissions()) : std::nullopt);
    if (const auto* failure = std::get_if<std::error_code>(&created)) {
        platform::forgetTemporaryFile();
        if (*failure == std::errc::no_such_file_or_directory) {
            const fs::path file(target.path);
            return file.is_relative() && workingDirectoryRemoved()
                       ? std::string(kNoWorkingDirectory)
                       : "the directory " + file.parent_path().string() + " does not exist";
        }
        return systemReason(*failure);
    }
    return Replacement{target.path, std::move(temporary),
                       std::move(std::get<platform::OpenFile>(created))};
}

void abandonReplacement(const Replacement& replacement) {
    platform::removeQuietly(replacement.temporary.c_str());
    platform::forgetTemporaryFile();
}

// Which of the two files a power cut leaves is up to the sync of the directory, which the caller
// does at once or leaves for later; `directory` is set to it.
std::optional<std::string> finishReplacement(const Replacement& replacement,
                                             std::string& directory) {
    std::error_code failure = platform::syncData(replacement.file);
    if (!failure) {
        failure = platform::renameOver(replacement.temporary.c_str(), replacement.target.c_str());
    }
    if (failure) {
        abandonReplacement(replacement);
        return systemReason(failure);
    }
    platform::forgetTemporaryFile();
    directory = directoryOf(replacement.target);
    return std::nullopt;
}

std::optional<std::string> replaceFile(const std::string& path, std::string_view bytes,
                                       std::string& directory) {
    auto begun = beginReplacement(path);
    if (auto* reason = std::get_if<std::string>(&begun)) {
        return std::move(*reason);
    }
    const auto& replacement = std::get<Replacement>(begun);
    if (const std::error_code failure = platform::writeAll(replacement.file, bytes)) {
        abandonReplacement(replacement);
        return systemReason(failure);
    }
    return finishReplacement(replacement, directory);
}

} // namespace

std::optional<StorageError> saveData(const SectionParameters& record) {
    if (const auto position = firstNonFiniteValue(record)) {
        StorageError error = fileError(Kind::NotWritten, "value " + std::to_string(*position) +
                                                             " is infinite or not a number");
        error.valueNumber = *position;
        return error;
    }
    // A save runs on every keystroke: the directory's sync waits until the typing pauses.
    std::string directory;
    if (auto reason = replaceFile(kFileName, parameterFileText(record), directory)) {
        return fileError(Kind::NotWritten, std::move(*reason));
    }
    directoryToSync() = std::move(directory);
    return std::nullopt;
}

std::optional<std::string> replaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string directory;
    if (auto reason = replaceFile(path, bytes, directory)) {
        return reason;
    }
    if (const std::error_code failure = platform::syncDirectory(directory.c_str())) {
        return systemReason(failure);
    }
    return std::nullopt;
}

std::optional<std::string>
replaceFileAtomicallyFrom(const std::string& path,
                          const std::function<std::optional<std::string>(const ByteSink&)>& write) {
    auto begun = FileReplacement::begin(path);
    if (auto* reason = std::get_if<std::string>(&begun)) {
        return std::move(*reason);
    }
    auto& replacement = std::get<FileReplacement>(begun);
    if (auto reason = write([&](std::string_view bytes) { return replacement.write(bytes); })) {
        return reason;
    }
    return replacement.commit();
}

struct FileReplacement::Under {
    Replacement replacement;
    bool done = false;
};

std::variant<FileReplacement, std::string> FileReplacement::begin(const std::string& path) {
    auto begun = beginReplacement(path);
    if (auto* reason = std::get_if<std::string>(&begun)) {
        return std::move(*reason);
    }
    FileReplacement replacement;
    replacement.under_ =
        std::make_unique<Under>(Under{std::move(std::get<Replacement>(begun)), false});
    return replacement;
}

FileReplacement::FileReplacement() = default;
FileReplacement::FileReplacement(FileReplacement&&) noexcept = default;

FileReplacement::~FileReplacement() {
    if (under_ && !under_->done) {
        abandonReplacement(under_->replacement);
    }
}

std::optional<std::string> FileReplacement::write(std::string_view bytes) {
    if (const std::error_code failure = platform::writeAll(under_->replacement.file, bytes)) {
        return systemReason(failure);
    }
    return std::nullopt;
}

const std::string& FileReplacement::temporaryPath() const {
    return under_->replacement.temporary;
}

std::optional<std::string> FileReplacement::commit() {
    under_->done = true;
    std::string directory;
    if (auto reason = finishReplacement(under_->replacement, directory)) {
        return reason;
    }
    if (const std::error_code failure = platform::syncDirectory(directory.c_str())) {
        return systemReason(failure);
    }
    return std::nullopt;
}

bool syncSavedDirectory() {
    std::string& directory = directoryToSync();
    if (directory.empty()) {
        return false;
    }
    // A failure here loses nothing that the save has not already put in place.
    (void)platform::syncDirectory(directory.c_str());
    directory.clear();
    return true;
}

void removeStaleTemporaryFiles() {
    removeLeftoversIn(".");
    // Saves through a link to default.txt write beside the file that the link leads to.
    const auto found = saveTargetOf(kFileName);
    if (const auto* target = std::get_if<SaveTarget>(&found)) {
        const fs::path directory = fs::path(target->path).parent_path();
        std::error_code failure;
        if (!directory.empty() && !fs::equivalent(directory, ".", failure)) {
            removeLeftoversIn(directory);
        }
    }
}

void ignoreFileSizeLimitSignal() {
    platform::ignoreFileSizeLimitSignal();
}

void removeTemporaryFileOnTerminationSignals() {
    platform::removeTemporaryFileOnTerminationSignals();
}

void removeStaleTemporaryFilesBeside(const std::string& path) {
    removeLeftoversIn(directoryOf(path));
}

std::variant<DraftFile, std::string> draftFileBeside(const std::string& path) {
    auto made = platform::openUnnamedFileIn(directoryOf(path));
    if (const auto* failure = std::get_if<std::error_code>(&made)) {
        return systemReason(*failure);
    }
    return DraftFile(std::get<std::FILE*>(made));
}
