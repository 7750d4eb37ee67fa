#include "batch.h"

#include "csv_bytes.h"

#include "parameter_file.h"
#include "parameter_text.h"
#include "platform.h"

#include <dragonbox/dragonbox.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Kind = StorageError::Kind;
using W = AnalysisWorking;

// Output is handed on in pieces of about this size.
constexpr std::size_t kOutputChunk = std::size_t{64} << 10;

void finalDepthCell(const RowOutcome& row, std::string& out) {
    if (row.result) {
        appendNumber(out, row.result->a);
    }
}

void momentCell(const RowOutcome& row, std::string& out) {
    if (row.result) {
        appendNumber(out, row.result->Mn);
    }
}

// Each condition's text is made a CSV field once, not on every row.
void conditionCell(const RowOutcome& row, std::string& out) {
    static const auto kFields = [] {
        std::array<std::string, kConditions.size()> fields;
        for (const ConditionText& condition : kConditions) {
            appendCsvField(fields[conditionIndex(condition.condition)], condition.text);
        }
        return fields;
    }();
    if (row.result) {
        out += kFields[conditionIndex(row.result->condition)];
    }
}

void noteCell(const RowOutcome& row, std::string& out) {
    if (row.note.empty()) {
        return;
    }
    appendCsvField(out, row.note);
}

// A quantity of the working, shown only where its step ran and the row has a result: the steps
// of a row without one may have run on values that led nowhere.
template <std::optional<double> AnalysisWorking::*Field>
void workingCell(const RowOutcome& row, std::string& out) {
    if (row.result && row.working.*Field) {
        appendNumber(out, *(row.working.*Field));
    }
}

constexpr OutputColumn kResultColumns[] = {
    {"a (mm)", finalDepthCell},
    {"Mn (kN-m)", momentCell},
    {"condition", conditionCell},
};

constexpr OutputColumn kWorkingColumns[] = {
    {"beta1", workingCell<&W::beta1>},
    {"K (N/mm)", workingCell<&W::K>},
    {"a2 (mm)", workingCell<&W::a2>},
    {"Cs2 (N)", workingCell<&W::Cs2>},
    {"aLimComp (mm)", workingCell<&W::aLimComp>},
    {"aBal (mm)", workingCell<&W::aBal>},
    {"a5 (mm)", workingCell<&W::a5>},
    {"Cs5 (N)", workingCell<&W::Cs5>},
    {"a7 (mm)", workingCell<&W::a7>},
    {"Cc (N)", workingCell<&W::Cc>},
    {"a9 (mm)", workingCell<&W::a9>},
    {"a10 (mm)", workingCell<&W::a10>},
    {"T (N)", workingCell<&W::T>},
    {"Ts (N)", workingCell<&W::Ts>},
};

const StrainCheck* checkOf(const RowOutcome& row) {
    return row.check ? std::get_if<StrainCheck>(&*row.check) : nullptr;
}

void checkMomentCell(const RowOutcome& row, std::string& out) {
    if (const StrainCheck* check = checkOf(row)) {
        appendNumber(out, check->Mn);
    }
}

void checkDepthCell(const RowOutcome& row, std::string& out) {
    if (const StrainCheck* check = checkOf(row)) {
        appendNumber(out, check->c);
    }
}

void checkRatioCell(const RowOutcome& row, std::string& out) {
    const StrainCheck* check = checkOf(row);
    if (check && row.result) {
        if (const auto ratio = checkRatio(row.result->Mn, *check)) {
            appendNumber(out, *ratio);
        }
    }
}

constexpr OutputColumn kCheckColumns[] = {
    {"Mn check (kN-m)", checkMomentCell},
    {"c check (mm)", checkDepthCell},
    {"check ratio", checkRatioCell},
};

constexpr OutputColumn kNoteColumn[] = {{"note", noteCell}};

// The groups of added columns in their order. A group that an option adds names the option;
// a new option's columns go in as one more line before the note.
struct ColumnGroup {
    bool BatchOptions::*enabledBy; // null: always there
    std::span<const OutputColumn> columns;
};

