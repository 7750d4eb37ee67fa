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
#include <string_view>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A NaN with a payload of its own: the reader never produces a NaN, so a field that still holds
// this pattern after a successful read was not filled.
const double kUnfilled = std::bit_cast<double>(std::uint64_t{0x7FF4DEADBEEF0001});

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "parameter file fuzz: %s\n", what);
    std::abort();
}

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchDirectory scratch;
    writeDefaultFile(data, size);

    SectionParameters untouched{};
    for (const auto field : kExchangeOrder) {
        untouched.*field.member = kUnfilled;
    }
    SectionParameters record = untouched;
    const auto error = bacaData(record);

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
