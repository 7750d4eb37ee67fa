#pragma once

#include "output_columns.h"
#include "row_batches.h"
#include "row_outcome.h"
#include "schedule_layout.h"
#include "schedule_reader.h"
#include "schedule_rows.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The exit statuses of a batch run.
// 0: every row has a result, no caution and no NOT OK; 1: some row lacks a result, has a
// caution or is NOT OK; 2: nothing could be processed.
inline constexpr int kEveryRowHasAResult = 0;
inline constexpr int kSomeRowsNeedAttention = 1;
inline constexpr int kNothingProcessed = 2;

// Output is handed on in pieces of about this size.
inline constexpr std::size_t kOutputChunk = std::size_t{64} << 10;

// How a run over a schedule ended.
struct BatchOutcome {
    int status = kEveryRowHasAResult;
    std::size_t rows = 0;              // data rows written
    std::size_t rowsWithoutResult = 0; // of them
    std::size_t rowsWithCaution = 0;   // a caution in the note, or a demand that cannot be read
    std::size_t rowsNotOk = 0;         // the verdict on the demand is NOT OK
    std::string failure;               // why nothing (more) could be processed, for status 2
    // What the run did that the user should know, one line each: the encoding it read, the rows
    // it skipped, the columns it dropped.
    std::vector<std::string> notices;
};

// One pass over a schedule, fed as its bytes arrive; the result CSV goes to write as it is made,
// in pieces, so that memory stays the same however long the schedule is. write gives the
// system's reason when the bytes could not be written. The rows of a long schedule are made on
// worker threads while it is read on; the output is the same byte for byte, and write is called
// on the thread that feeds the run.
//
// The schedule is read as ScheduleRows reads it, as spreadsheets write it; the output is written
// in the dialect read.
class ScheduleRun {
public:
    using Write = std::function<std::optional<std::string>(std::string_view bytes)>;

    ScheduleRun(std::string sourceName, const BatchOptions& options, Write write,
                const BatchThreads& threads = BatchThreads::forThisMachine());
    ~ScheduleRun();
    ScheduleRun(const ScheduleRun&) = delete;
    ScheduleRun& operator=(const ScheduleRun&) = delete;

    // False once the run has failed, when there is no use in reading on.
    bool feed(std::string_view bytes);
    // The end of the input, or of reading it where readFailure gives the system's reason.
    [[nodiscard]] BatchOutcome finish(const std::optional<std::string>& readFailure = {});
    // What the run holds besides its fixed buffers, for the fuzzer's check that it stays small.
    std::size_t heldBytes() const;
    // The reader of the run's rows, which readScheduleInto may feed in place of the run; the
    // run is finished all the same by finish.
    ScheduleRows& rows() { return rows_; }

private:
    void onHeader(const ScheduleRecord& header, const ScheduleLayout& layout);
    void onRow(const ScheduleRecord& row);
    bool onLine(std::string_view line);
    void onRowsWritten(std::string_view out, const RowTally& tally);
    void finishRows();
    void flushIfFull();
    void flush();
    void fail(std::string failure);
    [[nodiscard]] bool failed() const { return rows_.failure().has_value(); }

    BatchOptions options_;
    std::vector<OutputColumn> columns_; // from the header on
    BatchThreads threads_;
    Write write_;
    const ScheduleLayout* layout_ = nullptr; // the rows', from the header on
    RowOutcome outcome_;
    std::string out_;
    BatchOutcome result_;
    // The layout lives in the rows' reader: the batches' threads, which read it, end first.
    ScheduleRows rows_;
    std::unique_ptr<RowBatches> batches_; // from the header on
};