constexpr ColumnGroup kColumnGroups[] = {
    {nullptr, kResultColumns},
    {&BatchOptions::working, kWorkingColumns},
    {&BatchOptions::check, kCheckColumns},
    {nullptr, kNoteColumn},
};

std::string_view trimmedName(std::string_view name) {
    return withoutBlanks(name);
}

std::optional<std::size_t> valueOfColumnName(std::string_view name) {
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (name == kExchangeOrder[value].symbol || name == kExchangeOrder[value].label) {
            return value;
        }
    }
    return std::nullopt;
}

std::string valueName(std::size_t value) {
    return "value " + std::string(kExchangeOrder[value].symbol);
}

std::string recordFaultNote(RecordFault fault) {
    switch (fault) {
    case RecordFault::None:
        break;
    case RecordFault::Quoting:
        return "The quotes of this row break the CSV rules (a quote inside an unquoted field, or "
               "text after a closing quote); the rest of its line is not read.";
    case RecordFault::UnclosedQuote:
        return "A quote opened in this row is never closed: the row runs to the end of the input.";
    case RecordFault::TooLong:
        return "The row holds more than " + std::to_string(kRecordLimit >> 20) +
               " MiB of text (is a quote left open?); the rest of its line is not read.";
    }
    return {};
}

std::string fieldCountNote(const ScheduleRecord& row, const ScheduleLayout& layout) {
    std::string note = "The row has " + std::to_string(row.fieldCount()) +
                       (row.fieldCount() == 1 ? " field" : " fields") + ", the header " +
                       std::to_string(layout.columnCount);
    if (row.fieldCount() < layout.columnCount) {
        // The value whose column comes first among those the row does not reach.
        std::optional<std::size_t> missing;
        for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
            const std::size_t column = layout.valueColumn[value];
            if (column >= row.fieldCount() && (!missing || column < layout.valueColumn[*missing])) {
                missing = value;
            }
        }
        if (missing) {
            return note + ": " + valueName(*missing) + " is missing.";
        }
    }
    return note + ".";
}

std::string noResultNote(const SectionParameters& section, const AnalysisWorking& working) {
    const NoResultReason why = noResultReason(section, working);
    // A zero b or fc makes the force of the stress block per millimetre of depth zero, so that
    // no depth of block can balance the steel: the commonest way to get here, named plainly.
    if (why.cause == NoResultReason::Cause::WidthOrStrengthZero) {
        return "No result: b and fc must not be zero.";
    }
    // Never so for a schedule, whose values are read as finite numbers.
    if (why.cause == NoResultReason::Cause::InputNotFinite) {
        return "No result: an input is infinite or not a number.";
    }
    const std::string step = "step " + std::to_string(why.step);
    switch (why.fault) {
    case AnalysisFault::ZeroDivisor:
        return "No result: " + step + " of the analysis divides by zero.";
    case AnalysisFault::NegativeRoot:
        return "No result: " + step +
               " of the analysis takes the square root of a negative "
               "number.";
    case AnalysisFault::OutOfRange:
        break;
    }
    return "No result: " + step + " of the analysis leaves the range of a double.";
}

void addSentence(std::string& note, const std::string& sentence) {
    if (!note.empty()) {
        note += ' ';
    }
    note += sentence;
}

