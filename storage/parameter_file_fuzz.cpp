// Feeds arbitrary bytes to the reader as default.txt. Besides crashes and sanitizer reports it
// looks for a record filled in part, for a value that the writer could not write back, and for
// a file of the writer's own that does not read back to the same bits.

#include "parameter_file.h"
#include "parameter_text.h"
#include "scratch_directory.h"
#include "section_records.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A NaN with a payload of its own: the reader never produces a NaN, so a field that still holds
// this pattern after a successful read was not filled.
const double kUnfilled = std::bit_cast<double>(std::uint64_t{0x7FF4DEADBEEF0001});

// The directory libFuzzer was started in, opened before the harness moves anywhere: libFuzzer
// reads the corpus and writes new inputs by the paths it was given, often relative ones.
int startDirectory() {
    static const int descriptor = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return descriptor;
}

[[noreturn]] void fail(const char* what) {
    (void)::fchdir(startDirectory());
    std::fprintf(stderr, "parameter file fuzz: %s\n", what);
    std::abort();
}

// bacaData reads default.txt from the working directory. The harness stands in a scratch
// directory only while it writes and reads one input and is back where it started in between,
// where libFuzzer's relative paths lead where they should.
class Scratch {
public:
    Scratch() {
        if (start_ < 0 || inside_ < 0) {
            fail("cannot open the start or the scratch directory");
        }
        leave();
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { ::close(inside_); }

    void enter() const {
        if (::fchdir(inside_) != 0) {
            fail("cannot enter the scratch directory");
        }
    }
    void leave() const {
        if (::fchdir(start_) != 0) {
            fail("cannot go back to the start directory");
        }
    }

private:
    // In this order: the start is opened before the scratch directory is made and entered.
    int start_ = startDirectory();
    ScratchDirectory directory_;
    int inside_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
};

void writeDefaultFile(const std::uint8_t* data, std::size_t size) {
    const int descriptor = ::open("default.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        fail("cannot create default.txt");
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, data + written, size - written);
        if (count <= 0) {
            fail("cannot write default.txt");
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
}

} // namespace

// A crash inside bacaData finds the harness in the scratch directory, where libFuzzer would save
// the input that caused it by a relative name. So the prefix of such files is made absolute,
// naming the start directory where none was given.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    (void)startDirectory();
    const std::string start = std::filesystem::current_path().string() + "/";
    bool prefixed = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            if (argument.starts_with(flag)) {
                prefixed = prefixed || flag == "-artifact_prefix=";
                if (argument.size() > flag.size() && argument[flag.size()] != '/') {
                    argument.insert(flag.size(), start);
                }
            }
        }
        arguments.push_back(std::move(argument));
    }
    if (!prefixed) {
        arguments.push_back("-artifact_prefix=" + start);
    }
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;

    SectionParameters untouched{};
    for (const auto field : kExchangeOrder) {
        untouched.*field.member = kUnfilled;
    }
    SectionParameters record = untouched;
    scratch.enter();
    writeDefaultFile(data, size);
    const auto error = bacaData(record);
    scratch.leave();

    const auto moreFollows = size > kParameterTextLimit;
    const std::string_view text(reinterpret_cast<const char*>(data),
                                moreFollows ? kParameterTextLimit : size);
    const auto parsed = parametersFromText(text, moreFollows);

    if (error) {
        if (!sameBits(record, untouched)) {
            fail("a failed read changed the record");
        }
        const auto* expected = std::get_if<StorageError>(&parsed);
        if (expected == nullptr || expected->kind != error->kind ||
            expected->valueNumber != error->valueNumber || expected->detail != error->detail) {
            fail("the file and its text were judged differently");
        }
        if (error->message().empty()) {
            fail("an empty message");
        }
        return 0;
    }
    for (const auto field : kExchangeOrder) {
        if (!std::isfinite(record.*field.member)) {
            fail("a successful read left a field unfilled or not finite");
        }
    }
    if (!std::holds_alternative<SectionParameters>(parsed) ||
        !sameBits(std::get<SectionParameters>(parsed), record)) {
        fail("the file and its text gave different records");
    }
    const std::string written = parameterFileText(record);
    const auto reread = parametersFromText(written, false);
    if (!std::holds_alternative<SectionParameters>(reread) ||
        !sameBits(std::get<SectionParameters>(reread), record)) {
        fail("the written text does not read back to the same bits");
    }
    return 0;
}
