/*
 * Turns a schedule fed as bytes into CSV output with result columns appended, and tallies the
 * rows. Bytes go into rows_, which calls back with the header, then with lines or split rows;
 * these go to batches when there are workers and are otherwise written here into out_. Both paths
 * meet in onRowsWritten, which counts rows and passes finished text to write_. Output order rests
 * on finishing the batches before a row is written here, and on flushing out_ before a batch's
 * text. A failure is kept in rows_, which stops both reading and writing.
 */
#include "schedule_run.h"

#include "csv_cells.h"

#include <span>
#include <utility>

ScheduleRun::ScheduleRun(std::string sourceName, const BatchOptions& options, Write write,
                         const BatchThreads& threads)
    : options_(options), threads_(threads), write_(std::move(write)),
      rows_(std::move(sourceName), options,
            {[this](const ScheduleRecord& header, const ScheduleLayout& layout) {
                 onHeader(header, layout);
             },
             [this](const ScheduleRecord& row, const ScheduleLayout&) { onRow(row); },
             [this](std::string_view line) { return onLine(line); },
             [this] {
                 // Finished batches write themselves through onRowsWritten; the flush then sends
                 // what out_ still holds, such as a header with no rows after it.
                 finishRows();
                 flush();
             }}) {
    out_.reserve(kOutputChunk + 4096);
    outcome_.withCheck = options.check;
    outcome_.withWorking = options.working;
}

void ScheduleRun::onHeader(const ScheduleRecord& header, const ScheduleLayout& layout) {
    // The decimal marks may still be unsettled here. Keeping the address rather than a copy lets
    // later rows see them once settled; the layout lives inside rows_.
    layout_ = &layout;
    columns_ = outputColumns(options_, layout);
    if (threads_.workers > 0) {
        batches_ = std::make_unique<RowBatches>(
            threads_, layout.columnCount,
            // Each thread writes rows with an outcome of its own.
            [this, prototype = outcome_] {
                // The inner lambda is mutable and owns its copy, so one outcome is reused from
                // batch to batch without being shared.
                return [this, outcome = prototype](std::span<const ScheduleRecord> rows,
                                                   std::string& out) mutable {
                    RowTally tally;
                    for (const ScheduleRecord& row : rows) {
                        tally += appendRow(row, *layout_, columns_, outcome, out);
                    }
                    return tally;
                };
            },
            [this](std::string_view out, const RowTally& tally) { onRowsWritten(out, tally); },
            layout.dialect.delimiter);
    }
    if (rows_.hadByteOrderMark() && !layout.plainOutput) {
        out_ += "\xEF\xBB\xBF";
    }
    // The header has a field for every column: a header longer than the fields kept is refused.
    appendOwnFields(header, layout, out_);
    const char delimiter = writtenDialect(layout).delimiter;
    for (const OutputColumn& column : columns_) {
        out_ += delimiter;
        appendCsvField(out_, column.header, delimiter);
    }
    out_ += "\r\n";
    flushIfFull();
}

// A plain line goes into a batch as it stands, to be split on a worker.
bool ScheduleRun::onLine(std::string_view line) {
    // A refused line is split by the reader and comes back through onRow.
    if (!batches_ || !batches_->takes(line)) {
        return false;
    }
    batches_->add(line);
    return true;
}

void ScheduleRun::onRow(const ScheduleRecord& row) {
    if (batches_ && batches_->takes(row)) {
        batches_->add(row);
        return;
    }
    // A row of a great length is written here, after the rows before it.
    finishRows();
    // The text is already in out_, so only the tally is passed on, with an empty view.
    onRowsWritten({}, appendRow(row, *layout_, columns_, outcome_, out_));
    flushIfFull();
}

void ScheduleRun::onRowsWritten(std::string_view out, const RowTally& tally) {
    if (failed()) {
        return;
    }
    result_.rows += tally.rows;
    result_.rowsWithoutResult += tally.withoutResult;
    result_.rowsWithCaution += tally.withCaution;
    result_.rowsNotOk += tally.notOk;
    if (out.empty()) {
        return;
    }
    // What the run has written itself, the header above all, goes first.
    flush();
    if (failed()) {
        return;
    }
    if (const auto failure = write_(out)) {
        fail("Cannot write the results: " + *failure + ".");
    }
}

void ScheduleRun::flushIfFull() {
    if (out_.size() >= kOutputChunk) {
        flush();
    }
}

void ScheduleRun::flush() {
    if (out_.empty() || failed()) {
        return;
    }
    if (const auto failure = write_(out_)) {
        fail("Cannot write the results: " + *failure + ".");
    }
    // Cleared after a failed write too, so the same text is never offered twice.
    out_.clear();
}

void ScheduleRun::fail(std::string failure) {
    rows_.fail(std::move(failure));
    out_.clear();
}

bool ScheduleRun::feed(std::string_view bytes) {
    return rows_.feed(bytes);
}

ScheduleRun::~ScheduleRun() = default;

void ScheduleRun::finishRows() {
    if (batches_ && !failed()) {
        batches_->finishAll();
    }
}

BatchOutcome ScheduleRun::finish(const std::optional<std::string>& readFailure) {
    // This may still hand on held-back rows, so the batches are finished after it. On a read
    // failure it calls the caught-up callback itself, which has already finished and flushed them.
    rows_.finish(readFailure);
    if (!readFailure) {
        finishRows();
        flush();
    }
    result_.notices = rows_.notices();
    // A failure outranks the row counts: the status is kNothingProcessed even if rows were tallied
    // before it.
    if (const auto& failure = rows_.failure()) {
        result_.status = kNothingProcessed;
        result_.failure = *failure;
        out_.clear();
    } else if (result_.rowsWithoutResult > 0 || result_.rowsWithCaution > 0 ||
               result_.rowsNotOk > 0) {
        result_.status = kSomeRowsNeedAttention;
    }
    return result_;
}

std::size_t ScheduleRun::heldBytes() const {
    return rows_.heldBytes() + out_.capacity() + outcome_.note.capacity() +
           (batches_ ? batches_->heldBytes() : 0);
}
