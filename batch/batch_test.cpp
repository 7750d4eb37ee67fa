/*
 * Runs whole schedules held in memory through the batch run and compares the written bytes,
 * status, notices and row counts with expected values. Most inputs go through runOver, which feeds
 * a ScheduleRun, collects what its sink receives and finishes the run; tableOf then reads that
 * output back with ScheduleReader, and cell picks a field by its column name. The two-argument
 * runOver repeats the input a byte at a time and on workers, so a test that calls it also checks
 * that neither the cuts nor the threads change the result. Tests of failed reads, failed writes
 * and memory drive ScheduleRun directly, because they need their own sink or their own calls to
 * feed and finish. Expected numbers are compared either as shortest text, which means to the last
 * bit, or as whole hundredths.
 */
#include "batch.h"
#include "csv_cells.h"
#include "design_strength.h"
#include "schedule_run.h"
#include "worked_examples.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Table = std::vector<std::vector<std::string>>;

// What one run leaves behind: the bytes its sink received, in order, and the outcome that finish
// returned. The output is kept for a failed run too, so a test can check that a refused schedule
// wrote nothing.
struct Finished {
    std::string output;
    BatchOutcome outcome;
};

// Rows a few at a time on two workers, so that a short input goes through the batches and
// their hand-over too: a batch is sealed after three rows or 64 bytes of text, and a row of more
// than 64 bytes is written on the reading thread between them.
constexpr BatchThreads kTinyBatches{2, 3, 64};
// With no workers the rows are made on the calling thread. This is the reference that the run on
// workers is compared with.
constexpr BatchThreads kNoWorkers{0, 512, std::size_t{32} << 10};

// Feeds the input in pieces of the given size and finishes the run. The piece must be greater than
// zero or the loop would not advance. An empty input is never fed at all, only finished, which is
// how the "empty input" case reaches its failure message.
Finished runOver(std::string_view input, BatchOptions options, std::size_t piece,
                 const BatchThreads& threads = kNoWorkers) {
    Finished run;
    // The sink holds a reference to run, which therefore has to be declared first and outlive the
    // schedule.
    ScheduleRun schedule(
        "schedule.csv", options,
        [&run](std::string_view bytes) {
            // An empty optional tells the run that the write succeeded; a string in it would be
            // the reason of a failure and would end the run.
            run.output += bytes;
            return std::optional<std::string>();
        },
        threads);
    for (std::size_t at = 0; at < input.size(); at += piece) {
        // A false return means that the run has ended early, for example on a header it cannot
        // place, so further input is pointless. The reason is not here but in the outcome, so
        // finish is still called after the break.
        if (!schedule.feed(input.substr(at, piece))) {
            break;
        }
    }
    run.outcome = schedule.finish();
    return run;
}

// The run over the whole input at once; the same input fed a byte at a time must give the same
// bytes, wherever a field, a quote, a line end or the byte-order mark is cut, and so must its
// rows made on workers a few at a time.
Finished runOver(std::string_view input, BatchOptions options = {}) {
    // One more than the size puts the whole input in a single piece; substr clamps the length to
    // what is there.
    Finished whole = runOver(input, options, input.size() + 1);
    // Pieces of one byte put a cut between any two bytes: inside a doubled quote, between CR and
    // LF, in the byte-order mark or in the middle of a UTF-16 unit.
    const Finished bytewise = runOver(input, options, 1);
    EXPECT_EQ(bytewise.output, whole.output) << "fed a byte at a time";
    EXPECT_EQ(bytewise.outcome.status, whole.outcome.status) << "fed a byte at a time";
    // Pieces of seven bytes do not line up with rows or with the batches of three rows, so rows
    // are cut by the feed and then handed over in small batches. The bytes must still come out in
    // input order. The row counts are compared as well, since they have to be summed over the
    // batches.
    const Finished onWorkers = runOver(input, options, 7, kTinyBatches);
    EXPECT_EQ(onWorkers.output, whole.output) << "rows made on workers";
    EXPECT_EQ(onWorkers.outcome.status, whole.outcome.status) << "rows made on workers";
    EXPECT_EQ(onWorkers.outcome.rows, whole.outcome.rows) << "rows made on workers";
    EXPECT_EQ(onWorkers.outcome.rowsWithoutResult, whole.outcome.rowsWithoutResult)
        << "rows made on workers";
    return whole;
}

// Reads a CSV text back into rows of fields with the program's own reader. The delimiter has to be
// given where the schedule was not comma-separated, because the output keeps the input's
// delimiter. Row 0 is the header, so data row n of the schedule is at index n.
Table tableOf(std::string_view csv, char delimiter = ',') {
    Table table;
    // The fields are copied into strings inside the callback, so the table does not depend on the
    // record after the call. A record with a fault fails the test, which makes each use of tableOf
    // a check that the output is well-formed CSV.
    ScheduleReader reader([&table](const ScheduleRecord& record) {
        EXPECT_EQ(record.fault(), RecordFault::None);
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < record.keptCount(); ++i) {
            fields.emplace_back(record.field(i));
        }
        table.push_back(fields);
    });
    // The delimiter must be set before the first byte is fed, since the rows are split as they are
    // read.
    reader.setDelimiter(delimiter);
    reader.feed(csv);
    // Without finish, a last row that has no line end would not be handed to the callback.
    reader.finish();
    return table;
}

// The field of the named column in a data row of the output.
std::string cell(const Table& table, std::size_t row, std::string_view column) {
    // The search runs from the left and stops at the first match. Where a schedule has a column of
    // its own with the same name as an added one, such as "note", this finds the schedule's; the
    // run's own note is then reached as the last field of the row. A row or table that is too
    // short throws from at, and the test fails.
    const auto& header = table.at(0);
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == column) {
            return table.at(row).at(i);
        }
    }
    ADD_FAILURE() << "no column " << column;
    return {};
}

