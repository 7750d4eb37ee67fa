#include "schedule_run.h"

#include "csv_cells.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>
#include <variant>

namespace {

constexpr char kDelimiters[] = {',', ';', '\t'};

std::string rowsText(std::size_t rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

} // namespace

ScheduleRun::ScheduleRun(std::string sourceName, const BatchOptions& options, Write write,
                         const BatchThreads& threads)
    : sourceName_(std::move(sourceName)), options_(options), threads_(threads),
      write_(std::move(write)), reader_([this](const ScheduleRecord& record) { onRecord(record); }),
      decoder_([this](std::string_view text) { onText(text); }) {
    // Once the header is read and the decimal mark settled, a plain line goes into a batch as it
    // stands.
    reader_.setLineSink([this](std::string_view line) {
        if (!batches_ || settling_ || unitsRowNext_ || result_.status == kNothingProcessed ||
            !batches_->takes(line)) {
            return false;
        }
        batches_->add(line);
        return true;
    });
    reader_.setKeptFields(kHeaderColumnLimit);
    // Each trial's reader holds a reference to it: the trials never move.
    trials_.reserve(std::size(kDelimiters));
    for (const char delimiter : kDelimiters) {
        if (options.delimiter == 0 || options.delimiter == delimiter) {
            DelimiterTrial& trial = trials_.emplace_back();
            trial.delimiter = delimiter;
            trial.reader = std::make_unique<ScheduleReader>([&trial](const ScheduleRecord& row) {
                if (trial.headerRow || trial.rows >= kHeaderSearchRows || isEmptyRow(row)) {
                    return;
                }
                const std::size_t named = readHeader(row, trial.delimiter).valuesNamed;
                if (named == kExchangeOrder.size()) {
                    trial.headerRow = trial.rows;
                }
                trial.mostValuesNamed = std::max(trial.mostValuesNamed, named);
                ++trial.rows;
            });
            trial.reader->setDelimiter(delimiter);
            trial.reader->setKeptFields(kHeaderColumnLimit);
        }
    }
    out_.reserve(kOutputChunk + 4096);
    outcome_.withCheck = options.check;
    outcome_.withWorking = options.working;
}

void ScheduleRun::onText(std::string_view text) {
    if (delimiterKnown_) {
        reader_.feed(text);
        return;
    }
    textBeforeDelimiter_ += text;
    for (DelimiterTrial& trial : trials_) {
        trial.reader->feed(text);
    }
    tryDelimiters(false);
}

// The delimiter is the one under which a row among the first ones names all seven values, the
// earliest such row; where none does, the one under which a row names the most of them, so that
// the header's message tells of the likeliest split.
void ScheduleRun::tryDelimiters(bool atEnd) {
    const DelimiterTrial* found = nullptr;
    bool allDone = true;
    for (const DelimiterTrial& trial : trials_) {
        if (trial.headerRow && (found == nullptr || *trial.headerRow < *found->headerRow)) {
            found = &trial;
        }
        allDone = allDone && trial.rows >= kHeaderSearchRows;
    }
    // A header found is the earliest once every other delimiter has read past its row without
    // one: then how the input came in pieces changes nothing.
    bool earliest = found != nullptr;
    for (const DelimiterTrial& trial : trials_) {
        earliest = earliest && (trial.headerRow || trial.rows > *found->headerRow ||
                                trial.rows >= kHeaderSearchRows);
    }
    const bool limit = atEnd || allDone || textBeforeDelimiter_.size() > kDialectHoldLimit;
    if (!earliest && !limit) {
        return;
    }
    if (found == nullptr) {
        for (const DelimiterTrial& trial : trials_) {
            if (found == nullptr || trial.mostValuesNamed > found->mostValuesNamed) {
                found = &trial;
            }
        }
    }
    startReading(found->delimiter);
}

void ScheduleRun::startReading(char delimiter) {
    delimiterKnown_ = true;
    trials_.clear();
    reader_.setDelimiter(delimiter);
    const std::string text = std::move(textBeforeDelimiter_);
    textBeforeDelimiter_ = std::string();
    reader_.feed(text);
}

void ScheduleRun::onRecord(const ScheduleRecord& record) {
    if (result_.status == kNothingProcessed) {
        return;
    }
    if (!layout_) {
        onHeaderCandidate(record);
        return;
    }
    if (unitsRowNext_) {
        unitsRowNext_ = false;
        if (isUnitsRow(record, *layout_)) {
            result_.notices.push_back("The row of units under the header of " + sourceName_ +
                                      " is skipped.");
            return;
        }
    }
    if (settling_) {
        holdRow(record);
    } else {
        onRow(record);
    }
}

// The header is the first row that names all seven values; the rows above it are titles.
void ScheduleRun::onHeaderCandidate(const ScheduleRecord& record) {
    if (isEmptyRow(record)) {
        return;
    }
    HeaderReading reading = readHeader(record, reader_.delimiter());
    if (reading.valuesNamed == kExchangeOrder.size()) {
        if (auto* failure = std::get_if<std::string>(&reading.layout)) {
            fail("Cannot read " + sourceName_ + ": " + *failure);
            return;
        }
        onHeader(record, std::get<ScheduleLayout>(std::move(reading.layout)));
        return;
    }
    if (!bestHeaderFailure_ || reading.valuesNamed > bestValuesNamed_) {
        bestHeaderFailure_ = std::get<std::string>(reading.layout);
        bestValuesNamed_ = reading.valuesNamed;
    }
    if (++rowsAboveHeader_ == kHeaderSearchRows) {
        fail("Cannot read " + sourceName_ + ": " + *bestHeaderFailure_);
    }
}

void ScheduleRun::onHeader(const ScheduleRecord& header, ScheduleLayout layout) {
    layout_ = std::move(layout);
    layout_->dialect.delimiter = reader_.delimiter();
    layout_->dialect.marks = options_.marks;
    layout_->plainOutput = options_.plainOutput;
    settling_ = options_.marks == DecimalMarks::Unsettled;
    unitsRowNext_ = true;
    if (rowsAboveHeader_ > 0) {
        result_.notices.push_back(rowsText(rowsAboveHeader_) + " above the header of " +
                                  sourceName_ + (rowsAboveHeader_ == 1 ? " is" : " are") +
                                  " skipped.");
    }
    // An earlier run's output fed back in: its results are made afresh, never twice.
    bool moment = false;
    bool condition = false;
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const std::string_view name = withoutBlanks(header.field(column));
        moment = moment || name == kMomentHeader;
        condition = condition || name == "condition";
    }
    if (moment && condition) {
        layout_->dropped.assign(layout_->columnCount, false);
        std::size_t dropped = 0;
        for (std::size_t column = 0; column < header.keptCount(); ++column) {
            if (isOutputColumn(withoutBlanks(header.field(column)))) {
                layout_->dropped[column] = true;
                ++dropped;
            }
        }
        result_.notices.push_back(sourceName_ + " holds the results of an earlier run: its " +
                                  std::to_string(dropped) +
                                  " columns of results are dropped and written afresh.");
    }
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
            [this](std::string_view out, const RowTally& tally) { onRowsWritten(out, tally); },
            layout_->dialect.delimiter);
    }
    // A data row needs no more fields than the header has; more are only counted.
    reader_.setKeptFields(layout_->columnCount);
    if (decoder_.hadByteOrderMark() && !options_.plainOutput) {
        out_ += "\xEF\xBB\xBF";
    }
    const char delimiter = options_.plainOutput ? ',' : layout_->dialect.delimiter;
    bool first = true;
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        if (!layout_->dropped.empty() && layout_->dropped[column]) {
            continue;
        }
        if (!first) {
            out_ += delimiter;
        }
        first = false;
        appendCsvField(out_, header.field(column), delimiter);
    }
    for (const OutputColumn& column : columns_) {
        out_ += delimiter;
        appendCsvField(out_, column.header, delimiter);
    }
    out_ += "\r\n";
    flushIfFull();
}