// The check of a row whose values were read, and in the note why it gives no moment where it
// does not apply.
void checkRow(const SectionParameters& section, RowOutcome& outcome) {
    outcome.check = checkByStrainCompatibility(section);
    if (const auto* reason = std::get_if<CheckNotApplicable>(&*outcome.check)) {
        addSentence(outcome.note, "The check by strain compatibility does not apply: " +
                                      std::string(notApplicableText(*reason)) + ".");
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool blankAtAnEnd(std::string_view text) {
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

bool needsQuotes(std::string_view text) {
    return blankAtAnEnd(text) || csv_bytes::holdsSpecial(text);
}

// Whether the row's own fields can be written as the text they were read from: a plain line
// holds no comma, quote or line end inside a field, so only blanks at a field's end would need
// quotes.
std::optional<std::string_view> textWrittenAsItStood(const ScheduleRecord& row,
                                                     std::size_t columnCount) {
    const auto text = row.plainText();
    if (!text || row.fieldCount() != columnCount) {
        return std::nullopt;
    }
    for (std::size_t column = 0; column < columnCount; ++column) {
        if (blankAtAnEnd(row.field(column))) {
            return std::nullopt;
        }
    }
    return text;
}

// The eight decimal digits of a number below 10^8, leading zeros kept, one a byte with the first
// lowest: all at once in one word, where a loop would find a digit a division at a time.
std::uint64_t eightDigits(std::uint32_t number) {
    std::uint64_t lanes = (number / 10000) | (std::uint64_t{number % 10000} << 32);
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007FU; // /100
    lanes = hundreds | ((lanes - (hundreds * 100)) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000FU; // /10
    return (tens | ((lanes - (tens * 10)) << 8)) + 0x3030303030303030U;
}

int decimalDigitCount(std::uint64_t number) {
    static constexpr std::uint64_t kPowersOfTen[] = {1U,
                                                     10U,
                                                     100U,
                                                     1000U,
                                                     10000U,
                                                     100000U,
                                                     1000000U,
                                                     10000000U,
                                                     100000000U,
                                                     1000000000U,
                                                     10000000000U,
                                                     100000000000U,
                                                     1000000000000U,
                                                     10000000000000U,
                                                     100000000000000U,
                                                     1000000000000000U,
                                                     10000000000000000U,
                                                     100000000000000000U,
                                                     1000000000000000000U,
                                                     10000000000000000000U};
    // 1233 / 4096 is just above log10(2): the guess is the count or one more.
    const int guess = (std::bit_width(number | 1U) * 1233) >> 12;
    return guess + 1 - (number < kPowersOfTen[guess] ? 1 : 0);
}

// The digits of a double's shortest significand, below 10^17 (at most 54 bits), right-aligned in
// 24 bytes with leading zeros; the count of its own digits goes to `count`.
void putSignificandDigits(std::uint64_t significand, char* to, std::size_t& count) {
    constexpr std::uint64_t kEight = 100'000'000;
    std::array<std::uint64_t, 3> words = {
        eightDigits(static_cast<std::uint32_t>(significand / (kEight * kEight))),
        eightDigits(static_cast<std::uint32_t>((significand / kEight) % kEight)),
        eightDigits(static_cast<std::uint32_t>(significand % kEight))};
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint64_t& word : words) {
            word = __builtin_bswap64(word);
        }
    }
    std::memcpy(to, words.data(), sizeof words);
    count = static_cast<std::size_t>(decimalDigitCount(significand));
}

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

} // namespace

std::variant<ScheduleLayout, std::string> layoutOfHeader(const ScheduleRecord& header) {
    if (header.fault() != RecordFault::None) {
        return "the header row cannot be read. " + recordFaultNote(header.fault());
    }
    if (header.fieldCount() > header.keptCount()) {
        return "the header has more than " + std::to_string(kHeaderColumnLimit) + " columns.";
    }
    ScheduleLayout layout;
    layout.columnCount = header.fieldCount();
    std::array<std::optional<std::size_t>, kExchangeOrder.size()> found{};
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const auto value = valueOfColumnName(trimmedName(header.field(column)));
        if (!value) {
            continue;
        }
        if (found[*value]) {
            return "the header names " + std::string(kExchangeOrder[*value].symbol) +
                   " twice, in columns " + std::to_string(*found[*value] + 1) + " and " +
                   std::to_string(column + 1) + ".";
        }
        found[*value] = column;
    }
    std::string missing;
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (found[value]) {
            layout.valueColumn[value] = *found[value];
            continue;
        }
        missing += missing.empty() ? "" : ", ";
        missing += std::string(kExchangeOrder[value].symbol) + " (\"" +
                   std::string(kExchangeOrder[value].symbol) + "\" or \"" +
                   std::string(kExchangeOrder[value].label) + "\")";
    }
    if (!missing.empty()) {
        return "the header has no column for " + missing + ".";
    }
    return layout;
}

void outcomeOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome) {
    outcome.result.reset();
    outcome.check.reset();
    outcome.note.clear();
    if (row.fault() != RecordFault::None) {
        outcome.note = recordFaultNote(row.fault());
        return;
    }
    if (row.fieldCount() != layout.columnCount) {
        outcome.note = fieldCountNote(row, layout);
        return;
    }
    SectionParameters section{};
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        const std::string_view field = withoutBlanks(row.field(layout.valueColumn[value]));
        Kind fault{};
        if (!readFieldValue(field, section.*kExchangeOrder[value].member, fault)) {
            addSentence(outcome.note, valueFaultText(valueName(value), fault, excerptOf(field)));
        }
    }
    if (!outcome.note.empty()) {
        return;
    }
    outcome.result =
        outcome.withWorking ? analyseSection(section, outcome.working) : analyseSection(section);
    if (!outcome.result) {
        if (!outcome.withWorking) {
            (void)analyseSection(section, outcome.working);
        }
        outcome.note = noResultNote(section, outcome.working);
    }
    if (outcome.withCheck) {
        checkRow(section, outcome);
    }
}

std::vector<OutputColumn> outputColumns(const BatchOptions& options) {
    std::vector<OutputColumn> columns;
    for (const ColumnGroup& group : kColumnGroups) {
        if (group.enabledBy == nullptr || options.*group.enabledBy) {
            columns.insert(columns.end(), group.columns.begin(), group.columns.end());
        }
    }
    return columns;
}

void appendCsvField(std::string& out, std::string_view text) {
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"')) {
        out += text.substr(0, quote + 1);
        out += '"';
        text.remove_prefix(quote + 1);
    }
    out += text;
    out += '"';
}

void appendNumber(std::string& out, double value) {
    // The shortest digits that read back as the value, in plain decimal form over the range of
    // an engineer's quantities (a force of 400000 N, not 4e+05), in exponent form beyond it.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude >= 1e-4 && magnitude < 1e15;
    if (!plain || magnitude == 0) {
        char text[64];
        const auto written =
            std::to_chars(text, text + sizeof text, value,
                          magnitude == 0 ? std::chars_format::fixed : std::chars_format::general);
        out.append(text, written.ptr);
        return;
    }
    // The same digits as to_chars finds, at a fraction of its cost, which counts with two or
    // more numbers on every row of a schedule; the plain form is then only where the point goes.
    // Every copy below is of a fixed size, between buffers with room for the longest, so that
    // none is a call that must look at a length: such calls cost more than the digits.
    const auto decimal = jkj::dragonbox::to_decimal(value);
    // The digits stand in the first 24 bytes, zeros may follow them, and every copy out of it
    // stays inside.
    char digits[64];
    std::size_t count = 0;
    putSignificandDigits(decimal.significand, digits, count);
    const char* const first = digits + 24 - count;
    // Plain form below 1e15 and from 1e-4: at most 15 digits before the point, at most three
    // zeros after it before the first digit, at most 17 digits in all.
    char text[48];
    char* at = text;
    *at = '-';
    at += decimal.is_negative ? 1 : 0;
    const int wholeDigits = static_cast<int>(count) + decimal.exponent;
    std::size_t length = 0;
    if (decimal.exponent >= 0) {
        std::memset(digits + 24, '0', 16);
        std::memcpy(at, first, 16);
        length = static_cast<std::size_t>(wholeDigits);
    } else if (wholeDigits > 0) {
        const auto split = static_cast<std::size_t>(wholeDigits);
        std::memcpy(at, first, 16);
        at[split] = '.';
        std::memcpy(at + split + 1, first + split, 16);
        length = count + 1;
    } else {
        const auto zeros = static_cast<std::size_t>(-wholeDigits);
        std::memcpy(at, "0.000", 5);
        std::memcpy(at + 2 + zeros, first, 24);
        length = 2 + zeros + count;
    }
    out.append(text, static_cast<std::size_t>(at - text) + length);
}

