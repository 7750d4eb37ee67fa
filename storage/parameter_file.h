#pragma once

#include "section.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Why "default.txt" could not be read or written.
struct StorageError {
    enum class Kind {
        Missing,      // no file of that name in the working directory
        Unreadable,   // not a regular file, the read failed, or the working directory is gone
        TooLarge,     // more text before the seventh value than a parameter file can hold
        TooFewValues, // fewer than seven values; valuesFound says how many
        NotANumber,   // value number valueNumber (1 to 7) is empty or not wholly a decimal number
        OutOfRange,   // value number valueNumber lies beyond the range of a double
        NotWritten,   // the new file could not be created, written or put in place
    };
    Kind kind;
    std::string path;    // absolute path; the bare name where the working directory is gone
    std::string detail;  // the offending text (cut short) or the system's reason, may be empty
    int valueNumber = 0; // for NotANumber and OutOfRange
    int valuesFound = 0; // for TooFewValues

    // One sentence for the user, naming the file with its directory and what is wrong.
    std::string message() const;
};

// Fills all seven fields of the record from "default.txt" in the current working directory, in
// the order b, dPrime, AsPrime, d, As, fy, fc; on failure leaves the record exactly as it was.
[[nodiscard]] std::optional<StorageError> bacaData(SectionParameters& record);

// Replaces the file at path (relative to the working directory, or absolute) with bytes,
// atomically and durably: a crash leaves the old file or the new one, whole, and once it returns
// a power cut leaves the new one. On failure, the system's reason in words, and the old file
// untouched. Every file the program writes goes through here; the save of "default.txt" takes
// the same way but leaves the sync of the directory to syncSavedDirectory.
[[nodiscard]] std::optional<std::string> replaceFileAtomically(const std::string& path,
                                                               std::string_view bytes);

// The same replacement for bytes that come piece by piece, such as a batch run's results: they
// go to a new file beside the old one, which commit syncs and renames over it. Until then, and
// for good where the replacement ends without commit, the old file stays as it was.
class FileReplacement {
public:
    // The replacement begun, or the system's reason in words where the file cannot be replaced
    // (its folder is missing, it is read-only or no regular file).
    [[nodiscard]] static std::variant<FileReplacement, std::string> begin(const std::string& path);
    FileReplacement(FileReplacement&&) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Without commit: removes the new file and leaves the old one alone.
    ~FileReplacement();

    [[nodiscard]] std::optional<std::string> write(std::string_view bytes);
    // The new file's name, for a writer that writes by name rather than through write; what it
    // leaves there when it closes is what commit puts in place.
    [[nodiscard]] const std::string& temporaryPath() const;
    // Puts the new file in the old one's place, durably; call it once.
    [[nodiscard]] std::optional<std::string> commit();

private:
    FileReplacement();
    struct Under;
    std::unique_ptr<Under> under_;
};

// The same for a file too large to hold whole: write hands the bytes to the sink in pieces, as
// they are made. Nothing reaches the path unless every piece was written and write, which gives
// the sink's failure back or a reason of its own, gives none.
using ByteSink = std::function<std::optional<std::string>(std::string_view bytes)>;
[[nodiscard]] std::optional<std::string>
replaceFileAtomicallyFrom(const std::string& path,
                          const std::function<std::optional<std::string>(const ByteSink&)>& write);

// A file without a name, open for reading and writing, in the directory of path: a draft that
// never outlives the process however it ends, on the file system that will hold the file. The
// system's reason where none can be made.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DraftFile = std::unique_ptr<std::FILE, FileCloser>;
[[nodiscard]] std::variant<DraftFile, std::string> draftFileBeside(const std::string& path);

// Replaces "default.txt" in the current working directory with the record, atomically: the file
// holds either the old or the new complete text, never a part. Until syncSavedDirectory runs, a
// power cut may bring back the text of an earlier save.
[[nodiscard]] std::optional<StorageError> saveData(const SectionParameters& record);

// Makes the saves of "default.txt" so far survive a power cut, by a sync of its directory, which
// costs a keystroke too much to follow every save; call it once typing pauses and before the
// program ends. False when no save has waited for it.
bool syncSavedDirectory();

// Removes the temporary files that saves of "default.txt" left beside it when their process was
// killed before the rename. A file that a running save, of this or another process, is still
// writing stays. Call it before the first save.
void removeStaleTemporaryFiles();

// The same for the folder of a file the program is about to write, such as a sheet's PDF.
void removeStaleTemporaryFilesBeside(const std::string& path);

// For the command-line modes, which end as these signals say: SIGTERM, SIGINT and SIGHUP first
// remove the temporary file of a replacement in progress, so that none is left behind.
void removeTemporaryFileOnTerminationSignals();

// Call once at the program's start: a save past the file-size limit then fails and is told
// ("File too large") instead of the system ending the program.
void ignoreFileSizeLimitSignal();