// While no value has settled the decimal mark, rows are held back: a later one may settle it
// for those before it ("2.000" above "27,5").
void ScheduleRun::holdRow(const ScheduleRecord& row) {
    if (isEmptyRow(row)) {
        return;
    }
    DecimalMarks& marks = layout_->dialect.marks;
    forEachNumberColumn(*layout_, [&marks, &row](std::size_t column) {
        // A number that a workbook stored has the point of its own writing, which says nothing
        // of the marks of the schedule's text.
        if (marks != DecimalMarks::Unsettled || column >= row.keptCount() || row.numeric(column)) {
            return;
        }
        switch (markSignOf(withoutBlanks(row.field(column)))) {
        case MarkSign::Point:
            marks = DecimalMarks::Point;
            break;
        case MarkSign::Comma:
            marks = DecimalMarks::Comma;
            break;
        case MarkSign::None:
        case MarkSign::Either:
            break;
        }
    });
    HeldRow& held = held_.emplace_back();
    held.text.reserve(row.textSize());
    row.copyInto(held.row, held.text);
    heldBytes_ +=
        sizeof(HeldRow) + held.text.capacity() + (row.keptCount() * sizeof(std::string_view));
    if (marks != DecimalMarks::Unsettled || heldBytes_ > kDialectHoldLimit) {
        releaseHeldRows();
    }
}

void ScheduleRun::releaseHeldRows() {
    settling_ = false;
    for (const HeldRow& held : held_) {
        if (result_.status == kNothingProcessed) {
            break;
        }
        onRow(held.row);
    }
    held_.clear();
    heldBytes_ = 0;
}

void ScheduleRun::inputWaits(bool idle) {
    if (result_.status == kNothingProcessed) {
        return;
    }
    if (idle && settling_ && !held_.empty()) {
        releaseHeldRows();
    }
    finishRows();
    flush();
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
        decoder_.feed(bytes);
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
        if (settling_ && result_.status != kNothingProcessed) {
            releaseHeldRows();
        }
        finishRows();
        flush();
        if (result_.status != kNothingProcessed) {
            fail("Cannot read " + sourceName_ + ": " + *readFailure + ".");
        }
        return result_;
    }
    if (result_.status != kNothingProcessed) {
        decoder_.finish();
        if (!delimiterKnown_) {
            for (DelimiterTrial& trial : trials_) {
                trial.reader->finish();
            }
            tryDelimiters(true);
        }
        reader_.finish();
    }
    if (decoder_.encoding() == InputEncoding::Windows1252) {
        result_.notices.insert(result_.notices.begin(),
                               sourceName_ + " is not UTF-8: it is read as Windows-1252.");
    }
    if (settling_ && result_.status != kNothingProcessed) {
        releaseHeldRows();
    }
    finishRows();
    if (result_.status != kNothingProcessed && !layout_) {
        fail("Cannot read " + sourceName_ + ": " +
             bestHeaderFailure_.value_or("it holds no header row."));
    }
    flush();
    if (result_.status != kNothingProcessed &&
        (result_.rowsWithoutResult > 0 || result_.rowsWithCaution > 0 || result_.rowsNotOk > 0)) {
        result_.status = kSomeRowsNeedAttention;
    }
    return result_;
}

std::size_t ScheduleRun::heldBytes() const {
    return reader_.heldBytes() + out_.capacity() + outcome_.note.capacity() + heldBytes_ +
           textBeforeDelimiter_.capacity() + (batches_ ? batches_->heldBytes() : 0);
}
