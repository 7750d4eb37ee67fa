/*
 * Carries one batch run from schedule to results, with complaints on standard error. The source is
 * opened first, then the output is compared with it, and only then is a ResultTarget opened, so a
 * refused run never begins to write. The ScheduleRun pushes its result bytes through
 * ResultTarget::write, and each failure travels back as an optional string whose absence means
 * success. Results bound for a file gather under a temporary path and take the output's name in
 * commit, which is called only once the run has finished with something to keep.
 */
#include "batch.h"

#include "batch_platform.h"
#include "parameter_file.h"
#include "result_workbook.h"
#include "workbook_reader.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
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
    // The order here is the order in the sentence, and a part with no rows is left out.
    const Part parts[] = {{outcome.rowsWithoutResult, "has no result", "have no result"},
                          {outcome.rowsWithCaution, "has a caution", "have a caution"},
                          {outcome.rowsNotOk, "is NOT OK", "are NOT OK"}};
    std::vector<std::string> said;
    for (const Part& part : parts) {
        if (part.rows > 0) {
            // Only the first part names the total: of 5 rows, 1 with a caution and 2 not OK give
            // "1 of 5 rows has a caution" and then "2 are NOT OK".
            said.push_back(std::to_string(part.rows) +
                           (said.empty() ? " of " + std::to_string(outcome.rows) + " rows " : " ") +
                           (part.rows == 1 ? part.one : part.several));
        }
    }
    if (said.empty()) {
        // batchMode takes the empty string as nothing to say and prints no line.
        return {};
    }
    std::string summary = said.front();
    for (std::size_t i = 1; i < said.size(); ++i) {
        // The last part is joined with "and", earlier ones with commas; a single part never enters
        // the loop.
        summary += (i + 1 == said.size() ? " and " : ", ") + said[i];
    }
    return summary + "; the note column says why.";
}

void complain(const std::string& line) {
    std::fprintf(stderr, "rcbeam: %s\n", line.c_str());
}

// Where the run's CSV goes: standard output, a file that it replaces, or a workbook made of it.
class ResultTarget {
public:
    // The target, or why it cannot be written, as a line for the user.
    static std::variant<ResultTarget, std::string> open(const std::string& output) {
        ResultTarget target;
        if (output.empty() || output == "-") {
            // With no member set, write falls through to standard output and commit has nothing to
            // do.
            return target;
        }
        target.name_ = output;
        const bool workbook = workbookFormatOf(output) == WorkbookFormat::Xlsx;
        if (batch_platform::StreamTarget::isNamedBy(output)) {
            // A workbook is a zip archive, which its writer finishes by seeking back.
            if (workbook) {
                return "Cannot write " + output +
                       ": an .xlsx workbook cannot go to standard output, a pipe or a device; "
                       "name a file.";
            }
            auto stream = batch_platform::StreamTarget::open(output);
            if (auto* reason = std::get_if<std::string>(&stream)) {
                return "Cannot write " + output + ": " + *reason + ".";
            }
            target.stream_.emplace(std::move(std::get<batch_platform::StreamTarget>(stream)));
            return target;
        }
        // Comes before begin, so that the sweep cannot meet this run's own temporary file.
        removeStaleTemporaryFilesBeside(output);
        auto begun = FileReplacement::begin(output);
        if (auto* reason = std::get_if<std::string>(&begun)) {
            return "Cannot write " + output + ": " + *reason + ".";
        }
        target.replacement_.emplace(std::move(std::get<FileReplacement>(begun)));
        if (workbook) {
            // The workbook is built at the replacement's temporary path, so the output's own name
            // is untouched until commit.
            auto created = ResultWorkbook::create(target.replacement_->temporaryPath());
            if (auto* reason = std::get_if<std::string>(&created)) {
                return "Cannot write " + output + ": " + *reason + ".";
            }
            target.workbook_ = std::move(std::get<std::unique_ptr<ResultWorkbook>>(created));
        }
        return target;
    }

