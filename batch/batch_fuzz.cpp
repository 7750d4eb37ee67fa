// Feeds arbitrary bytes to the batch mode as a schedule. Besides crashes and sanitizer reports it
// looks for output that depends on how the input was cut into pieces, a row of the schedule
// that is missing, moved or changed in the output, a row whose note and result disagree, a
// status that does not match the rows, and memory that grows with the length of the input.
//
// The inputs cover the dialects of spreadsheets too: the delimiter and the header found from
// the first rows, decimal commas, UTF-16 and Windows-1252, rows of titles, units and empty
// cells; a hash of the input picks a delimiter and a decimal mark given as options now and then.
//
// Every input is run whole and in pieces on the reading thread. The other checks run on a share
// of the inputs, picked by a hash of the input's bytes so that a saved input does again what it
// did: the rows of the output held against those of the schedule on one in two (a reading of
// each, a sixth of an input's time), the rows made on workers (two threads started for the run)
// and the input repeated past the record limit (well over a megabyte read) on fewer.

#include "batch.h"
#include "field_value.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "batch fuzz: %s\n", what);
    std::abort();
}

// A header that places every value, put in front of the bytes now and then, so that most inputs
// get past the header to the rows.
constexpr std::string_view kHeader = "mark,b,d',A's,d,As,fy,fc,remark\n";

// The sizes of the pieces that the input is cut into. The small ones cut every record, a
// quote, a line end or the byte-order mark anywhere; the large ones leave most records whole, so
// that records read whole and records read a byte at a time follow one another in one run. A
// piece of one byte costs a feed for every byte, more than the reading: no two-byte piece.
constexpr std::array<std::size_t, 16> kPieces = {1,  3,  4,  5,  6,  7,   8,   11,
                                                 16, 23, 32, 48, 64, 128, 256, 512};

// One input in kWorkerShare has its rows made on workers too: two threads started and joined for
// the run, a millisecond or so. The repetition past the record limit is for the inputs whose
// control byte has its five low bits set, whatever the options: one in kOverrunShare of them,
// and of those whose copies would make more than kOverrunRows rows, one in kLongOverrunShare. A
// row costs some microseconds and such a repetition makes tens of thousands, up to a second of
// work where a whole input takes a fraction of a millisecond; yet only a repetition with many
// rows shows output piling up in the run.
constexpr std::uint32_t kWorkerShare = 32;
constexpr std::size_t kOverrunShare = 16;
constexpr std::size_t kOverrunRows = 1024;
constexpr std::size_t kLongOverrunShare = 2048;
static_assert(kLongOverrunShare % kOverrunShare == 0);
// The input repeated is fed in blocks of about this size.
constexpr std::size_t kOverrunBlock = std::size_t{64} << 10;

// FNV-1a: the same input always takes the same checks.
std::uint32_t hashOf(std::string_view bytes) {
    std::uint32_t hash = 2166136261U;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
    }
    return hash;
}

// What the run may hold, whatever the input: the reader's field being read, the record, a row of
// output and the note, each at most about the record limit; the text held back to find the
// delimiter, the rows held back to settle the decimal mark, and the lines after an open quote,
// each about the hold limit.
constexpr std::size_t kHeldBound = 9 * kRecordLimit;

struct Pass {
    std::string output;
    BatchOutcome outcome;
    std::size_t heldBytes = 0;
};

// Feeds the input `copies` times over, in pieces of `piece` bytes, without ever holding it whole.
// With `threads`, rows are made on workers in batches of that size.
Pass runOver(std::string_view input, const BatchOptions& options, std::size_t piece, int copies = 1,
             bool keepOutput = true, const BatchThreads& threads = {}) {
    Pass pass;
    ScheduleRun run(
        "fuzz", options,
        [&pass, keepOutput](std::string_view bytes) {
            if (keepOutput) {
                pass.output += bytes;
            }
            return std::optional<std::string>();
        },
        threads);
    for (int copy = 0; copy < copies; ++copy) {
        for (std::size_t at = 0; at < input.size(); at += piece) {
            run.feed(input.substr(at, piece));
            if (run.heldBytes() > kHeldBound) {
                fail("the run holds more than its bound");
            }
        }
    }
    pass.outcome = run.finish();
    pass.heldBytes = run.heldBytes();
    return pass;
}

