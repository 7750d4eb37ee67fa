#include "schedule_rows.h"

#include "workbook_reader.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

namespace {

constexpr char kDelimiters[] = {',', ';', '\t'};

// The size of a piece of CSV read at a time.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;

// How long an input that waits may pause before the rows held back are made.
constexpr int kIdleMilliseconds = 200;

std::string rowsText(std::size_t rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

} // namespace

ScheduleRows::ScheduleRows(std::string sourceName, const BatchOptions& options, Visitor visitor)
    : sourceName_(std::move(sourceName)), options_(options), visitor_(std::move(visitor)),
      reader_([this](const ScheduleRecord& record) { onRecord(record); }),
      decoder_([this](std::string_view text) { onText(text); }) {
    // Once the header is read and the decimal mark settled, a plain line may go on as it
    // stands, to be split where it is made.
    if (visitor_.line) {
        reader_.setLineSink([this](std::string_view line) {
            if (!layout_ || settling_ || unitsRowNext_ || failure_) {
                return false;
            }
            return visitor_.line(line);
        });
    }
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
}

ScheduleRows::~ScheduleRows() = default;

void ScheduleRows::onText(std::string_view text) {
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
void ScheduleRows::tryDelimiters(bool atEnd) {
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

void ScheduleRows::startReading(char delimiter) {
    delimiterKnown_ = true;
    trials_.clear();
    reader_.setDelimiter(delimiter);
    const std::string text = std::move(textBeforeDelimiter_);
    textBeforeDelimiter_ = std::string();
    reader_.feed(text);
}

void ScheduleRows::onRecord(const ScheduleRecord& record) {
    if (failure_) {
        return;
    }
    if (!layout_) {
        onHeaderCandidate(record);
        return;
    }
    if (unitsRowNext_) {
        unitsRowNext_ = false;
        if (isUnitsRow(record, *layout_)) {
            notices_.push_back("The row of units under the header of " + sourceName_ +
                               " is skipped.");
            return;
        }
    }
    if (settling_) {
        holdRow(record);
    } else {
        handOn(record);
    }
}

// The header is the first row that names all seven values; the rows above it are titles.
void ScheduleRows::onHeaderCandidate(const ScheduleRecord& record) {
    if (isEmptyRow(record)) {
        return;
    }
    HeaderReading reading = readHeader(record, reader_.delimiter());
    if (reading.valuesNamed == kExchangeOrder.size()) {
        if (auto* why = std::get_if<std::string>(&reading.layout)) {
            fail("Cannot read " + sourceName_ + ": " + *why);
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

void ScheduleRows::onHeader(const ScheduleRecord& header, ScheduleLayout layout) {
    layout_ = std::move(layout);
    layout_->dialect.delimiter = reader_.delimiter();
    layout_->dialect.marks = options_.marks;
    layout_->plainOutput = options_.plainOutput;
    settling_ = options_.marks == DecimalMarks::Unsettled;
    unitsRowNext_ = true;
    if (rowsAboveHeader_ > 0) {
        notices_.push_back(rowsText(rowsAboveHeader_) + " above the header of " + sourceName_ +
                           (rowsAboveHeader_ == 1 ? " is" : " are") + " skipped.");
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
        notices_.push_back(sourceName_ + " holds the results of an earlier run: its " +
                           std::to_string(dropped) +
                           " columns of results are dropped and written afresh.");
    }
    // A data row needs no more fields than the header has; more are only counted.
    reader_.setKeptFields(layout_->columnCount);
    visitor_.header(header, *layout_);
}

// While no value has settled the decimal mark, rows are held back: a later one may settle it
// for those before it ("2.000" above "27,5").
void ScheduleRows::holdRow(const ScheduleRecord& row) {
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

void ScheduleRows::releaseHeldRows() {
    settling_ = false;
    for (const HeldRow& held : held_) {
        if (failure_) {
            break;
        }
        handOn(held.row);
    }
    held_.clear();
    heldBytes_ = 0;
}

void ScheduleRows::handOn(const ScheduleRecord& row) {
    if (!isEmptyRow(row)) {
        visitor_.row(row, *layout_);
    }
}

bool ScheduleRows::feed(std::string_view bytes) {
    if (!failure_) {
        decoder_.feed(bytes);
    }
    return !failure_;
}

bool ScheduleRows::feedRecord(const ScheduleRecord& record) {
    if (failure_) {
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
    return !failure_;
}

std::size_t ScheduleRows::keptFields() const {
    return layout_ ? layout_->columnCount : kHeaderColumnLimit;
}

void ScheduleRows::inputWaits(bool idle) {
    if (failure_) {
        return;
    }
    if (idle && settling_ && !held_.empty()) {
        releaseHeldRows();
    }
    if (visitor_.caughtUp) {
        visitor_.caughtUp();
    }
}

void ScheduleRows::finish(const std::optional<std::string>& readFailure) {
    if (readFailure) {
        if (failure_) {
            return;
        }
        if (settling_) {
            releaseHeldRows();
        }
        if (visitor_.caughtUp && !failure_) {
            visitor_.caughtUp();
        }
        if (!failure_) {
            fail("Cannot read " + sourceName_ + ": " + *readFailure + ".");
        }
        return;
    }
    if (!failure_) {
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
        notices_.insert(notices_.begin(),
                        sourceName_ + " is not UTF-8: it is read as Windows-1252.");
    }
    if (settling_ && !failure_) {
        releaseHeldRows();
    }
    if (!failure_ && !layout_) {
        fail("Cannot read " + sourceName_ + ": " +
             bestHeaderFailure_.value_or("it holds no header row."));
    }
}

void ScheduleRows::fail(std::string failure) {
    if (!failure_) {
        failure_ = std::move(failure);
    }
}

std::size_t ScheduleRows::heldBytes() const {
    return reader_.heldBytes() + heldBytes_ + textBeforeDelimiter_.capacity();
}

std::optional<std::string> readScheduleInto(batch_platform::ScheduleSource& source,
                                            const std::string& file, const std::string& worksheet,
                                            ScheduleRows& rows) {
    if (const auto format = file == "-" ? std::nullopt : workbookFormatOf(file)) {
        return readWorksheet(file, *format, worksheet,
                             {[&rows](const ScheduleRecord& row) { return rows.feedRecord(row); },
                              [&rows] { return rows.keptFields(); }});
    }
    std::vector<char> buffer(kReadChunk);
    for (;;) {
        // Rows reach the output as they are made where the input comes slowly; the rows held
        // back to settle the decimal mark wait a moment longer, so that a file through a pipe
        // settles as the file itself does.
        if (!source.readable(0)) {
            rows.inputWaits(false);
            if (!source.readable(kIdleMilliseconds)) {
                rows.inputWaits(true);
            }
        }
        const auto read = source.read(buffer.data(), buffer.size());
        if (const auto* reason = std::get_if<std::string>(&read)) {
            return *reason;
        }
        const std::size_t count = std::get<std::size_t>(read);
        if (count == 0 || !rows.feed(std::string_view(buffer.data(), count))) {
            return std::nullopt;
        }
    }
}
