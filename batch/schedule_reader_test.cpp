#include "schedule_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Read {
    std::vector<std::string> fields;
    std::size_t fieldCount = 0;
    RecordFault fault = RecordFault::None;
    std::optional<std::string> plainText;
    bool textBeyondKept = false;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* os) {
    *os << "{" << read.fieldCount << " fields, fault " << static_cast<int>(read.fault) << ":";
    for (const std::string& field : read.fields) {
        *os << " [" << field << "]";
    }
    *os << (read.textBeyondKept ? ", text beyond" : "")
        << (read.plainText ? ", plain text [" + *read.plainText + "]}" : "}");
}

Read readOf(const ScheduleRecord& record) {
    Read read;
    for (std::size_t i = 0; i < record.keptCount(); ++i) {
        read.fields.emplace_back(record.field(i));
    }
    read.fieldCount = record.fieldCount();
    read.fault = record.fault();
    read.textBeyondKept = record.textBeyondKept();
    if (const auto text = record.plainText()) {
        read.plainText = std::string(*text);
    }
    return read;
}

// With `splitLater`, every line that the reader offers unsplit is taken and made a record by
// ScheduleRecord::readLine, as a batch of the batch mode does it.
std::vector<Read> readPieces(std::string_view input, std::size_t piece, std::size_t kept,
                             bool splitLater = false, char delimiter = ',') {
    std::vector<Read> records;
    ScheduleReader reader(
        [&records](const ScheduleRecord& record) { records.push_back(readOf(record)); });
    reader.setKeptFields(kept);
    reader.setDelimiter(delimiter);
    if (splitLater) {
        reader.setLineSink([&records, kept, delimiter](std::string_view line) {
            ScheduleRecord record;
            record.readLine(line, kept, delimiter);
            records.push_back(readOf(record));
            return true;
        });
    }
    for (std::size_t at = 0; at < input.size(); at += piece) {
        reader.feed(input.substr(at, piece));
    }
    reader.finish();
    return records;
}

std::vector<Read> withoutPlainTexts(std::vector<Read> records) {
    for (Read& read : records) {
        read.plainText.reset();
    }
    return records;
}

// The records of the input read at once; the same input cut into pieces anywhere, a field, a
// quote, a line end or the byte-order mark split, must give the same fields. A record's plain
// text is at hand only where its line came whole in one piece, and is then the expected one. The
// lines offered unsplit and split later must give the very records the reader gives.
void expectRecords(std::string_view input, const std::vector<Read>& expected,
                   std::size_t kept = kRecordLimit, char delimiter = ',') {
    const std::vector<Read> whole = readPieces(input, input.size() + 1, kept, false, delimiter);
    EXPECT_EQ(withoutPlainTexts(whole), withoutPlainTexts(expected));
    for (std::size_t i = 0; i < std::min(whole.size(), expected.size()); ++i) {
        if (whole[i].plainText) {
            EXPECT_EQ(whole[i].plainText, expected[i].plainText) << "record " << i;
        }
    }
    EXPECT_EQ(readPieces(input, input.size() + 1, kept, true, delimiter), whole)
        << "lines split later";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        EXPECT_EQ(withoutPlainTexts(readPieces(input, piece, kept, false, delimiter)),
                  withoutPlainTexts(expected))
            << "in pieces of " << piece;
    }
}

Read plain(std::vector<std::string> fields, std::string text) {
    const std::size_t count = fields.size();
    return {std::move(fields), count, RecordFault::None, std::move(text)};
}

Read quoted(std::vector<std::string> fields) {
    const std::size_t count = fields.size();
    return {std::move(fields), count, RecordFault::None, std::nullopt};
}

Read faulty(RecordFault fault, std::vector<std::string> fields, std::size_t count) {
    return {std::move(fields), count, fault, std::nullopt};
}

