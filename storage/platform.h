#pragma once

// The few operating-system services that the storage needs beyond standard C++ and Qt. They live
// behind this interface, in one file per system, so that a port replaces that one file.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace platform {

// An open file, closed with the object.
class OpenFile {
public:
    explicit OpenFile(int handle) : handle_(handle) {}
    OpenFile(OpenFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    OpenFile& operator=(OpenFile&&) = delete;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    int handle() const { return handle_; }

private:
    int handle_;
};

// Opened for reading without waiting: a FIFO with no writer opens at once, so that its type can
// be checked before anything is read.
[[nodiscard]] std::variant<OpenFile, std::error_code> openForReading(const char* path);
[[nodiscard]] std::variant<std::filesystem::file_type, std::error_code>
typeOf(const OpenFile& file);
// As many bytes as the file gives up to size; fewer only at its end.
[[nodiscard]] std::variant<std::size_t, std::error_code> readUpTo(const OpenFile& file,
                                                                  char* buffer, std::size_t size);

// The path's own type and permissions, a symbolic link's rather than its target's; not_found
// where nothing, or no directory on the way, has that name.
[[nodiscard]] std::variant<std::filesystem::file_status, std::error_code>
linkStatus(const char* path);

// A new file that did not exist before, with exactly the permissions given (the system's default
// for new files without them), locked against lockedByAWriter until it is closed.
[[nodiscard]] std::variant<OpenFile, std::error_code>
createLockedFile(const std::string& path, std::optional<std::filesystem::perms> permissions);
[[nodiscard]] std::error_code writeAll(const OpenFile& file, std::string_view bytes);
// The same for a descriptor that stays open, such as standard output.
[[nodiscard]] std::error_code writeAll(int handle, std::string_view bytes);
// Returns once the bytes are on the disk; a file system that cannot sync counts as synced.
[[nodiscard]] std::error_code syncData(const OpenFile& file);

// Returns once the directory's entries, a rename into it above all, are on the disk; a file
// system that cannot sync a directory counts as synced.
[[nodiscard]] std::error_code syncDirectory(const char* path);
// How many times this process has synced a directory: the tests count the syncs of a save.
[[nodiscard]] long directorySyncCount();

// Whether this process may write to the existing file, as the system judges it.
[[nodiscard]] std::error_code writeAccess(const std::string& path);

// Puts from in the place of to, in one step.
[[nodiscard]] std::error_code renameOver(const char* from, const char* to);
// Removes the file if it can; a failure is of no consequence to the caller.
void removeQuietly(const char* path);

// A new file without a name in the directory, open for reading and writing: it is gone once
// closed or the process ends, however it ends.
[[nodiscard]] std::variant<std::FILE*, std::error_code>
openUnnamedFileIn(const std::string& directory);

// Whether a file made by createLockedFile is still open in some process.
[[nodiscard]] bool lockedByAWriter(const std::filesystem::path& path);

// Asked of the system once, and again in a child after fork().
[[nodiscard]] long currentProcessId();
[[nodiscard]] bool processRunning(long processId);

// The temporary file that a replacement is writing, removed if the process is ended by SIGTERM,
// SIGINT or SIGHUP before it is renamed into place or removed; forgotten again after.
void noteTemporaryFile(const std::string& path);
void forgetTemporaryFile();
// Makes SIGTERM, SIGINT and SIGHUP remove the noted temporary file, if any, and then end the
// process as the signal does by default.
void removeTemporaryFileOnTerminationSignals();

// A write past the file-size limit then fails with "File too large" instead of ending the
// process by a signal.
void ignoreFileSizeLimitSignal();

} // namespace platform