ScheduleRun::ScheduleRun(std::string sourceName, const BatchOptions& options, Write write,
                         const BatchThreads& threads)
    : sourceName_(std::move(sourceName)), columns_(outputColumns(options)), threads_(threads),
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
    if (threads_.workers > 0) {
        batches_ = std::make_unique<RowBatches>(
            threads_, layout_->columnCount,
            // Each thread writes rows with an outcome of its own.
            [this, prototype = outcome_] {
                return [this, outcome = prototype](std::span<const ScheduleRecord> rows,
                                                   std::string& out) mutable {
                    std::size_t withoutResult = 0;
                    for (const ScheduleRecord& row : rows) {
                        withoutResult += appendRow(row, *layout_, columns_, outcome, out) ? 0 : 1;
                    }
                    return withoutResult;
                };
            },
            [this](std::string_view out, std::size_t rows, std::size_t rowsWithoutResult) {
                onRowsWritten(out, rows, rowsWithoutResult);
            });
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

bool appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
               std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out) {
    outcomeOfRow(row, layout, outcome);
    if (const auto text = textWrittenAsItStood(row, layout.columnCount)) {
        out += *text;
    } else {
        for (std::size_t column = 0; column < layout.columnCount; ++column) {
            if (column != 0) {
                out += ',';
            }
            if (column < row.keptCount()) {
                appendCsvField(out, row.field(column));
            }
        }
    }
    for (const OutputColumn& column : columns) {
        out += ',';
        column.appendCell(outcome, out);
    }
    out += "\r\n";
    return outcome.result.has_value();
}

void ScheduleRun::onRow(const ScheduleRecord& row) {
    if (batches_ && batches_->takes(row)) {
        batches_->add(row);
        return;
    }
    // A row of a great length is written here, after the rows before it.
    finishRows();
    onRowsWritten({}, 1, appendRow(row, *layout_, columns_, outcome_, out_) ? 0 : 1);
    flushIfFull();
}

void ScheduleRun::onRowsWritten(std::string_view out, std::size_t rows,
                                std::size_t rowsWithoutResult) {
    if (result_.status == kNothingProcessed) {
        return;
    }
    result_.rows += rows;
    result_.rowsWithoutResult += rowsWithoutResult;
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
    if (result_.status != kNothingProcessed && result_.rowsWithoutResult > 0) {
        result_.status = kSomeRowsLackAResult;
    }
    return result_;
}

std::size_t ScheduleRun::heldBytes() const {
    return reader_.heldBytes() + out_.capacity() + outcome_.note.capacity() +
           (batches_ ? batches_->heldBytes() : 0);
}

namespace {

// Every byte on standard output, unless the system refuses; the reason then.
std::optional<std::string> writtenToStandardOutput(std::string_view bytes) {
    if (const std::error_code failure = platform::writeAll(STDOUT_FILENO, bytes)) {
        return failure.message();
    }
    return std::nullopt;
}

void complain(const std::string& line) {
    std::fprintf(stderr, "rcbeam: %s\n", line.c_str());
}

} // namespace

int batchMode(const std::string& file, const BatchOptions& options) {
    const bool standardInput = file == "-";
    const std::string sourceName = standardInput ? "standard input" : file;
    const int descriptor =
        standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        complain("Cannot read " + sourceName + ": " + systemReason(errno) + ".");
        return kNothingProcessed;
    }
    ScheduleRun run(sourceName, options,
                    [](std::string_view bytes) { return writtenToStandardOutput(bytes); });
    std::optional<std::string> readFailure;
    std::vector<char> buffer(kOutputChunk);
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            readFailure = systemReason(errno);
            break;
        }
        if (count == 0 ||
            !run.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
            break;
        }
    }
    if (!standardInput) {
        ::close(descriptor);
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
