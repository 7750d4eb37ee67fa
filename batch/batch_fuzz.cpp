// Feeds arbitrary bytes to the batch mode as a schedule. Besides crashes and sanitizer reports it
// looks for output that depends on how the input was cut into pieces, a row of the schedule
// that is missing, moved or changed in the output, a row whose note and result disagree, a
// status that does not match the rows, and memory that grows with the length of the input.

#include "batch.h"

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

// What the run may hold, whatever the input: the reader's field being read, the record, a row of
// output and the note, each at most about the record limit.
constexpr std::size_t kHeldBound = 6 * kRecordLimit;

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

using Record = std::vector<std::string>;

std::vector<Record> recordsOf(std::string_view csv) {
    std::vector<Record> records;
    ScheduleReader reader([&records](const ScheduleRecord& record) {
        Record fields;
        for (std::size_t i = 0; i < record.keptCount(); ++i) {
            fields.emplace_back(record.field(i));
        }
        records.push_back(std::move(fields));
    });
    reader.feed(csv);
    reader.finish();
    return records;
}

void checkRows(std::string_view input, const Pass& pass, const BatchOptions& options) {
    if (pass.outcome.status == kNothingProcessed) {
        if (!pass.output.empty()) {
            fail("output for a schedule that could not be placed");
        }
        return;
    }
    const std::vector<Record> in = recordsOf(input);
    const std::vector<Record> out = recordsOf(pass.output);
    if (in.empty() || out.size() != in.size() || pass.outcome.rows + 1 != in.size()) {
        fail("a row is missing or added");
    }
    const std::size_t columns = in[0].size();
    const std::size_t added = outputColumns(options).size();
    std::size_t withoutResult = 0;
    for (std::size_t row = 0; row < in.size(); ++row) {
        const Record& written = out[row];
        if (written.size() != columns + added) {
            fail("a row of the output has another number of fields than its header");
        }
        for (std::size_t column = 0; column < columns; ++column) {
            const std::string expected = column < in[row].size() ? in[row][column] : "";
            if (written[column] != expected) {
                fail("a field of the schedule changed on its way through");
            }
        }
        if (row == 0) {
            continue;
        }
        const bool hasMoment = !written[columns + 1].empty();
        const bool hasNote = !written.back().empty();
        // A row without a moment says why; one with a moment may carry cautions.
        if (!hasMoment && !hasNote) {
            fail("a row lacks a result and a note that says why");
        }
        withoutResult += hasMoment ? 0 : 1;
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
    const std::size_t piece = 1 + (control & 0x0FU);

    const Pass whole = runOver(input, options, input.size() + 1);
    const Pass pieces = runOver(input, options, piece);
    if (pieces.output != whole.output || pieces.outcome.status != whole.outcome.status ||
        pieces.outcome.rows != whole.outcome.rows) {
        fail("the output depends on how the input is cut into pieces");
    }
    // Batches of one to eight rows and of 16 to 128 bytes, on two workers.
    const BatchThreads threads{2, 1 + ((control >> 4) & 0x07U),
                               std::size_t{16} << (control & 0x03U)};
    const Pass onWorkers = runOver(input, options, piece, 1, true, threads);
    if (onWorkers.output != whole.output || onWorkers.outcome.status != whole.outcome.status ||
        onWorkers.outcome.rows != whole.outcome.rows ||
        onWorkers.outcome.rowsWithoutResult != whole.outcome.rowsWithoutResult) {
        fail("the output of rows made on workers differs");
    }
    checkRows(input, whole, options);

    // Now and then the same bytes over and over, past the record limit, so that a quote left
    // open overruns it: what the run holds must stay within its bound all the way (runOver
    // checks it after every piece).
    if ((control & 0x7FU) == 0x3FU && !input.empty()) {
        const int copies = static_cast<int>((kRecordLimit + (kRecordLimit / 4)) / input.size()) + 1;
        (void)runOver(input, options, std::size_t{64} << 10, copies, false);
    }
    return 0;
}