TEST(ScheduleReader, ReadsRecordsAsRfc4180WritesThem) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<Read> records;
    };
    const Case cases[] = {
        {"LF", "a,b\nc,d\n", {plain({"a", "b"}, "a,b"), plain({"c", "d"}, "c,d")}},
        {"CRLF, lone CR, no line end at the end",
         "a,b\r\nc\rd,e",
         {plain({"a", "b"}, "a,b"), plain({"c"}, "c"), plain({"d", "e"}, "d,e")}},
        {"blanks are text", " a , b\t\n", {plain({" a ", " b\t"}, " a , b\t")}},
        {"empty fields", ",x,\n,\n", {plain({"", "x", ""}, ",x,"), plain({"", ""}, ",")}},
        {"empty and blank lines are no records", "\n\r\n  \n\t\na\n\n\"\"\n", {plain({"a"}, "a")}},
        {"quoted commas, quotes and line breaks",
         "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n\"\",\"\"\"\"\n",
         {quoted({"a,b", "say \"hi\"", "two\r\nlines"}), quoted({"", "\""})}},
        {"a quoted last field without a line end", "x,\"y\"", {quoted({"x", "y"})}},
        // The unquoted text of one field must not move that of the fields before it.
        {"doubled quotes in several fields of a line, after a line read a byte at a time",
         "\"a long field read a byte at a time\",x\"y\n"
         "\"the first \"\"one\"\" of three fields, each with quotes\","
         "\"the second \"\"two\"\" of three fields, each with quotes\","
         "\"the last \"\"of three\"\" fields, with quotes doubled\"\n",
         {quoted({"a long field read a byte at a time", "x\"y"}),
          quoted({"the first \"one\" of three fields, each with quotes",
                  "the second \"two\" of three fields, each with quotes",
                  "the last \"of three\" fields, with quotes doubled"})}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\n",
         {plain({"a", "b"}, "a,b")}},
        {"a byte-order mark only at the start",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {plain({"a"}, "a"), plain({"\xEF\xBB\xBF"
                                    "b"},
                                   "\xEF\xBB\xBF"
                                   "b")}},
        {"the start of a mark that is none",
         "\xEF\xBB"
         "x\n",
         {plain({"\xEF\xBB"
                 "x"},
                "\xEF\xBB"
                "x")}},
        {"a field long but within the limit",
         std::string(kRecordLimit, 'x') + "\n",
         {plain({std::string(kRecordLimit, 'x')}, std::string(kRecordLimit, 'x'))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRecords(c.input, c.records);
    }
}

// A fault gives the record as far as its fields were read whole; reading goes on at the next
// line end, so that one bad row costs only itself.
TEST(ScheduleReader, AFaultEndsTheRecordAndReadingGoesOnAtTheNextLine) {
    using enum RecordFault;
    struct Case {
        const char* name;
        std::string input;
        std::vector<Read> records;
    };
    const std::string longField(kRecordLimit + 5, 'x');
    // Empty lines, which are no rows when read again.
    const std::string manyLines(kRecordLimit + 1, '\n');
    const Case cases[] = {
        {"text after a closing quote",
         "\"a\"b,c\r\ne\n",
         {faulty(Quoting, {}, 0), plain({"e"}, "e")}},
        {"the rest of the line is skipped, quotes and all",
         "\"x\"\"\"y,\"\nz\n",
         {faulty(Quoting, {}, 0), plain({"z"}, "z")}},
        // The rows after the quote's line are rows again, not one long field.
        {"a quote never closed",
         "a\nb,\"c\nd\r\ne,f\"\"g\n",
         {plain({"a"}, "a"), faulty(UnclosedQuote, {"b"}, 1), plain({"d"}, "d"),
          quoted({"e", "f\"\"g"})}},
        {"a quoted field past the limit on its own line",
         "\"" + longField + "\",z\ny\n",
         {faulty(UnclosedQuote, {}, 0), plain({"y"}, "y")}},
        {"a quote open past the limit over many lines",
         "a,\"b\n" + manyLines + "c\nd,e\n",
         {faulty(UnclosedQuote, {"a"}, 1), plain({"c"}, "c"), plain({"d", "e"}, "d,e")}},
        {"a field past the limit",
         longField + ",z\ny\n",
         {faulty(TooLong, {}, 0), plain({"y"}, "y")}},
        {"a record past the limit",
         "a," + longField.substr(10) + ",b,\"" + std::string(20, 'q') + "\"\ny\n",
         {faulty(TooLong, {"a", longField.substr(10), "b"}, 4), plain({"y"}, "y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRecords(c.input, c.records);
    }
}

Read beyond(Read read) {
    read.textBeyondKept = true;
    return read;
}

TEST(ScheduleReader, KeepsTheFieldsAskedForAndCountsTheRest) {
    expectRecords("a,b,c,d\n\"e\",f,\"g\"\nh\ni,j,,\"\"\n",
                  {beyond(faulty(RecordFault::None, {"a", "b"}, 4)),
                   beyond(faulty(RecordFault::None, {"e", "f"}, 3)), plain({"h"}, "h"),
                   faulty(RecordFault::None, {"i", "j"}, 4)},
                  2);
}

// A quote inside an unquoted field is a character of it, as spreadsheets read it; the record is
// then given without its plain text, so that the field is written quoted.
TEST(ScheduleReader, AQuoteInsideAnUnquotedFieldIsText) {
    expectRecords(
        "B1,12\" bars,x\"\na, \"b\"\n\"q\"\"\",r\"\n",
        {quoted({"B1", "12\" bars", "x\""}), quoted({"a", " \"b\""}), quoted({"q\"", "r\""})});
}

// A semicolon or a tab divides the fields as a comma does, and a comma is then text.
TEST(ScheduleReader, ReadsTheDelimiterItIsGiven) {
    expectRecords("a;b,c;\"d;e\"\n1;2\n", {quoted({"a", "b,c", "d;e"}), plain({"1", "2"}, "1;2")},
                  kRecordLimit, ';');
    expectRecords("a\tb,c\t\"d\te\"\n1\t2\n",
                  {quoted({"a", "b,c", "d\te"}), plain({"1", "2"}, "1\t2")}, kRecordLimit, '\t');
}

// The common line, whole in what was fed, comes with its own text, which the batch writes as it
// stands; a line with a quoted field, or one fed in pieces, comes without.
TEST(ScheduleReader, AWholeLineOfUnquotedFieldsIsGivenAsItsText) {
    const std::vector<Read> records =
        readPieces("header\na, b ,\n\"q\",c\nlast", 100, kRecordLimit);
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[1].plainText, "a, b ,");
    EXPECT_EQ(records[2].plainText, std::nullopt);
    EXPECT_EQ(readPieces("header\na,b\n", 8, kRecordLimit).at(1).plainText, std::nullopt);
}

// A reader of lines that come whole in what was fed gives views of those bytes and copies
// nothing, so it holds next to nothing: a schedule's reading grabs no megabyte it does not use.
TEST(ScheduleReader, HoldsLittleOverLinesItNeedNotCopy) {
    ScheduleReader reader([](const ScheduleRecord&) {});
    reader.feed("mark,b,d\nB1,300,450\n\"B2\",300,450\n");
    reader.finish();
    EXPECT_LT(reader.heldBytes(), std::size_t{4096});
}

// What the reader holds stays bounded by the limit however long a quote is left open.
TEST(ScheduleReader, MemoryStaysBoundedOverAnOpenQuote) {
    std::size_t records = 0;
    ScheduleReader reader([&records](const ScheduleRecord&) { ++records; });
    reader.feed("\"");
    const std::string piece(4096, 'x');
    std::size_t largest = 0;
    for (std::size_t fed = 0; fed < 4 * kRecordLimit; fed += piece.size()) {
        reader.feed(piece);
        largest = std::max(largest, reader.heldBytes());
    }
    EXPECT_LE(largest, 2 * kRecordLimit + 4096);
    EXPECT_EQ(records, 1U) << "the overlong field, then the rest of its line skipped";
}

// A worksheet's row keeps, through the copy that a batch of rows makes of it, which of its
// fields are stored numbers: those must never be read by a regional rule.
TEST(ScheduleRecord, CellsKeepTheirStoredNumbersThroughACopy) {
    const std::string_view texts[] = {"B1", "300", "27.5", "27,5"};
    const unsigned char numeric[] = {0, 1, 1};
    ScheduleRecord row;
    row.readCells(texts, numeric, 3);
    EXPECT_EQ(row.fieldCount(), 4U);
    EXPECT_EQ(row.keptCount(), 3U);
    EXPECT_EQ(row.plainText(), std::nullopt);
    EXPECT_TRUE(row.textBeyondKept()) << "\"27,5\" beyond the cells kept";
    row.widenTo(6);
    EXPECT_EQ(row.fieldCount(), 6U);
    EXPECT_EQ(row.keptCount(), 3U) << "kept as the reader kept them";

    std::string text;
    text.reserve(row.textSize());
    ScheduleRecord copy;
    row.copyInto(copy, text);
    std::vector<std::string> fields;
    std::vector<bool> numbers;
    for (std::size_t i = 0; i < copy.keptCount(); ++i) {
        fields.emplace_back(copy.field(i));
        numbers.push_back(copy.numeric(i));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"B1", "300", "27.5"}));
    EXPECT_EQ(numbers, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(copy.numeric(3));
    EXPECT_EQ(copy.fieldCount(), 6U);
    EXPECT_TRUE(copy.textBeyondKept());

    ScheduleRecord widened;
    widened.readCells(texts, numeric, 8);
    EXPECT_FALSE(widened.textBeyondKept());
    widened.widenTo(6);
    EXPECT_EQ(widened.keptCount(), 6U);
    EXPECT_EQ(widened.field(5), "");
    EXPECT_FALSE(widened.numeric(3));

    copy.readLine("B2,300,27.5", 8);
    EXPECT_FALSE(copy.numeric(1)) << "a line of CSV holds no stored number";
}

} // namespace