    std::optional<std::string> write(std::string_view bytes) {
        // Must be tested first: a workbook target holds a replacement too, and the CSV bytes would
        // otherwise go into its temporary file as they are.
        if (workbook_) {
            return workbook_->write(bytes);
        }
        if (replacement_) {
            return replacement_->write(bytes);
        }
        if (stream_) {
            return stream_->write(bytes);
        }
        return batch_platform::writeToStandardOutput(bytes);
    }

    // Puts the results in place; the line for the user where they could not be.
    std::optional<std::string> commit() {
        // Bytes for standard output or a stream have already gone out through write.
        if (!replacement_) {
            return std::nullopt;
        }
        std::optional<std::string> reason;
        // The workbook must be closed before its file takes the output's name; if closing fails,
        // the replacement is not committed.
        if (workbook_) {
            reason = workbook_->close();
        }
        if (!reason) {
            reason = replacement_->commit();
        }
        if (reason) {
            return "Cannot write " + name_ + ": " + *reason + ".";
        }
        return std::nullopt;
    }

private:
    ResultTarget() = default;
    std::string name_;
    std::optional<FileReplacement> replacement_;
    std::optional<batch_platform::StreamTarget> stream_;
    // Declared after replacement_, so it is destroyed before it.
    std::unique_ptr<ResultWorkbook> workbook_;
};

} // namespace

int batchMode(const std::string& file, const BatchOptions& options, const BatchFiles& files) {
    const std::string sourceName = file == "-" ? "standard input" : file;
    auto opened = batch_platform::ScheduleSource::open(file);
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        complain("Cannot read " + sourceName + ": " + *reason + ".");
        return kNothingProcessed;
    }
    auto& source = std::get<batch_platform::ScheduleSource>(opened);
    // The results in place of the schedule would leave the engineer without it.
    std::error_code unknown;
    // The comparison is of the files themselves, so two spellings of one path or a link are
    // caught. An output that does not exist yet sets the error code and compares as false, instead
    // of throwing.
    if (file != "-" && !files.output.empty() && files.output != "-" &&
        std::filesystem::equivalent(file, files.output, unknown)) {
        complain("Cannot write " + files.output + ": it is the schedule being read.");
        return kNothingProcessed;
    }
    auto target = ResultTarget::open(files.output);
    if (const auto* reason = std::get_if<std::string>(&target)) {
        complain(*reason);
        return kNothingProcessed;
    }
    auto& results = std::get<ResultTarget>(target);
    const auto format = file == "-" ? std::nullopt : workbookFormatOf(file);
    // A workbook's numbers have no regional form, and the results' .xlsx reads its numbers in
    // the plain one.
    BatchOptions runOptions = options;
    runOptions.plainOutput =
        format.has_value() || workbookFormatOf(files.output) == WorkbookFormat::Xlsx;
    // The sink refers to the ResultTarget inside target, which must therefore outlive the run.
    ScheduleRun run(sourceName, runOptions,
                    [&results](std::string_view bytes) { return results.write(bytes); });
    // The argument is evaluated first, so the whole schedule is read before finish is entered.
    BatchOutcome outcome = run.finish(readScheduleInto(source, file, files.worksheet, run.rows()));
    for (const std::string& notice : outcome.notices) {
        complain(notice);
    }
    // Rows with cautions do not hold the results back. A failed commit turns the status into
    // kNothingProcessed, so the branch below reports the failure in place of the summary.
    if (outcome.status != kNothingProcessed) {
        if (auto failure = results.commit()) {
            outcome.status = kNothingProcessed;
            outcome.failure = std::move(*failure);
        }
    }
    if (outcome.status == kNothingProcessed) {
        complain(outcome.failure);
    } else if (const std::string summary = summaryOf(outcome); !summary.empty()) {
        complain(summary);
    }
    return outcome.status;
}
