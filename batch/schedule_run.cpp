#include "schedule_run.h"

#include "csv_cells.h"

#include <span>
#include <utility>
#include <variant>

ScheduleRun::ScheduleRun(std::string sourceName, const BatchOptions& options, Write write,
                         const BatchThreads& threads)
    : sourceName_(std::move(sourceName)), options_(options), threads_(threads),
      write_(std::move(write)),
      reader_([this](const ScheduleRecord& record) { onRecord(record); }) {
    // Once the header is read, a plain line goes into a batch as it stands.
    reader_.setLineSink([this](std::string_view line) {
        if (!batches_ || result_.status == kNothingProcessed || !batches_->takes(line)) {
            return false;
        }
        batches_->add(line);
        return true;
    });
    reader_.setKeptFields(kHeaderColumnLimit);
    out_.reserve(kOutputChunk + 4096);
    outcome_.withCheck = options.check;
    outcome_.withWorking = options.working;
}

void ScheduleRun::onRecord(const ScheduleRecord& record) {
    if (result_.status == kNothingProcessed) {
        return;
    }
    if (!layout_) {
        onHeader(record);
    } else {
        onRow(record);
    }
}

void ScheduleRun::onHeader(const ScheduleRecord& header) {
    auto layout = layoutOfHeader(header);
    if (auto* failure = std::get_if<std::string>(&layout)) {
        fail("Cannot read " + sourceName_ + ": " + *failure);
        return;
    }
    layout_ = std::get<ScheduleLayout>(layout);
    columns_ = outputColumns(options_, *layout_);
    if (threads_.workers > 0) {
        batches_ = std::make_unique<RowBatches>(
            threads_, layout_->columnCount,
            // Each thread writes rows with an outcome of its own.
            [this, prototype = outcome_] {
                return [this, outcome = prototype](std::span<const ScheduleRecord> rows,
                                                   std::string& out) mutable {
                    RowTally tally;
                    for (const ScheduleRecord& row : rows) {
                        tally += appendRow(row, *layout_, columns_, outcome, out);
                    }
                    return tally;
                };
            },
            [this](std::string_view out, const RowTally& tally) { onRowsWritten(out, tally); });
    }
    // A data row needs no more fields than the header has; more are only counted.
    reader_.setKeptFields(layout_->columnCount);
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        if (column != 0) {
            out_ += ',';
        }
        appendCsvField(out_, header.field(column));
    }
    for (const OutputColumn& column : columns_) {
        out_ += ',';
        appendCsvField(out_, column.header);
    }
    out_ += "\r\n";
    flushIfFull();
}

void ScheduleRun::onRow(const ScheduleRecord& row) {
    if (batches_ && batches_->takes(row)) {
        batches_->add(row);
        return;
    }
    // A row of a great length is written here, after the rows before it.
    finishRows();
    onRowsWritten({}, appendRow(row, *layout_, columns_, outcome_, out_));
    flushIfFull();
}

void ScheduleRun::onRowsWritten(std::string_view out, const RowTally& tally) {
    if (result_.status == kNothingProcessed) {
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
    if (result_.status == kNothingProcessed) {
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
    if (out_.empty() || result_.status == kNothingProcessed) {
        return;
    }
    if (const auto failure = write_(out_)) {
        fail("Cannot write the results: " + *failure + ".");
    }
    out_.clear();
}

void ScheduleRun::fail(std::string failure) {
    result_.status = kNothingProcessed;
    result_.failure = std::move(failure);
    out_.clear();
}

bool ScheduleRun::feed(std::string_view bytes) {
    if (result_.status != kNothingProcessed) {
        reader_.feed(bytes);
    }
    return result_.status != kNothingProcessed;
}

bool ScheduleRun::feedRecord(const ScheduleRecord& record) {
    if (result_.status == kNothingProcessed) {
        return false;
    }
    // A worksheet's row ends at its last cell that holds anything: one that ends before the
    // header does is as wide as the header all the same, as every row of a sheet is.
    if (layout_ && record.fieldCount() < layout_->columnCount) {
        ScheduleRecord widened = record;
        widened.widenTo(layout_->columnCount);
        onRecord(widened);
    } else {
        onRecord(record);
    }
    return result_.status != kNothingProcessed;
}

std::size_t ScheduleRun::keptFields() const {
    return layout_ ? layout_->columnCount : kHeaderColumnLimit;
}

ScheduleRun::~ScheduleRun() = default;

void ScheduleRun::finishRows() {
    if (batches_ && result_.status != kNothingProcessed) {
        batches_->finishAll();
    }
}

BatchOutcome ScheduleRun::finish(const std::optional<std::string>& readFailure) {
    if (readFailure) {
        // The rows read whole are written; the one being read may be cut, so it is left out.
        finishRows();
        flush();
        if (result_.status != kNothingProcessed) {
            fail("Cannot read " + sourceName_ + ": " + *readFailure + ".");
        }
        return result_;
    }
    if (result_.status != kNothingProcessed) {
        reader_.finish();
    }
    finishRows();
    if (result_.status != kNothingProcessed && !layout_) {
        fail("Cannot read " + sourceName_ + ": it holds no header row.");
    }
    flush();
    if (result_.status != kNothingProcessed &&
        (result_.rowsWithoutResult > 0 || result_.rowsWithCaution > 0 || result_.rowsNotOk > 0)) {
        result_.status = kSomeRowsNeedAttention;
    }
    return result_;
}

std::size_t ScheduleRun::heldBytes() const {
    return reader_.heldBytes() + out_.capacity() + outcome_.note.capacity() +
           (batches_ ? batches_->heldBytes() : 0);
}