// The fields of every record of a schedule, one after another in a single text: reading a few
// KiB of CSV costs a handful of allocations, not one for each field.
class Records {
public:
    explicit Records(std::string_view csv) {
        ScheduleReader reader([this](const ScheduleRecord& record) {
            // The run skips a row of empty cells as a blank line.
            if (isEmptyRow(record)) {
                return;
            }
            for (std::size_t i = 0; i < record.keptCount(); ++i) {
                text_ += record.field(i);
                fieldEnds_.push_back(text_.size());
            }
            recordEnds_.push_back(fieldEnds_.size());
        });
        reader.feed(csv);
        reader.finish();
    }

    std::size_t size() const { return recordEnds_.size(); }
    bool empty() const { return recordEnds_.empty(); }
    std::size_t fieldCount(std::size_t record) const {
        return recordEnds_[record] - firstField(record);
    }
    std::string_view field(std::size_t record, std::size_t index) const {
        const std::size_t at = firstField(record) + index;
        const std::size_t begin = at == 0 ? 0 : fieldEnds_[at - 1];
        return std::string_view(text_).substr(begin, fieldEnds_[at] - begin);
    }

private:
    std::size_t firstField(std::size_t record) const {
        return record == 0 ? 0 : recordEnds_[record - 1];
    }

    std::string text_;
    std::vector<std::size_t> fieldEnds_;  // into text_, for all records
    std::vector<std::size_t> recordEnds_; // into fieldEnds_
};

// Whether the run read the input as plain CSV would: UTF-8 without a mark, commas, the header
// first, every row kept and no column dropped. Only then do the output's rows stand for the
// input's as a comma reader reads them.
bool readAsPlainCsv(std::string_view input, const Pass& pass, const BatchOptions& options) {
    if (!pass.outcome.notices.empty() || input.starts_with("\xEF\xBB\xBF") ||
        input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF") ||
        (options.delimiter != 0 && options.delimiter != ',')) {
        return false;
    }
    bool comma = false;
    bool first = true;
    ScheduleReader reader([&comma, &first](const ScheduleRecord& record) {
        if (first && !isEmptyRow(record)) {
            first = false;
            comma = readHeader(record).valuesNamed == kExchangeOrder.size();
        }
    });
    reader.setKeptFields(kHeaderColumnLimit);
    reader.feed(input);
    reader.finish();
    return comma;
}

