#include "batch.h"

#include "batch_platform.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// What the rows came to, where some need the engineer's attention, for example "2 of 8 rows
// have no result, 3 have a caution and 1 is NOT OK; the note column says why."
std::string summaryOf(const BatchOutcome& outcome) {
    struct Part {
        std::size_t rows;
        const char* one;
        const char* several;
    };
    const Part parts[] = {{outcome.rowsWithoutResult, "has no result", "have no result"},
                          {outcome.rowsWithCaution, "has a caution", "have a caution"},
                          {outcome.rowsNotOk, "is NOT OK", "are NOT OK"}};
    std::vector<std::string> said;
    for (const Part& part : parts) {
        if (part.rows > 0) {
            said.push_back(std::to_string(part.rows) +
                           (said.empty() ? " of " + std::to_string(outcome.rows) + " rows " : " ") +
                           (part.rows == 1 ? part.one : part.several));
        }
    }
    if (said.empty()) {
        return {};
    }
    std::string summary = said.front();
    for (std::size_t i = 1; i < said.size(); ++i) {
        summary += (i + 1 == said.size() ? " and " : ", ") + said[i];
    }
    return summary + "; the note column says why.";
}

// How long an input that waits may pause before the rows held back are made.
constexpr int kIdleMilliseconds = 200;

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
        // Rows reach the output as they are made where the input comes slowly; the rows held
        // back to settle the decimal mark wait a moment longer, so that a file through a pipe
        // settles as the file itself does.
        if (!source.readable(0)) {
            run.inputWaits(false);
            if (!source.readable(kIdleMilliseconds)) {
                run.inputWaits(true);
            }
        }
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
    for (const std::string& notice : outcome.notices) {
        complain(notice);
    }
    if (outcome.status == kNothingProcessed) {
        complain(outcome.failure);
    } else if (const std::string summary = summaryOf(outcome); !summary.empty()) {
        complain(summary);
    }
    return outcome.status;
}
