#include "batch.h"

#include "batch_platform.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void complain(const std::string& line) {
    std::fprintf(stderr, "rcbeam: %s\n", line.c_str());
}

} // namespace

int batchMode(const std::string& file, const BatchOptions& options) {
    const std::string sourceName = file == "-" ? "standard input" : file;
    auto opened = batch_platform::ScheduleSource::open(file);
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        complain("Cannot read " + sourceName + ": " + *reason + ".");
        return kNothingProcessed;
    }
    auto& source = std::get<batch_platform::ScheduleSource>(opened);
    ScheduleRun run(sourceName, options, batch_platform::writeToStandardOutput);
    std::optional<std::string> readFailure;
    std::vector<char> buffer(kOutputChunk);
    for (;;) {
        const auto read = source.read(buffer.data(), buffer.size());
        if (const auto* reason = std::get_if<std::string>(&read)) {
            readFailure = *reason;
            break;
        }
        const std::size_t count = std::get<std::size_t>(read);
        if (count == 0 || !run.feed(std::string_view(buffer.data(), count))) {
            break;
        }
    }
    const BatchOutcome outcome = run.finish(readFailure);
    if (outcome.status == kNothingProcessed) {
        complain(outcome.failure);
    } else if (outcome.rowsWithoutResult > 0) {
        complain(std::to_string(outcome.rowsWithoutResult) + " of " + std::to_string(outcome.rows) +
                 " rows have no result; the note column says why.");
    }
    return outcome.status;
}