void checkRows(std::string_view input, const Pass& pass, const BatchOptions& options) {
    if (pass.outcome.status == kNothingProcessed) {
        if (!pass.output.empty()) {
            fail("output for a schedule that could not be placed");
        }
        return;
    }
    if (!readAsPlainCsv(input, pass, options)) {
        return;
    }
    const Records in(input);
    if (in.empty() || pass.outcome.rows + 1 != in.size()) {
        fail("a row is missing or added");
    }
    const std::size_t columns = in.fieldCount(0);
    // The header that placed every value also says whether there is a demand column.
    ScheduleLayout layout;
    for (std::size_t i = 0; i < columns; ++i) {
        const std::string_view name = withoutBlanks(in.field(0, i));
        if (name == kDemandSymbol || name == kDemandLabel) {
            layout.demandColumn = i;
        }
    }
    const std::size_t added = outputColumns(options, layout).size();
    std::size_t row = 0;
    std::size_t withoutResult = 0;
    // Each record of the output is held against its row of the schedule as it is read.
    ScheduleReader reader([&](const ScheduleRecord& written) {
        if (row == in.size()) {
            fail("a row is missing or added");
        }
        if (written.keptCount() != columns + added) {
            fail("a row of the output has another number of fields than its header");
        }
        for (std::size_t column = 0; column < columns; ++column) {
            const std::string_view expected =
                column < in.fieldCount(row) ? in.field(row, column) : std::string_view();
            if (written.field(column) != expected) {
                fail("a field of the schedule changed on its way through");
            }
        }
        const bool header = row == 0;
        ++row;
        if (header) {
            return;
        }
        const bool hasMoment = !written.field(columns + 1).empty();
        const bool hasNote = !written.field(columns + added - 1).empty();
        // A row without a moment says why; one with a moment may carry cautions.
        if (!hasMoment && !hasNote) {
            fail("a row lacks a result and a note that says why");
        }
        withoutResult += hasMoment ? 0 : 1;
    });
    reader.feed(pass.output);
    reader.finish();
    if (row != in.size()) {
        fail("a row is missing or added");
    }
    const bool attention =
        withoutResult > 0 || pass.outcome.rowsWithCaution > 0 || pass.outcome.rowsNotOk > 0;
    if (withoutResult != pass.outcome.rowsWithoutResult ||
        pass.outcome.status != (attention ? kSomeRowsNeedAttention : kEveryRowHasAResult)) {
        fail("the status does not match the rows");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string input = (control & 0x80U) != 0 ? std::string(kHeader) : std::string();
    input += bytes;
    BatchOptions options;
    options.working = (control & 0x40U) != 0;
    options.check = (control & 0x20U) != 0;
    // An input no longer than its piece is cut in two instead.
    const std::size_t piece =
        std::min(kPieces[control & 0x0FU], std::max<std::size_t>(1, input.size() / 2));
    const std::uint32_t hash = hashOf(std::string_view(reinterpret_cast<const char*>(data), size));
    // One input in four gives a decimal mark, one in eight a delimiter, as the options do.
    constexpr DecimalMarks kMarks[] = {DecimalMarks::Unsettled, DecimalMarks::Point,
                                       DecimalMarks::Comma,     DecimalMarks::Unsettled,
                                       DecimalMarks::Unsettled, DecimalMarks::Unsettled,
                                       DecimalMarks::Unsettled, DecimalMarks::Unsettled};
    options.marks = kMarks[(hash >> 8) & 0x07U];
    constexpr char kDelimiters[] = {',', ';', '\t', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    options.delimiter = kDelimiters[(hash >> 12) & 0x0FU];

    const Pass whole = runOver(input, options, input.size() + 1);
    const Pass pieces = runOver(input, options, piece);
    if (pieces.output != whole.output || pieces.outcome.status != whole.outcome.status ||
        pieces.outcome.rows != whole.outcome.rows) {
        fail("the output depends on how the input is cut into pieces");
    }
    if ((hash >> 31) == 0) {
        checkRows(input, whole, options);
    }
    if (hash % kWorkerShare == 0) {
        // Batches of one to eight rows and of 16 to 128 bytes, on two workers.
        const BatchThreads threads{2, 1 + ((control >> 4) & 0x07U),
                                   std::size_t{16} << (control & 0x03U)};
        const Pass onWorkers = runOver(input, options, piece, 1, true, threads);
        if (onWorkers.output != whole.output || onWorkers.outcome.status != whole.outcome.status ||
            onWorkers.outcome.rows != whole.outcome.rows ||
            onWorkers.outcome.rowsWithoutResult != whole.outcome.rowsWithoutResult) {
            fail("the output of rows made on workers differs");
        }
    }

    // Now and then the same bytes over and over, past the record limit, so that a quote left
    // open overruns it: what the run holds must stay within its bound all the way (runOver
    // checks it after every piece). The copies go in by the block, a few dozen pieces in all.
    const std::uint32_t overrunHash = hash / kWorkerShare;
    if ((control & 0x1FU) == 0x1FU && !input.empty() && overrunHash % kOverrunShare == 0) {
        const std::size_t copies = ((kRecordLimit + (kRecordLimit / 4)) / input.size()) + 1;
        // Three copies show the rows that each further one makes, also where the copies pair up:
        // none where a quote left open swallows the copies that follow, the very case that the
        // repetition is for.
        const Pass thrice = runOver(input, options, input.size() + 1, 3, false);
        const std::size_t rowsMade = thrice.outcome.rows > whole.outcome.rows
                                         ? copies * (thrice.outcome.rows - whole.outcome.rows) / 2
                                         : 0;
        if (rowsMade <= kOverrunRows ||
            (overrunHash / kOverrunShare) % (kLongOverrunShare / kOverrunShare) == 0) {
            const std::size_t perBlock = std::max<std::size_t>(1, kOverrunBlock / input.size());
            std::string block;
            block.reserve(perBlock * input.size());
            for (std::size_t copy = 0; copy < perBlock; ++copy) {
                block += input;
            }
            (void)runOver(block, options, block.size(), static_cast<int>((copies / perBlock) + 1),
                          false);
        }
    }
    return 0;
}
