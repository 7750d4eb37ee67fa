#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

// Tells whether something else now stands at a path than when the pin was made. Each save puts
// a new file in place by renaming, so a new inode means a save; keeping the old file open stops
// the file system from handing its inode number to the next file.
class FilePin {
public:
    explicit FilePin(std::filesystem::path path)
        : path_(std::move(path)), descriptor_(::open(path_.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat status {};
        if (descriptor_ >= 0 && ::fstat(descriptor_, &status) == 0) {
            inode_ = status.st_ino;
        }
    }
    ~FilePin() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    FilePin(const FilePin&) = delete;
    FilePin& operator=(const FilePin&) = delete;

    bool changed() const {
        struct stat status {};
        if (::stat(path_.c_str(), &status) != 0) {
            return descriptor_ >= 0;
        }
        return descriptor_ < 0 || status.st_ino != inode_;
    }

private:
    std::filesystem::path path_;
    int descriptor_;
    ino_t inode_ = 0;
};