// The shortest decimal text that reads back as the same double. Two finite numbers have the same
// text only if they are the same double, so comparing texts with it is an exact comparison. A
// double needs at most 24 characters in this form, so 32 are enough.
std::string shortest(double value) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The whole text must be a number: an empty field or trailing characters fail the test. The
// decimal mark has to be a point, whatever the locale, so this cannot read the output of a
// schedule with decimal commas.
double numberOf(const std::string& text) {
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(status == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Rounds to the nearest hundredth and returns it as a whole number, so that hand-computed values
// can be compared without a tolerance: 87.843 becomes 8784.
long hundredths(const std::string& text) {
    return std::lround(numberOf(text) * 100);
}

// The seven values in the order that the rows of these tests use; the fields of kExample1 stand in
// the same order. Each value also has a label with its unit, such as "b (mm)", which the header
// accepts instead.
constexpr std::string_view kSymbols = "b,d',A's,d,As,fy,fc\n";
// Worked example 1 of the analysis: 363.40 kN-m, under-reinforced, a = 87.84 mm.
constexpr std::string_view kExample1 = "300,50,600,500,2000,400,25\n";
// The exact double, in hexadecimal so that no rounding of a decimal literal is involved. By hand:
// the concrete carries (2000 - 600) x 400 = 560000 N, a = 560000 / (0.85 x 25 x 300) = 87.84 mm,
// and Mn = 560000 x (500 - 43.92) + 240000 x (500 - 50) N-mm, about 363.40 kN-m.
constexpr double kExample1Mn = 0x1.6b67676767677p+8;

// The same section is given under different headers and must give the same moment to the last bit.
// In the shuffled case the values are shuffled with their names, so a reader that went by position
// instead of by name would compute another section.
TEST(BatchHeader, NamesEveryValueBySymbolOrLabelInAnyOrder) {
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"symbols", std::string(kSymbols) + std::string(kExample1)},
        {"labels, shuffled", "fc (MPa),fy (MPa),As (mm2),d (mm),A's (mm2),d' (mm),b "
                             "(mm)\n25,400,2000,500,600,50,300\n"},
        {"mixed, blanks around names",
         " b ,d' (mm),\tA's,d , As (mm2),fy,fc\n" + std::string(kExample1)},
        {"byte-order mark", "\xEF\xBB\xBF" + std::string(kSymbols) + std::string(kExample1)},
        {"quoted names, CRLF", "\"b\",\"d'\",\"A's\",\"d\",\"As\",\"fy\",\"fc\"\r\n"
                               "300,50,600,500,2000,400,25\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = runOver(c.input);
        EXPECT_EQ(run.outcome.status, kEveryRowHasAResult);
        const Table table = tableOf(run.output);
        ASSERT_EQ(table.size(), 2U);
        EXPECT_EQ(cell(table, 1, "Mn (kN-m)"), shortest(kExample1Mn));
        EXPECT_EQ(cell(table, 1, "condition"), conditionText(Condition::UnderReinforced));
        // The depth 87.843 mm from the example, as hundredths.
        EXPECT_EQ(hundredths(cell(table, 1, "a (mm)")), 8784);
        EXPECT_EQ(cell(table, 1, "note"), "");
    }
}

// A header that leaves a value without a column, or with two, ends the run before anything is
// written. "b" and "b (mm)" count as the same value, so giving both is a duplicate. Missing values
// are reported together rather than one per run. In the last case the leading commas put as many
// empty columns before b as the limit allows, so the seven names take the header past it.
TEST(BatchHeader, RefusesAScheduleItCannotPlace) {
    struct Case {
        const char* name;
        std::string input;
        std::string failure;
    };
    const Case cases[] = {
        {"empty input", "", "Cannot read schedule.csv: it holds no header row."},
        {"only empty lines", "\n\r\n  \n", "Cannot read schedule.csv: it holds no header row."},
        {"letter case matters", "b,d',A's,d,as,fy,fc\n" + std::string(kExample1),
         "Cannot read schedule.csv: the header has no column for As (\"As\" or \"As (mm2)\"); "
         "\"as\" is not \"As\"; letter case matters."},
        {"two missing", "mark,b,d',A's,d,As\nB1,300,50,600,500,2000\n",
         "Cannot read schedule.csv: the header has no column for fy (\"fy\" or \"fy (MPa)\"), "
         "fc (\"fc\" or \"fc (MPa)\")."},
        {"given twice", "b,d',A's,d,As,fy,fc,b (mm)\n",
         "Cannot read schedule.csv: the header names b twice, in columns 1 and 8."},
        {"broken quote", "b,d',A's,d,\"As\"x,fy,fc\n" + std::string(kExample1),
         "Cannot read schedule.csv: the header row cannot be read. The quotes of this row break "
         "the CSV rules (text after a closing quote, as in \"a\"b); the rest of its line is not "
         "read."},
        {"wider than the limit", std::string(kHeaderColumnLimit, ',') + "b,d',A's,d,As,fy,fc\n",
         "Cannot read schedule.csv: the header has more than 4096 columns."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = runOver(c.input);
        EXPECT_EQ(run.outcome.status, kNothingProcessed);
        EXPECT_EQ(run.outcome.failure, c.failure);
        EXPECT_EQ(run.output, "") << "nothing is written for a schedule that cannot be placed";
    }
}

// No data rows is a valid schedule, not a failure: the header is written with the added columns
// and the status is that of a run without trouble.
TEST(BatchHeader, OnlyAHeaderGivesTheHeaderAndStatusZero) {
    const Finished run = runOver("mark,b,d',A's,d,As,fy,fc\r\n");
    EXPECT_EQ(run.outcome.status, kEveryRowHasAResult);
    EXPECT_EQ(run.output, "mark,b,d',A's,d,As,fy,fc,a (mm),Mn (kN-m),condition,note\r\n");
}

// The schedule's own columns come out as they went in, and the added fields are quoted only
// where RFC 4180 asks.
TEST(BatchQuoting, PassesEveryColumnThroughAsRead) {
    // The input mixes LF and CRLF, has a line break inside a quoted field, an empty line and a
    // line of blanks between rows, and no line end after the last row. That last row must still be
    // taken when the run finishes.
    const std::string input = "\"mark, level\",b,d',A's,d,As,fy,fc,remark\n"
                              "\"B1, L2\",300,50,600,500,2000,400,25,\"say \"\"hi\"\"\"\r\n"
                              "\"B2\nsecond line\",\" 300 \",50,600,500,2000,400,25,  indented\n"
                              "\n"
                              "   \n"
                              "B3,300,60,400,500,1200,400,25,last row with no line end";
    const Finished run = runOver(input);
    EXPECT_EQ(run.outcome.status, kEveryRowHasAResult);
    EXPECT_EQ(run.outcome.rows, 3U) << "empty and blank lines are no rows";
    const Table table = tableOf(run.output);
    ASSERT_EQ(table.size(), 4U);
    EXPECT_EQ(table[0][0], "mark, level");
    EXPECT_EQ(table[1][0], "B1, L2");
    EXPECT_EQ(table[1][8], "say \"hi\"");
    EXPECT_EQ(table[2][0], "B2\nsecond line");
    EXPECT_EQ(table[2][1], " 300 ") << "a value's blanks are ignored, its text is kept";
    EXPECT_EQ(table[2][8], "  indented");
    EXPECT_EQ(table[3][8], "last row with no line end");
    EXPECT_EQ(cell(table, 2, "Mn (kN-m)"), shortest(kExample1Mn));
    // The text of this condition holds a comma itself, which is why B3 was chosen for the check of
    // quoting that follows.
    EXPECT_EQ(cell(table, 3, "condition"), conditionText(Condition::OneYields));
    EXPECT_NE(run.output.find(",\"Both rebar in tension, one yields!\","), std::string::npos)
        << "the condition with a comma is quoted";
    // Records end in CRLF whatever the input used, while the LF inside the quoted field stays as
    // it was. The value " 300 " keeps its blanks and is written in quotes.
    EXPECT_NE(run.output.find("\r\n\"B2\nsecond line\",\" 300 \",50,"), std::string::npos);
}

// A comma, a quote, a CR or an LF anywhere in the text puts the field in quotes, and so does a
// blank or a tab at either end; a blank between words does not. Quotes inside are doubled, so 5"
// bar becomes "5"" bar". Empty text stays empty, without quotes.
TEST(BatchQuoting, AppendsAFieldAsRfc4180Asks) {
    struct Case {
        std::string_view text;
        std::string_view field;
    };
    const Case cases[] = {
        {"", ""},
        {"B1", "B1"},
        {"a,b", "\"a,b\""},
        {"5\" bar", "\"5\"\" bar\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" lead", "\" lead\""},
        {"trail\t", "\"trail\t\""},
        {"in side", "in side"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendCsvField(out, c.text);
        EXPECT_EQ(out, c.field) << c.text;
    }
}

// One faulty row and the note it must get. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits only.
struct BadRow {
    const char* name;
    std::string row;
    std::string note;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadRow.
// Without it a failing test would print the parameter as raw bytes.
void PrintTo(const BadRow& bad, std::ostream* os) {
    *os << bad.name;
}

class BatchBadRow : public testing::TestWithParam<BadRow> {};

// A bad row gets empty results and a note, and the rows around it go on as if it were not there.
TEST_P(BatchBadRow, GetsANoteAndTheRunGoesOn) {
    // The faulty row stands between two good ones: B1 shows that rows before it are kept, B3 that
    // reading finds its place again. The run adds the working columns, so that they too are
    // checked to be empty for the faulty row.
    const BadRow& bad = GetParam();
    const std::string input = "mark,b,d',A's,d,As,fy,fc\nB1,300,50,600,500,2000,400,25\n" +
                              bad.row + "\nB3,300,50,600,500,2000,400,25\n";
    const Finished run = runOver(input, BatchOptions{.working = true});
    // A row without a result does not make the run fail; it changes the status and is counted both
    // as a row and as one without a result.
    EXPECT_EQ(run.outcome.status, kSomeRowsNeedAttention);
    EXPECT_EQ(run.outcome.rows, 3U);
    EXPECT_EQ(run.outcome.rowsWithoutResult, 1U);
    const Table table = tableOf(run.output);
    ASSERT_EQ(table.size(), 4U);
    EXPECT_EQ(table[1][0], "B1");
    EXPECT_EQ(table[3][0], "B3");
    EXPECT_EQ(cell(table, 3, "Mn (kN-m)"), shortest(kExample1Mn));
    EXPECT_EQ(cell(table, 2, "note"), bad.note);
    // The schedule has eight columns, so index 8 is the first added one. The bound stops before
    // the last column, the note, which is the only added field that a faulty row fills.
    for (std::size_t column = 8; column + 1 < table[0].size(); ++column) {
        EXPECT_EQ(table[2][column], "") << table[0][column];
    }
    // The output row is as wide as the header even where the input row had one field or nine, so
    // the note stays in its own column.
    EXPECT_EQ(table[2].size(), table[0].size());
}

// The cases go from values that cannot be read, through rows of the wrong width, to sections for
// which a step of the analysis has no finite result. The last kind is found by the arithmetic, not
// by a range check on the input: in "Overflow", b times fc is 1e318, beyond the largest double of
// about 1.8e308, and in "ZeroKFromTinyValues" it is 1e-400, below the smallest, so K becomes zero.
// A row with two bad values gets both sentences in one note.
INSTANTIATE_TEST_SUITE_P(
    Batch, BatchBadRow,
    testing::Values(
        BadRow{"EmptyValue", "B2,,50,600,500,2000,400,25", "value b is empty."},
        BadRow{"BlankValue", "B2,300,50,600,500,2000, \t,25", "value fy is empty."},
        BadRow{"NotANumber", "B2,300,50,600,500,2000,12abc,25",
               "value fy (\"12abc\") is not a number."},
        // Nothing in the file settles what its comma is.
        BadRow{"ThousandsOrDecimalComma", "B2,300,50,600,500,\"2,000\",400,25",
               "value As (\"2,000\") may be read two ways: give --decimal-point if its comma "
               "groups thousands, --decimal-comma if it is the decimal mark."},
        BadRow{"BeyondADouble", "B2,300,50,600,500,1e400,400,25",
               "value As (\"1e400\") is too large for a number."},
        BadRow{"Infinity", "B2,300,50,600,500,2000,400,inf", "value fc (\"inf\") is not a number."},
        BadRow{"TwoBadValues", "B2,x,50,600,,2000,400,25",
               "value b (\"x\") is not a number. value d is empty."},
        BadRow{"TooFewFields", "B2,300,50,600,500,2000,400",
               "The row has 7 fields, the header 8: value fc is missing."},
        BadRow{"OneField", "B2", "The row has 1 field, the header 8: value b is missing."},
        BadRow{"TooManyFields", "B2,300,50,600,500,2000,400,25,extra",
               "The row has 9 fields, the header 8, and text beyond the header's columns."},
        BadRow{"CommaInAnUnquotedMark", "B2, left,300,50,600,500,2000,400,25",
               "The row has 9 fields, the header 8, and text beyond the header's columns."},
        BadRow{"EmptyFields", "B2,,,,,,,",
               "value b is empty. value d' is empty. value A's is empty. value d is empty. value "
               "As is empty. value fy is empty. value fc is empty."},
        BadRow{"ZeroWidth", "B2,0,50,600,500,2000,400,25",
               "No result: b and fc must not be zero. Caution: b (0 mm) is not positive; this is "
               "not a real section."},
        BadRow{"NegativeZeroConcrete", "B2,300,50,600,500,2000,400,-0",
               "No result: b and fc must not be zero. Caution: fc (-0 MPa) is not positive; this "
               "is not a real section."},
        BadRow{"SteelStrengthMinus600", "B2,300,50,600,500,2000,-600,25",
               "No result: step 3 of the analysis divides by zero. Caution: fy (-600 MPa) is not "
               "positive; this is not a real section."},
        BadRow{"NegativeUnderTheRoot", "B2,300,50,400,500,600,400,-25",
               "No result: step 5 of the analysis takes the square root of a negative number. "
               "Caution: fc (-25 MPa) is not positive; this is not a real section."},
        BadRow{"Overflow", "B2,1e308,50,600,500,2000,400,1e10",
               "No result: step 1 of the analysis leaves the range of a double."},
        // Zero b names the cause even where a value out of range comes first in step 2.
        BadRow{"ZeroWidthAndOverflow", "B2,0,50,-1e308,500,1e308,10,25",
               "No result: b and fc must not be zero. Caution: b (0 mm) is not positive; this is "
               "not a real section."},
        // K is zero from underflow, with neither b nor fc zero.
        BadRow{"ZeroKFromTinyValues", "B2,1e-200,50,600,500,2000,400,1e-200",
               "No result: step 2 of the analysis divides by zero. Caution: the section is "
               "compression-controlled (eps t = 0.00060 <= eps ty = 0.00200, ACI 318-19 Table "
               "21.2.2), phi = 0.65."},
        BadRow{"StepTenSolvesADepthOfZero", "B2,300,0,1000,500,1000,400,25",
               "No result: step 10 of the analysis divides by zero."},
        BadRow{"TextAfterAClosingQuote", "\"B2\" ,300,50,600,500,2000,400,25",
               "The quotes of this row break the CSV rules (text after a closing quote, as in "
               "\"a\"b); the rest of its line is not read."}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

// The same note serves both ways in which an open quote is given up, at the end of the input and
// at the record limit, so the two tests below share it.
constexpr std::string_view kUnclosedQuoteNote =
    "A quote that opens a field of this row is not closed before the end of the input or within "
    "1 MiB; the next rows are read from the line after it. Close the quote, or double each quote "
    "inside a quoted field.";

// The open quote swallows the rest of the input, B3 included. When the end comes without a closing
// quote, the reader goes back to the line after the one with the quote, so B3 is read as a row of
// its own and only B2 is lost.
TEST(BatchBadRows, AQuoteNeverClosedCostsOnlyItsOwnRow) {
    const Finished run =
        runOver("mark,b,d',A's,d,As,fy,fc\n" + std::string("B1,") + std::string(kExample1) +
                "\"B2,300,50\nB3,300,50,600,500,2000,400,25\n");
    EXPECT_EQ(run.outcome.status, kSomeRowsNeedAttention);
    const Table table = tableOf(run.output);
    ASSERT_EQ(table.size(), 4U);
    EXPECT_EQ(cell(table, 2, "note"), kUnclosedQuoteNote);
    EXPECT_EQ(table[3][0], "B3");
    EXPECT_EQ(cell(table, 3, "Mn (kN-m)"), shortest(kExample1Mn));
}

TEST(BatchBadRows, AQuotedFieldPastTheLimitIsCutOffAndTheNextLineIsRead) {
    const std::string input = "mark,b,d',A's,d,As,fy,fc\n\"" +
                              std::string(kRecordLimit + 10000, 'x') +
                              "\nB3,300,50,600,500,2000,400,25\n";
    // With a piece size given, this is the overload that runs once, so an input longer than the
    // record limit is not repeated a byte at a time. The quoted field still spans many pieces.
    const Finished run = runOver(input, {}, 4096);
    EXPECT_EQ(run.outcome.status, kSomeRowsNeedAttention);
    // The long line counts as one row, however much of it lies beyond the limit; the text after
    // the cut does not become a row of its own.
    EXPECT_EQ(run.outcome.rows, 2U);
    const Table table = tableOf(run.output);
    ASSERT_EQ(table.size(), 3U);
    EXPECT_EQ(cell(table, 1, "note"), kUnclosedQuoteNote);
    EXPECT_EQ(table[2][0], "B3");
    EXPECT_EQ(cell(table, 2, "Mn (kN-m)"), shortest(kExample1Mn));
}

// Streaming: what the run holds stays bounded by the record limit, also when a quote left open
// makes a long stretch of the file one field; reading goes on at the line after the quote's.
TEST(BatchBadRows, MemoryStaysBoundedOverALongInput) {
    ScheduleRun run("schedule.csv", {},
                    [](std::string_view) { return std::optional<std::string>(); });
    // The quote before B0 is left open on purpose, and no later row contains a quote that could
    // close it. The rows fed next therefore pile up as one field until the record limit is
    // reached.
    ASSERT_TRUE(run.feed("mark,b,d',A's,d,As,fy,fc\n\"B0,"));
    const std::string row = "B1,300,50,600,500,2000,400,25\n";
    std::size_t rows = 0;
    std::size_t largest = 0;
    // Eight times the record limit is fed, so a run that kept its whole input would go far beyond
    // the bound checked below.
    for (std::size_t fed = 0; fed < 8 * kRecordLimit; fed += row.size()) {
        ASSERT_TRUE(run.feed(row));
        // The peak over the feeds is what matters; the amount held at the end could be small after
        // a large one in between.
        largest = std::max(largest, run.heldBytes());
        ++rows;
    }
    EXPECT_LE(largest, 3 * kRecordLimit);
    const BatchOutcome outcome = run.finish();
    EXPECT_EQ(outcome.status, kSomeRowsNeedAttention);
    EXPECT_EQ(outcome.rowsWithoutResult, 1U) << "the one row of the quote";
    // The first B1 stands on the quote's own line.
    EXPECT_EQ(outcome.rows, rows) << "no row after the quote's line is lost";
}

// A schedule as a spreadsheet writes it under its regional settings: the delimiter and the
// header found from the first rows, the decimal mark settled by the values (or the options),
// rows of titles, units and empty cells skipped. Each row's moment and note as written.
TEST(BatchDialect, ReadsASpreadsheetsScheduleRightOrRefusesAValueWithANote) {
    // One schedule with what a spreadsheet may do to it, and the three kinds of answer: the moment
    // of each row, the note of each row, and the notices about the file as a whole.
    struct Case {
        const char* name;
        std::string input;
        BatchOptions options;
        char delimiter; // of the output
        // One entry per data row that is written, so its size also fixes the number of rows:
        // skipped title, units and empty rows must not appear. The text carries its quotes where
        // the output has them, and is empty where the row has no result.
        std::vector<std::string> moments;
        std::vector<std::string> notes;
        std::vector<std::string> notices;
    };
    // The moments for fc = 25 and fc = 27.5, each with either decimal mark. They also show how a
    // value was read: had "2.000" been taken as 2 mm2 instead of 2000, the moment would differ.
    const std::string mn1 = "363.4039215686275";
    const std::string mn1Comma = "363,4039215686275";
    const std::string mnFc275 = "365.6399286987522";
    const std::string mnFc275Comma = "365,6399286987522";
    const std::string header = "mark,b,d',A's,d,As,fy,fc\n";
    // Three digits after a single mark fit both a thousands group and a decimal fraction. "2,000"
    // can be 2000 or 2, and either would give a plausible row, so the run refuses the value
    // instead of choosing.
    const std::string twoWays =
        "value As (\"2,000\") may be read two ways: give --decimal-point if "
        "its comma groups thousands, --decimal-comma if it is the decimal "
        "mark.";
    // A mark is settled by a value that can be read in one way only: "27,5" has one digit after
    // the comma, so the comma is decimal and "2.000" is 2000. The settling value may stand in a
    // later row, so earlier rows cannot be written until it is known. Once settled, the mark holds
    // for the whole file, and the results are written with it too. Among the ragged rows, missing
    // or surplus fields cost nothing as long as no needed value is missing and the surplus is
    // empty.
    const Case cases[] = {
        {"semicolons and decimal commas",
         "mark;b;d';A's;d;As;fy;fc\nB1;300;50;600;500;2000;400;25\nB2;300;50;600;500;2000;400;"
         "27,5\n",
         {},
         ';',
         {mn1Comma, mnFc275Comma},
         {"", ""},
         {}},
        {"tabs",
         "mark\tb\td'\tA's\td\tAs\tfy\tfc\nB1\t300\t50\t600\t500\t2000\t400\t25\n",
         {},
         '\t',
         {mn1},
         {""},
         {}},
        {"a thousands point settled by a later decimal comma",
         header + "B1,300,50,600,500,2.000,400,25\nB2,300,50,600,500,2000,400,\"27,5\"\n",
         {},
         ',',
         {"\"" + mn1Comma + "\"", "\"" + mnFc275Comma + "\""},
         {"", ""},
         {}},
        {"a thousands comma settled by a decimal point in the same row",
         header + "B1,300,50,600,500,\"2,000\",400,25.0\n",
         {},
         ',',
         {mn1},
         {""},
         {}},
        {"a value read two ways, with nothing to settle it",
         header + "B1,300,50,600,500,\"2,000\",400,25\nB2,300,50,600,500,2000,400,25\n",
         {},
         ',',
         {"", mn1},
         {twoWays, ""},
         {}},
        {"the option settles it",
         header + "B1,300,50,600,500,\"2,000\",400,25\n",
         BatchOptions{.marks = DecimalMarks::Point},
         ',',
         {mn1},
         {""},
         {}},
        {"a value against the settled mark",
         header + "B1,300,50,600,500,2000,400,27.5\nB2,300,50,600,500,2000,400,\"27,5\"\n",
         {},
         ',',
         {mnFc275, ""},
         {"", "value fc (\"27,5\") is a number only with the comma as the decimal mark, and this "
              "file's decimal mark is the point (--decimal-comma reads the file the other way)."},
         {}},
        {"thousands and decimal marks together",
         header + "B1,300,50,600,500,\"2.000,0\",400,25\n",
         {},
         ',',
         {"\"" + mn1Comma + "\""},
         {""},
         {}},
        {"title rows, then a units row",
         "\"Beam schedule, project 42\",,,,,,,\nLevel 2,,,,,,,\n" + header +
             ",(mm),(mm),(mm\xC2\xB2),mm,mm2,MPa,MPa\nB1,300,50,600,500,2000,400,25\n",
         {},
         ',',
         {mn1},
         {""},
         {"2 rows above the header of schedule.csv are skipped.",
          "The row of units under the header of schedule.csv is skipped."}},
        {"rows of empty cells",
         header + ",,,,,,,\nB1,300,50,600,500,2000,400,25\n, ,,,,,,\n",
         {},
         ',',
         {mn1},
         {""},
         {}},
        {"ragged rows",
         "mark,b,d',A's,d,As,fy,fc,remark\nB1,300,50,600,500,2000,400,25\n"
         "B2,300,50,600,500,2000,400,25,,,\nB3,300,50,600,500,2000,400\n",
         {},
         ',',
         {mn1, mn1, ""},
         {"", "", "The row has 7 fields, the header 9: value fc is missing."},
         {}},
        {"a quote inside an unquoted field",
         "b,d',A's,d,As,fy,fc,remark\n" + std::string("300,50,600,500,2000,400,25,12\" bars\n"),
         {},
         ',',
         {mn1},
         {""},
         {}},
        {"a user's own note and condition pass through",
         "b,d',A's,d,As,fy,fc,condition,note\n300,50,600,500,2000,400,25,new,check it\n",
         {},
         ',',
         {mn1},
         {""},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = runOver(c.input, c.options);
        const Table table = tableOf(run.output, c.delimiter);
        // On a mismatch the full output is printed, since the rows can no longer be matched with
        // the expected ones.
        ASSERT_EQ(table.size(), c.moments.size() + 1) << run.output;
        const std::string rowEnd = "\r\n";
        for (std::size_t row = 0; row < c.moments.size(); ++row) {
            std::string moment = cell(table, row + 1, "Mn (kN-m)");
            // The number as written, quoted where its comma is also the delimiter.
            if (moment.find(',') != std::string::npos && c.delimiter == ',') {
                moment = "\"" + moment + "\"";
            }
            EXPECT_EQ(moment, c.moments[row]) << "row " << row + 1;
            // The note is taken as the last field and not by name, because one schedule has a
            // "note" column of its own that cell would find first.
            EXPECT_EQ(table[row + 1].back(), c.notes[row]) << "row " << row + 1;
        }
        EXPECT_EQ(run.outcome.notices, c.notices);
    }
}

// An earlier run's output fed back in comes out as the run wrote it, its results made afresh.
TEST(BatchDialect, AnOutputFedBackInIsWrittenAfreshNotTwice) {
    // B7 has no width, so the first output also holds a row with empty results and a note with
    // text. Both must be dropped on the second pass without a trace.
    const std::string schedule = "mark,b,d',A's,d,As,fy,fc,Mu\nB1,300,50,600,500,2000,400,25,250\n"
                                 "B7,0,50,600,500,2000,400,25,150\n";
    const Finished first = runOver(schedule, BatchOptions{.working = true, .check = true});
    // The second run does not ask for the working, so its columns must vanish, not pass through as
    // columns of the schedule. The 29 dropped are a, Mn and condition, 14 of the working, 9 of the
    // check, 2 of the verdict and the note.
    const Finished again = runOver(first.output, BatchOptions{.check = true});
    const Finished plain = runOver(schedule, BatchOptions{.check = true});
    EXPECT_EQ(again.output, plain.output);
    EXPECT_EQ(again.outcome.notices,
              std::vector<std::string>{"schedule.csv holds the results of an earlier run: its 29 "
                                       "columns of results are dropped and written afresh."});
}

// Excel's "Unicode text" is UTF-16 with a byte-order mark and tabs; a file whose first bytes
// beyond ASCII are no UTF-8 is Windows-1252. The output is UTF-8, with a mark where the input
// had one.
TEST(BatchDialect, ReadsUtf16AndWindows1252) {
    const std::string text =
        "b\td'\tA's (mm\xC2\xB2)\td\tAs\tfy\tfc\tremark\r\n"
        "300\t50\t600\t500\t2000\t400\t25\t\xE2\x82\xAC 12 \xF0\x9F\x98\x80\r\n";
    // Encodes the text as UTF-16 by hand, with the byte-order mark of the chosen order in front.
    // The loop goes over 16-bit units, not characters, so the emoji at the end is written as two
    // surrogates. The letter b, U+0062, becomes 62 00 in little-endian order and 00 62 in
    // big-endian.
    const auto utf16 = [&text](bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        for (const QChar unit : decoded) {
            const char high = static_cast<char>(unit.unicode() >> 8);
            const char low = static_cast<char>(unit.unicode() & 0xFF);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        // The repeated run a byte at a time cuts inside units and between the two surrogates, so
        // the decoder has to carry half a character from one feed to the next.
        const Finished run = runOver(utf16(little));
        // The literal is split after the byte-order mark because b is a hexadecimal digit: written
        // in one piece, the escape would run on into it.
        ASSERT_TRUE(run.output.starts_with("\xEF\xBB\xBF"
                                           "b\td'\tA's (mm\xC2\xB2)\t"))
            << run.output;
        const Table table = tableOf(run.output, '\t');
        ASSERT_EQ(table.size(), 2U);
        EXPECT_EQ(cell(table, 1, "Mn (kN-m)"), shortest(kExample1Mn));
        EXPECT_EQ(cell(table, 1, "remark"), "\xE2\x82\xAC 12 \xF0\x9F\x98\x80");
        EXPECT_TRUE(run.outcome.notices.empty());
    }
    // Bytes such as B2 or E9 followed by plain ASCII are not valid UTF-8, so the first of them
    // settles the encoding. In the output 80 becomes the euro sign, 96 an en dash and E9 an
    // accented e, each as UTF-8, and the header is still recognised by its converted label.
    const Finished windows = runOver("b,d',A's (mm\xB2),d,As,fy,fc,remark\n"
                                     "300,50,600,500,2000,400,25,\x80 5 \x96 \xE9\n");
    const Table table = tableOf(windows.output);
    ASSERT_EQ(table.size(), 2U);
    EXPECT_EQ(table[0][2], "A's (mm\xC2\xB2)");
    EXPECT_EQ(cell(table, 1, "remark"), "\xE2\x82\xAC 5 \xE2\x80\x93 \xC3\xA9");
    EXPECT_EQ(cell(table, 1, "Mn (kN-m)"), shortest(kExample1Mn));
    EXPECT_EQ(windows.outcome.notices, std::vector<std::string>{"schedule.csv is not UTF-8: it is "
                                                                "read as Windows-1252."});
    // The reverse order: a valid UTF-8 character comes first and settles the file as UTF-8. The
    // lone E9 after it is then passed through as the byte it is, neither converted nor refused.
    const Finished utf8 = runOver("b,d',A's,d,As,fy,fc,remark\n300,50,600,500,2000,400,25,"
                                  "\xC3\xA9 then \xE9\n");
    EXPECT_TRUE(utf8.outcome.notices.empty()) << "the first bytes beyond ASCII settle it";
    EXPECT_NE(utf8.output.find("\xC3\xA9 then \xE9"), std::string::npos);
}

// A header that names a value but for letter case names the likely mistake; one that names
// none tells how it was split.
TEST(BatchDialect, AHeaderThatIsNotFoundSaysWhy) {
    const Finished depth = runOver("b,d',A's,D,As,fy,fc\n300,50,600,500,2000,400,25\n");
    EXPECT_EQ(depth.outcome.failure,
              "Cannot read schedule.csv: the header has no column for d (\"d\" or \"d (mm)\"); "
              "\"D\" is not \"d\"; letter case matters.");
    // The bar is not a delimiter that the run looks for, so the header stays one column. Quoting
    // that column in the message shows the user how the line was split.
    const Finished pipes = runOver("mark|b|d'|A's|d|As|fy|fc\nB1|300|50|600|500|2000|400|25\n");
    EXPECT_EQ(pipes.outcome.failure,
              "Cannot read schedule.csv: the header was read as 1 column "
              "(\"mark|b|d'|A's|d|As|fy|fc\") and names none of b, d', A's, d, As, fy, fc.");
    EXPECT_EQ(pipes.output, "");
}

// Columns of the working, and the worked examples' working as the analysis lists it: every
// quantity at its own step, the others empty.
TEST(BatchWorking, AddsTheWorkingColumnsBeforeTheNote) {
    // Five sections, each named after the course it takes, so that the analysis ends at a
    // different step: the depth is found at step 2, 5, 7, 9 and 10 in turn.
    const Finished run = runOver("mark,b,d',A's,d,As,fy,fc\n"
                                 "under,300,50,600,500,2000,400,25\n"
                                 "strained,300,60,1000,500,1400,400,25\n"
                                 "over,400,80,2250,250,2750,500,20\n"
                                 "both,400,60,200,450,400,240,30\n"
                                 "one,300,60,400,500,1200,400,25\n",
                                 BatchOptions{.working = true});
    const Table table = tableOf(run.output);
    // The schedule has eight columns of its own, so the added ones begin at index 8.
    const std::vector<std::string> added(table[0].begin() + 8, table[0].end());
    EXPECT_EQ(added, (std::vector<std::string>{
                         "a (mm)", "Mn (kN-m)", "condition", "beta1", "K (N/mm)", "a2 (mm)",
                         "Cs2 (N)", "aLimComp (mm)", "aBal (mm)", "a5 (mm)", "Cs5 (N)", "a7 (mm)",
                         "Cc (N)", "a9 (mm)", "a10 (mm)", "T (N)", "Ts (N)", "note"}));
    ASSERT_EQ(table.size(), 6U);
    struct Expected {
        std::size_t row;
        const char* column;
        // The value -2 means that the field must not be empty, while its number is not compared.
        long hundredths; // -1: empty
    };
    // Some values by hand: in row 4 both layers yield in tension, so a9 = (400 + 200) x 240 /
    // (0.85 x 30 x 400) = 14.12 mm. In row 3, aBal = 0.85 x 600 / (600 + 500) x 250 = 115.91 mm.
    // In row 5, T = 1200 x 400 = 480000 N. A step tried and then rejected still shows its depth,
    // as a5 does in row 3 before a7 is taken.
    const Expected expected[] = {
        {1, "beta1", 85},         {1, "K (N/mm)", 637500}, {1, "a2 (mm)", 8784},
        {1, "a5 (mm)", -1},       {1, "a7 (mm)", -1},      {1, "Cc (N)", 56000000},
        {1, "a9 (mm)", -1},       {1, "a (mm)", 8784},     {2, "a5 (mm)", 6622},
        {2, "a7 (mm)", -1},       {3, "a5 (mm)", 11804},   {3, "a7 (mm)", 10124},
        {3, "aBal (mm)", 11591},  {3, "Cc (N)", -2},       {4, "a9 (mm)", 1412},
        {4, "a10 (mm)", -1},      {4, "Cc (N)", -1},       {5, "a9 (mm)", -2},
        {5, "a10 (mm)", 6651},    {5, "T (N)", 48000000},  {5, "Ts (N)", -2},
        {5, "Cs2 (N)", 16000000},
    };
    for (const Expected& e : expected) {
        const std::string text = cell(table, e.row, e.column);
        SCOPED_TRACE(table[e.row][0] + " " + e.column + " = " + text);
        if (e.hundredths == -1) {
            EXPECT_EQ(text, "");
        } else if (e.hundredths == -2) {
            EXPECT_NE(text, "");
        } else {
            EXPECT_EQ(hundredths(text), e.hundredths);
        }
    }
}

// The analysis gets as far as step 3 before it divides by zero, yet the values of the earlier
// steps are not shown either: a row has its working in full or not at all. There is no mark column
// here, so the added columns start at index 7.
TEST(BatchWorking, ARowWithoutAResultShowsNoWorking) {
    const Finished run = runOver("b,d',A's,d,As,fy,fc\n300,50,600,500,2000,-600,25\n",
                                 BatchOptions{.working = true});
    const Table table = tableOf(run.output);
    ASSERT_EQ(table.size(), 2U);
    for (std::size_t column = 7; column + 1 < table[0].size(); ++column) {
        EXPECT_EQ(table[1][column], "") << table[0][column];
    }
}

// The check's columns come after the working and before the note; the worked examples give the
// check's moments, and the ratio is the row's Mn over the check's, to the last bit.
TEST(BatchCheck, AddsTheCheckColumnsBeforeTheNote) {
    // The moments of the check in hundredths of a kN-m, in the order of kWorkedExamples. The size
    // is asserted next because the list is indexed by row below; a new example needs an entry
    // here.
    const std::vector<long> checkHundredths{36122, 25768, 73687, 24323, 4506, 22250, 37150, 9686};
    ASSERT_EQ(kWorkedExamples.size(), checkHundredths.size());
    std::string input = "mark,b,d',A's,d,As,fy,fc\n";
    for (const WorkedCase& example : kWorkedExamples) {
        input += example.name;
        // kExchangeOrder has to list the members in the order of the header above. The values are
        // written as shortest text, so the run reads back the very doubles of the example and its
        // results can be compared exactly with those computed here.
        for (const SectionField& field : kExchangeOrder) {
            input += ',';
            input += shortest(example.section.*field.member);
        }
        input += "\n";
    }
    const Finished checked = runOver(input, BatchOptions{.check = true});
    EXPECT_EQ(checked.outcome.status, kSomeRowsNeedAttention) << "some examples have cautions";
    const Table table = tableOf(checked.output);
    EXPECT_EQ(std::vector<std::string>(table[0].begin() + 8, table[0].end()),
              (std::vector<std::string>{"a (mm)", "Mn (kN-m)", "condition", "Mn check (kN-m)",
                                        "c check (mm)", "check ratio", "beta1 check", "eps t",
                                        "phi", "class", "phi Mn (kN-m)", "As min (mm2)", "note"}));
    ASSERT_EQ(table.size(), kWorkedExamples.size() + 1);
    for (std::size_t row = 1; row < table.size(); ++row) {
        SCOPED_TRACE(table[row][0]);
        EXPECT_EQ(hundredths(cell(table, row, "Mn check (kN-m)")), checkHundredths[row - 1]);
        EXPECT_GT(numberOf(cell(table, row, "c check (mm)")), 0);
        // Exact equality is meant: each number in the output reads back as the double it was made
        // from, so the same division gives the same bits.
        EXPECT_EQ(numberOf(cell(table, row, "check ratio")),
                  numberOf(cell(table, row, "Mn (kN-m)")) /
                      numberOf(cell(table, row, "Mn check (kN-m)")));
        // The section is analysed again without the CSV around it, and the output is held against
        // that. A note must be there exactly when the analysis has a caution.
        const SectionAnalysis analysis = analysedSection(kWorkedExamples[row - 1].section);
        const std::vector<Caution> cautions = cautionsOf(analysis);
        EXPECT_EQ(cell(table, row, "note").empty(), cautions.empty()) << cell(table, row, "note");
        // This relies on the check applying to the example: std::get throws if the variant holds
        // the other alternative.
        const DesignStrength strength =
            designStrengthOf(analysis.section, std::get<StrainCheck>(*analysis.check));
        EXPECT_EQ(numberOf(cell(table, row, "phi Mn (kN-m)")), strength.phiMn);
        EXPECT_EQ(cell(table, row, "class"), strainClassText(strength.strainClass));
    }
    // Example 5: the design's moment well above the check, and less steel than the minimum.
    EXPECT_EQ(std::lround(numberOf(cell(table, 5, "check ratio")) * 10000), 14154);
    EXPECT_EQ(cell(table, 5, "note"),
              "Caution: Mn is 41.5 % above strain compatibility (45.06 kN-m). Caution: As (400 "
              "mm2) is below As,min = 1050.00 mm2 (ACI 318-19 9.6.1.2); 9.6.1.3 waives it where "
              "As is at least 4/3 of the As that the analysis requires, which a Mu column lets "
              "the program check.");
    EXPECT_EQ(cell(table, 1, "class"), "tension-controlled");
    EXPECT_EQ(cell(table, 1, "phi"), "0.9");

    const Finished both = runOver(input, BatchOptions{.working = true, .check = true});
    const Table wide = tableOf(both.output);
    const auto ts = std::find(wide[0].begin(), wide[0].end(), "Ts (N)");
    ASSERT_NE(ts, wide[0].end());
    EXPECT_EQ(*(ts + 1), "Mn check (kN-m)") << "the check's columns follow the working's";
    // Asking for the working as well moves the check's columns but must not change their values.
    EXPECT_EQ(cell(wide, 5, "check ratio"), cell(table, 5, "check ratio"));

    const Finished plain = runOver(input);
    EXPECT_EQ(plain.output.find("check ("), std::string::npos) << "only --check adds its columns";
    // The cautions come from the analysis and not from the option, so the note is the same with
    // and without the check's columns.
    EXPECT_EQ(tableOf(plain.output)[5].back(), cell(table, 5, "note")) << "cautions in every run";
}

// Where the check does not apply its fields are empty and the note says why, after what it
// says of the row itself; the design's result stays.
TEST(BatchCheck, IsEmptyWhereItDoesNotApplyAndTheNoteSaysWhy) {
    struct Case {
        const char* name;
        std::string row;
        // Whether the design's own moment is written. It does not depend on the check: three of
        // the sections have a moment though the check does not apply to them.
        bool result;
        std::string note;
    };
    // A section outside the physical domain has a caution that says so, in every run.
    const Case cases[] = {
        {"bars at d", "300,500,600,500,2000,400,25", true,
         "Caution: d' (500 mm) is not less than d (500 mm); this is not a real section."},
        {"d' negative", "300,-5,600,500,2000,400,25", true,
         "Caution: d' (-5 mm) is negative; this is not a real section."},
        {"no tension bars", "300,50,600,500,0,400,25", true,
         "Caution: As (0 mm2) is not positive; this is not a real section."},
        {"no width", "0,50,600,500,2000,400,25", false,
         "No result: b and fc must not be zero. Caution: b (0 mm) is not positive; this is not a "
         "real section."},
        {"fy -600", "300,50,600,500,2000,-600,25", false,
         "No result: step 3 of the analysis divides by zero. Caution: fy (-600 MPa) is not "
         "positive; this is not a real section."},
        {"bars at the face outweigh", "200,0,5000,500,800,400,25", false,
         "No result: step 5 of the analysis divides by zero. The check by strain compatibility "
         "does not apply: no neutral axis balances the forces: the bars at the compression face "
         "outweigh the tension bars."},
        {"a value not read", "300,50,600,500,2000,12abc,25", false,
         "value fy (\"12abc\") is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run =
            runOver(std::string(kSymbols) + c.row + "\n", BatchOptions{.check = true});
        EXPECT_EQ(run.outcome.status, kSomeRowsNeedAttention);
        const Table table = tableOf(run.output);
        ASSERT_EQ(table.size(), 2U);
        EXPECT_EQ(cell(table, 1, "Mn (kN-m)").empty(), !c.result);
        for (const char* column :
             {"Mn check (kN-m)", "c check (mm)", "check ratio", "phi", "phi Mn (kN-m)"}) {
            EXPECT_EQ(cell(table, 1, column), "") << column;
        }
        EXPECT_EQ(cell(table, 1, "note"), c.note);
    }

    // The section that balances twice takes the first depth.
    const Finished twice = runOver(std::string(kSymbols) + "200,40,2000,500,800,400,25\n",
                                   BatchOptions{.check = true});
    const Table table = tableOf(twice.output);
    EXPECT_EQ(hundredths(cell(table, 1, "c check (mm)")), 4590);
    EXPECT_EQ(hundredths(cell(table, 1, "Mn check (kN-m)")), 15060);
}

// A demand column gives each row a verdict: OK where phi Mn reaches Mu and the section is
// tension-controlled, NOT OK otherwise with the reason in the note; an empty cell asks for none.
TEST(BatchDemand, GivesAVerdictPerRowAndAStatusAScriptCanActOn) {
    // For the section with As = 3400: a = 1360000 / 6375 = 213.33 mm, c = a / 0.85 = 250.98 mm,
    // and eps t = 0.003 x (500 - 250.98) / 250.98 = 0.00298. It lies between 0.002 and 0.005, so
    // phi = 0.65 + 0.25 x 0.000977 / 0.003 = 0.7314. The verdict is NOT OK although the demand of
    // 100 kN-m is small, because strength alone does not decide it.
    struct Case {
        const char* name;
        std::string row; // b,d',A's,d,As,fy,fc,Mu
        // Empty where no verdict can be given: no demand, a demand that cannot be used, or a
        // section that is not real. A demand of zero is not the same as an empty cell and does get
        // a verdict.
        std::string verdict;
        // A verdict of OK can still come with a caution. With Mu = 65, 4/3 of 369.69 is 492.9 mm2,
        // more than the 400 provided, so the minimum is not waived; with Mu = 20 about 112 mm2 are
        // required, 4/3 of which is well below 400, and the note stays empty.
        std::string note;
    };
    // 300 x 500, As 1500, fy 400, fc 25: tension-controlled, phi Mn = 244.59 kN-m.
    const Case cases[] = {
        {"enough", "300,50,0,500,1500,400,25,200", "OK", ""},
        {"exactly enough", "300,50,0,500,1500,400,25,0", "OK", ""},
        {"short", "300,50,0,500,1500,400,25,300", "NOT OK",
         "NOT OK: phi Mn = 244.59 kN-m is less than Mu = 300.00 kN-m."},
        {"not tension-controlled", "300,50,0,500,3400,400,25,100", "NOT OK",
         "Caution: the section is in the transition zone (eps t = 0.00298, below eps ty + 0.003 = "
         "0.00500, ACI 318-19 Table 21.2.2), phi = 0.7314. NOT OK: the verdict asks a "
         "tension-controlled section (eps t >= eps ty + 0.003)."},
        {"no demand", "300,50,0,500,1500,400,25,", "", ""},
        {"a demand not read", "300,50,0,500,1500,400,25,lots", "",
         "value Mu (\"lots\") is not a number."},
        {"a negative demand", "300,50,0,500,1500,400,25,-5", "",
         "value Mu (\"-5\") is negative; a factored moment is zero or more."},
        // Below the minimum, with As a third more than the demand asks: waived by 9.6.1.3. By
        // hand, 360 As (500 - As / 31.875) = 65e6 N-mm gives As,req = 369.69 mm2.
        {"light but waived", "300,50,0,500,400,400,25,20", "OK", ""},
        {"light and not waived", "300,50,0,500,400,400,25,65", "OK",
         "Caution: As (400 mm2) is below As,min = 525.00 mm2 (ACI 318-19 9.6.1.2), and not 4/3 "
         "of As,req = 369.69 mm2 for Mu, which would waive it (9.6.1.3)."},
        {"not physical", "300,600,0,500,1500,400,25,100", "",
         "Caution: d' (600 mm) is not less than d (500 mm); this is not a real section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = runOver("b,d',A's,d,As,fy,fc,Mu (kN-m)\n" + c.row + "\n");
        const Table table = tableOf(run.output);
        ASSERT_EQ(table.size(), 2U);
        EXPECT_EQ(std::vector<std::string>(table[0].end() - 3, table[0].end()),
                  (std::vector<std::string>{"Mu / phi Mn", "verdict", "note"}));
        EXPECT_EQ(cell(table, 1, "verdict"), c.verdict);
        // The ratio and the verdict come together or not at all.
        EXPECT_EQ(cell(table, 1, "Mu / phi Mn").empty(), c.verdict.empty());
        EXPECT_EQ(cell(table, 1, "note"), c.note);
        // A script sees the status of a run that needs attention for a NOT OK and also for an OK
        // that has a note. The count of rows that are NOT OK, checked below, keeps the two apart.
        const bool attention = c.verdict == "NOT OK" || !c.note.empty();
        EXPECT_EQ(run.outcome.status, attention ? kSomeRowsNeedAttention : kEveryRowHasAResult);
        EXPECT_EQ(run.outcome.rowsNotOk, c.verdict == "NOT OK" ? 1U : 0U);
    }
    const Table enough =
        tableOf(runOver("b,d',A's,d,As,fy,fc,Mu\n300,50,0,500,1500,400,25,200\n").output);
    // The divisor is phi Mn rounded to three decimals, which is why a tolerance is used here and
    // not an exact comparison.
    EXPECT_NEAR(numberOf(cell(enough, 1, "Mu / phi Mn")), 200 / 244.588, 1e-5);

    // Without a demand column, no verdict columns; a second one is refused.
    EXPECT_EQ(tableOf(runOver("b,d',A's,d,As,fy,fc\n300,50,0,500,1500,400,25\n").output)[0].back(),
              "note");
    // The symbol and the label name the same demand, so having both is refused like a value given
    // twice, and the positions count from 1.
    EXPECT_EQ(runOver("Mu,b,d',A's,d,As,fy,fc,Mu (kN-m)\n").outcome.failure,
              "Cannot read schedule.csv: the header names Mu twice, in columns 1 and 9.");
}

TEST(BatchOutput, AWriteThatFailsEndsTheRunWithItsReason) {
    int writes = 0;
    // A sink that fails on its first call, as a full disk would, and counts the calls.
    ScheduleRun run("schedule.csv", {}, [&writes](std::string_view) {
        ++writes;
        return std::optional<std::string>("No space left on device");
    });
    std::string input(kSymbols);
    // The 5000 rows of 27 bytes make enough output for a write to happen during feed, so the
    // failure has to show in its return value and not only at the end.
    for (int i = 0; i < 5000; ++i) {
        input += kExample1;
    }
    EXPECT_FALSE(run.feed(input));
    // Finishing after a failed write reports the first reason and must not try to write what is
    // left, which the count of writes confirms.
    const BatchOutcome outcome = run.finish();
    EXPECT_EQ(outcome.status, kNothingProcessed);
    EXPECT_EQ(outcome.failure, "Cannot write the results: No space left on device.");
    EXPECT_EQ(writes, 1) << "no write after the first that failed";
}

TEST(BatchOutput, AReadThatFailsKeepsTheWholeRowsAndEndsWithItsReason) {
    std::string output;
    ScheduleRun run("schedule.csv", {}, [&output](std::string_view bytes) {
        output += bytes;
        return std::optional<std::string>();
    });
    // The last row breaks off inside a value. Feeding it is no error, since the rest could still
    // come with the next piece.
    EXPECT_TRUE(run.feed(std::string(kSymbols) + std::string(kExample1) + "300,50,6"));
    // Passing a reason to finish says that the input broke off instead of ending. The unfinished
    // row is then dropped, because its 6 may be the start of 600; without a reason, a last row
    // that lacks a line end is taken as complete.
    const BatchOutcome outcome = run.finish("Input/output error");
    // The status is that of a failed run even though the header and one row have been written, so
    // a caller must not take it to mean that the output is empty.
    EXPECT_EQ(outcome.status, kNothingProcessed);
    EXPECT_EQ(outcome.failure, "Cannot read schedule.csv: Input/output error.");
    EXPECT_EQ(tableOf(output).size(), 2U) << "the cut row is not written";
}

} // namespace
