#pragma once

#include "row_batches.h"
#include "schedule_reader.h"
#include "section.h"
#include "strain_check.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the command line asks of a batch run beyond the schedule itself.
struct BatchOptions {
    bool working = false; // add the working columns of the analysis
    bool check = false;   // add the check by strain compatibility
};

// The exit statuses of a batch run.
inline constexpr int kEveryRowHasAResult = 0;
inline constexpr int kSomeRowsLackAResult = 1;
inline constexpr int kNothingProcessed = 2;

// The widest header that a schedule may have; it bounds what one row can hold.
inline constexpr std::size_t kHeaderColumnLimit = 4096;

// Where each of the seven values stands in the rows of a schedule, in the exchange order.
struct ScheduleLayout {
    std::size_t columnCount = 0;
    std::array<std::size_t, kExchangeOrder.size()> valueColumn{};
};

// The layout that a header row gives, or why it gives none: a value with no column, or with
// two. A column is a value's when its name, blanks around it aside, is the value's symbol or
// its window label, letter case as it stands.
[[nodiscard]] std::variant<ScheduleLayout, std::string>
layoutOfHeader(const ScheduleRecord& header);

// Everything a row of the schedule comes to; the output columns are made from it.
struct RowOutcome {
    std::optional<AnalysisResult> result;
    // Asked for by the run: filling the whole working costs more than the analysis itself, so
    // without it only the final depth is kept, and the working only where a row has no result
    // (its note names the failed step).
    bool withWorking = false;
    AnalysisWorking working;
    std::string note; // empty when the row has a result, unless the check does not apply
    // Asked for by the run: the check costs more than the analysis, so it runs only where its
    // columns are written.
    bool withCheck = false;
    std::optional<StrainCheckOutcome> check; // with withCheck, for a row whose values were read
};

// The outcome of one row of a schedule with the given layout.
void outcomeOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome);

// One column that the run adds after the schedule's own: its header and how its field is made.
struct OutputColumn {
    std::string_view header;
    void (*appendCell)(const RowOutcome& row, std::string& out);
};

// Appends a data row of the schedule to the output, its own fields and the added columns, and
// gives whether it has a result.
bool appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
               std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out);

// The columns added after the schedule's own, for the options given, "note" last.
[[nodiscard]] std::vector<OutputColumn> outputColumns(const BatchOptions& options);

// The field as RFC 4180 writes it: quoted when it holds a comma, a quote or a line break (or
// blanks at an end, which many readers would drop), quotes doubled.
void appendCsvField(std::string& out, std::string_view text);

// How a run over a schedule ended.
struct BatchOutcome {
    int status = kEveryRowHasAResult;
    std::size_t rows = 0;              // data rows written
    std::size_t rowsWithoutResult = 0; // of them
    std::string failure;               // why nothing (more) could be processed, for status 2
};

// One pass over a schedule, fed as its bytes arrive; the result CSV goes to write as it is made,
// in pieces, so that memory stays the same however long the schedule is. write gives the
// system's reason when the bytes could not be written. The rows of a long schedule are made on
// worker threads while it is read on; the output is the same byte for byte, and write is called
// on the thread that feeds the run.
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

private:
    void onRecord(const ScheduleRecord& record);
    void onHeader(const ScheduleRecord& header);
    void onRow(const ScheduleRecord& row);
    void onRowsWritten(std::string_view out, std::size_t rows, std::size_t rowsWithoutResult);
    void finishRows();
    void flushIfFull();
    void flush();
    void fail(std::string failure);

    std::string sourceName_;
    std::vector<OutputColumn> columns_;
    BatchThreads threads_;
    Write write_;
    ScheduleReader reader_;
    std::optional<ScheduleLayout> layout_;
    RowOutcome outcome_;
    std::string out_;
    BatchOutcome result_;
    std::unique_ptr<RowBatches> batches_; // from the header on
};

// The batch mode of the program: reads the schedule from the file (standard input for "-"),
// writes the result CSV to standard output and its complaints to standard error, and gives the
// exit status. Never touches default.txt.
[[nodiscard]] int batchMode(const std::string& file, const BatchOptions& options);
