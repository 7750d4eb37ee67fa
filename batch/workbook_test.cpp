// Workbooks as schedules: the rows that .xlsx and .ods files give, read from real exports and from
// files made by workbooks/make_workbooks.py in the forms that Excel, LibreOffice, openpyxl and
// python3-odf write; and the .xlsx that the results are written to.

#include "comma_locale.h"
#include "field_value.h"
#include "made_workbooks.h"
#include "result_workbook.h"
#include "schedule_layout.h"
#include "scratch_directory.h"
#include "shortest_number.h"
#include "workbook_reader.h"
#include "zip_package.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One worksheet as read. The two tables run in parallel: numeric[r][c] is the mark of
// fields[r][c], and the tests index one by the sizes of the other.
struct Rows {
    std::vector<std::vector<std::string>> fields;
    std::vector<std::vector<bool>> numeric;
    // Empty when the reading came to its end. Rows taken before a failure stay in the tables, so a
    // reason here does not mean that there are no rows.
    std::optional<std::string> failure;
};

// Reads a whole worksheet into memory, the first visible one where no name is given. It returns a
// value, so it can only use EXPECT checks: ASSERT needs a void function.
Rows rowsOf(const fs::path& file, const std::string& worksheet = {}) {
    Rows rows;
    const auto format = workbookFormatOf(file.string());
    EXPECT_TRUE(format.has_value()) << file;
    // A name with no workbook ending has already failed the check above; value_or lets the reading
    // go on as .xlsx instead of dereferencing an empty optional.
    rows.failure = readWorksheet(file.string(), format.value_or(WorkbookFormat::Xlsx), worksheet,
                                 {[&rows](const ScheduleRecord& record) {
                                      std::vector<std::string> fields;
                                      std::vector<bool> numeric;
                                      for (std::size_t i = 0; i < record.keptCount(); ++i) {
                                          // Makes a string of its own from the field, as the row
                                          // must outlive this call.
                                          fields.emplace_back(record.field(i));
                                          numeric.push_back(record.numeric(i));
                                      }
                                      // A row wider than kHeaderColumnLimit would lose cells from
                                      // the kept ones. This check makes that a failure, so a
                                      // shortened row cannot pass for a full one.
                                      EXPECT_EQ(record.fieldCount(), record.keptCount());
                                      rows.fields.push_back(std::move(fields));
                                      rows.numeric.push_back(std::move(numeric));
                                      // Asks for the next row each time, so the reading ends at
                                      // the end of the worksheet or at a failure, not at the wish
                                      // of this sink.
                                      return true;
                                  },
                                  [] { return kHeaderColumnLimit; }});
    return rows;
}

// The records of a CSV file as a workbook gives them: trailing empty fields left out, rows of
// nothing left out.
std::vector<std::vector<std::string>> csvRowsOf(const fs::path& file) {
    // Binary, so that the line endings reach the reader as they stand in the file.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::vector<std::string>> rows;
    ScheduleReader reader([&rows](const ScheduleRecord& record) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < record.keptCount(); ++i) {
            fields.emplace_back(record.field(i));
        }
        // Only the end of the row is trimmed: "a,,b,," becomes "a", "", "b", with the inner blank
        // still holding its column. A record of nothing but commas shrinks to no fields and is
        // dropped below.
        while (!fields.empty() && fields.back().empty()) {
            fields.pop_back();
        }
        if (!fields.empty()) {
            rows.push_back(std::move(fields));
        }
    });
    // The rows arrive only through the callback, so both calls have to come before the return.
    reader.feed(text.str());
    reader.finish();
    return rows;
}

using Texts = std::vector<std::vector<std::string>>;

// Compares each workbook with the CSV of the same schedule twice over: first the texts, field by
// field, then whether each field was marked as a stored number.
TEST(WorkbookRows, EveryExportReadsAsTheSameScheduleInCsv) {
    struct Case {
        const char* workbook;
        const char* csv;
    };
    // thou.xlsx shows As with thousands grouping, which a stored number does not have; the
    // title row stands above the header as it does in the CSV, for the header's search to find.
    // The -calc.xlsx and .ods files are LibreOffice's: shared strings, repeated cells and rows.
    const Case cases[] = {{"plain.xlsx", "en-default.csv"},  {"plain-calc.xlsx", "en-default.csv"},
                          {"plain.ods", "en-default.csv"},   {"thou.xlsx", "en-default.csv"},
                          {"formulas.xlsx", "formulas.csv"}, {"formulas.ods", "formulas.csv"},
                          {"title.xlsx", "title-rows.csv"},  {"title-calc.xlsx", "title-rows.csv"},
                          {"title.ods", "title-rows.csv"},   {"sq.xlsx", "en-default.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook);
        const Rows rows = rowsOf(kWorkbooks / "exports" / c.workbook);
        EXPECT_EQ(rows.failure, std::nullopt);
        Texts expected = csvRowsOf(kWorkbooks / "exports" / c.csv);
        // This workbook's header writes the unit with a superscript two, so the fifth and seventh
        // header fields differ from the CSV's. The other rows are compared unchanged.
        if (std::string(c.workbook) == "sq.xlsx") {
            expected[0][4] = "A's (mm\u00b2)";
            expected[0][6] = "As (mm\u00b2)";
        }
        EXPECT_EQ(rows.fields, expected);
        // Every value that the CSV gives as a number, the workbook gave as a stored number.
        for (std::size_t row = 0; row < rows.fields.size(); ++row) {
            for (std::size_t column = 0; column < rows.fields[row].size(); ++column) {
                // The CSV has no marks, so the expected one comes from the text: fieldValue
                // holding a double means a number. The check works both ways, and a number-like
                // text cell without the mark fails as well.
                const bool number =
                    std::holds_alternative<double>(fieldValue(rows.fields[row][column]));
                EXPECT_EQ(rows.numeric[row][column], number) << rows.fields[row][column];
            }
        }
    }
}

// Each stored text of 15, 16 and 17 significant digits, plain or with an exponent, gives the
// double that Python's correctly rounded float() makes of it, whatever the locale: the field is
// that double's shortest text, which the schedule's number rule reads back bit for bit.
TEST(WorkbookRows, NumbersAreTheStoredDoublesBitForBit) {
    const ScratchDirectory scratch;
    // Under a decimal comma where there is one to be had: the reading must not follow it.
    [[maybe_unused]] const auto comma = commaCLocale(scratch.path());
    struct Case {
        const char* file;
        const char* list;
    };
    // openpyxl stores 16 significant digits: its own list says what its cells denote.
    for (const Case& c :
         {Case{"excel.xlsx", "numbers.txt"}, Case{"openpyxl.xlsx", "openpyxl-numbers.txt"}}) {
        SCOPED_TRACE(c.file);
        std::ifstream list(madeWorkbooks() / c.list);
        std::vector<std::uint64_t> expected;
        // The list holds pairs parted by white space: the stored text, then the expected double in
        // hexadecimal. Only the second is used here; the order of the pairs is the order of the
        // rows.
        for (std::string text, hex; list >> text >> hex;) {
            double value = 0;
            const bool negative = hex.front() == '-';
            // from_chars takes hexadecimal digits without the "0x", and the sign stands before
            // that prefix. So "-0x1.8p+1" loses three characters, "1.8p+1" reads as 3, and the
            // sign is put back below to give -3. from_chars ignores the locale, so the comma
            // cannot disturb the expected values.
            const std::string digits = hex.substr(negative ? 3 : 2);
            std::from_chars(digits.data(), digits.data() + digits.size(), value,
                            std::chars_format::hex);
            // Kept as bits because == on doubles takes -0.0 and 0.0 for equal, which a bit for bit
            // comparison must tell apart.
            expected.push_back(std::bit_cast<std::uint64_t>(negative ? -value : value));
        }
        // Guards against an unread or cut-off list, with which the loop below would compare little
        // or nothing and still pass.
        ASSERT_GT(expected.size(), 6000U);
        const Rows rows = rowsOf(madeWorkbooks() / c.file, "Numbers");
        ASSERT_EQ(rows.failure, std::nullopt);
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(rows.fields.size(), expected.size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // at() throws on a row without fields, before the unchecked [0] below is reached.
            const auto value = fieldValue(rows.fields[i].at(0));
            std::string shortest;
            appendNumber(shortest, std::bit_cast<double>(expected[i]));
            // The order matters: std::get throws unless the value is known to hold a double. The
            // last condition asks for more than the right value: "0.10" would read back as the
            // double of "0.1" but is not its shortest text.
            const bool right =
                rows.numeric[i][0] && std::holds_alternative<double>(value) &&
                std::bit_cast<std::uint64_t>(std::get<double>(value)) == expected[i] &&
                rows.fields[i][0] == shortest;
            wrong += right ? 0 : 1;
            // Prints the first five wrong rows only: there the count is 1 to 5 and the check
            // fails, while from the sixth on "wrong > 5" lets it pass. The total is checked after
            // the loop, so later errors still fail the test.
            EXPECT_TRUE(right || wrong > 5) << "row " << i + 1 << ": " << rows.fields[i][0];
        }
        EXPECT_EQ(wrong, 0U);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// Cells of every kind in the forms the writers use: each row as its fields, and "#" marking
// the fields that are stored numbers.
TEST(WorkbookRows, CellsOfEachWriterReadAsTheyShow) {
    // Only a "#" at the end is a mark. In B2, "#DIV/0!" is the text of an error, and "25" and
    // "TRUE" have no mark because they are not stored numbers. Rows differ in length since each
    // ends at its last filled cell, while the empty A's of B2 keeps its place.
    const Texts excel = {
        {"mark", "b", "d'", "A's", "d", "As", "fy", "fc", "remark"},
        {"B1", "300#", "50#", "600#", "500#", "2000#", "400#", "27.499999999999996#", "end span"},
        {"B2", "300#", "60#", "", "500#", "#DIV/0!", "400#", "25", "TRUE"},
        {"B3", "300.00000000000006#", "50#", "600#", "500#", "6000#", "400#", "25#"},
    };
    const Texts header = {{"mark", "b", "d'", "A's", "d", "As", "fy", "fc", "remark"}};
    struct Case {
        const char* file;
        Texts rows;
    };
    // The first two files must give identical rows. In calc.ods the title is a row of its own, B2
    // comes twice and must stay two records, and the double space and the line break inside a
    // remark must survive.
    const Case cases[] = {
        {"excel.xlsx", excel},
        {"prefixed.xlsx", excel},
        {"openpyxl.xlsx",
         {header[0],
          {"B1", "300#", "50#", "600#", "500#", "2000#", "400#", "25#", "typical span"},
          {"B2", "300#", "60#", "1000#", "500#", "1400#", "400#", "27,5", "fc typed as text"},
          {"B3", "300#", "50#", "600#", "500#", "6000#", "400#", "0.3#"}}},
        {"odfpy.ods",
         {header[0],
          {"B1", "300#", "50#", "600#", "500#", "2000#", "400#", "25#", "typical span"},
          {"B2", "300#", "60#", "1000#", "500#", "1400#", "400#", "0.30000000000000004#"}}},
        {"calc.ods",
         {{"Beam schedule"},
          header[0],
          {"B1", "300#", "50#", "600#", "500#", "2000#", "400#", "27.5#", "end  span"},
          {"B2", "300#", "50#", "500#", "500#", "1400#", "400#", "0.30000000000000004#",
           "first line\nsecond line"},
          {"B2", "300#", "50#", "500#", "500#", "1400#", "400#", "0.30000000000000004#",
           "first line\nsecond line"},
          {"B3", "300#", "", "600#", "500#", "6000#", "400#", "0.25#"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Rows rows = rowsOf(madeWorkbooks() / c.file);
        EXPECT_EQ(rows.failure, std::nullopt);
        // Folds the marks into a copy of the texts, so that one comparison covers both and a
        // failure prints them together: "300" marked as a number becomes "300#".
        Texts marked = rows.fields;
        for (std::size_t row = 0; row < marked.size(); ++row) {
            for (std::size_t column = 0; column < marked[row].size(); ++column) {
                marked[row][column] += rows.numeric[row][column] ? "#" : "";
            }
        }
        EXPECT_EQ(marked, c.rows);
    }
}

// Names match by exact letter case: "schedule" does not find "Schedule". A hidden worksheet can be
// read by its name, and the reason for an unknown name lists hidden ones too.
TEST(WorkbookRows, AWorksheetIsChosenByName) {
    struct Case {
        const char* file;
        const char* worksheet;
        std::string firstField;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"excel.xlsx", "Lookup", "1", std::nullopt}, // hidden, but named
        {"excel.xlsx", "Numbers", "0.000698637184903146", std::nullopt},
        {"calc.ods", "Other", "elsewhere", std::nullopt},
        {"excel.xlsx", "Beams", "",
         "it has no worksheet named \"Beams\"; its worksheets are \"Lookup\", \"Schedule\", "
         "\"Numbers\""},
        {"calc.ods", "schedule", "",
         "it has no worksheet named \"schedule\"; its worksheets are \"Schedule\", \"Other\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worksheet);
        const Rows rows = rowsOf(madeWorkbooks() / c.file, c.worksheet);
        EXPECT_EQ(rows.failure, c.failure);
        // A refused case leaves firstField empty, as there is no row to compare it with.
        if (!c.failure) {
            // Stops the test here if nothing was read, since the next line indexes the first row.
            ASSERT_FALSE(rows.fields.empty());
            EXPECT_EQ(rows.fields[0][0], c.firstField);
        }
    }
}

// A damaged or deceitful workbook gives a reason, never a misread row or a run out of memory.
TEST(WorkbookRows, DamagedAndHostileWorkbooksAreRefusedWithAReason) {
    // The quotes are part of the string, as the reasons put the part's name in quotes.
    const std::string sheet = "\"xl/worksheets/sheet1.xml\"";
    struct Case {
        const char* file;
        std::string failure;
    };
    // Reasons are compared whole, so a change of wording in the reader needs the same change here.
    // "XFE1" is the first cell past the limit: X, F, E count as 24, 6, 5, so 24 * 676 + 6 * 26 + 5
    // = 16385, one more than the 16384 columns of a worksheet.
    const Case cases[] = {
        {"text.xlsx", "it is not a zip archive, as an .xlsx workbook is"},
        {"shared-index.xlsx",
         "it has a cell in row 1 that refers to a shared string it does not hold"},
        {"escape.xlsx", "it names a part \"../../../../etc/passwd\" that no workbook can hold"},
        {"broken-xml.xlsx", "it has a part " + sheet + " that ends before its XML does"},
        {"beyond-last-column.xlsx",
         "it has a cell \"XFE1\" beyond the last column of a worksheet in row 1"},
        {"no-workbook.xlsx", "it has no part \"xl/workbook.xml\""},
        {"long-text.xlsx",
         "it holds more than 1 MiB of text in row 1, far more than a beam schedule"},
        {"bomb.xlsx", "it has a part " + sheet +
                          " that inflates to more than 2048 MiB, far more than a beam "
                          "schedule; it may be a zip bomb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Rows rows = rowsOf(madeWorkbooks() / "hostile" / c.file);
        EXPECT_EQ(rows.failure, c.failure);
    }
}

// The bound holds whatever size the archive claims for the part.
TEST(WorkbookRows, APartIsInflatedNoFurtherThanItsBound) {
    for (const char* archive : {"zeros.zip", "liar.zip"}) {
        SCOPED_TRACE(archive);
        auto opened = ZipPackage::open((madeWorkbooks() / "hostile" / archive).string());
        // Opening has to succeed: it is the reading of the part that must fail.
        ASSERT_TRUE(std::holds_alternative<ZipPackage>(opened));
        std::size_t taken = 0;
        // The bound is 65,536 bytes. The callback counts what it is given and asks for more each
        // time, so the stop can only come from read itself.
        const auto failure = std::get<ZipPackage>(opened).read("zeros", std::size_t{1} << 16,
                                                               [&taken](std::string_view bytes) {
                                                                   taken += bytes.size();
                                                                   return true;
                                                               });
        ASSERT_NE(failure, std::nullopt);
        // A reason alone would not do: bytes handed over past the bound before the failure would
        // break it too.
        EXPECT_LE(taken, std::size_t{1} << 16);
    }
}

// A target is taken from the folder of its source, or from the package's root if it begins with a
// slash, with "." and ".." worked out and percent escapes decoded. An empty source stands for the
// root.
TEST(WorkbookRows, PartNamesResolveWithinThePackage) {
    // Outlives the cases below, which keep only a pointer into it.
    const std::string longName(300, 'a');
    struct Case {
        const char* source;
        const char* target;
        std::optional<std::string> part;
    };
    // From "xl/workbook.xml", one ".." reaches the root, so "../docProps/app.xml" is a part; a
    // second one would leave the package and gives nothing. Nothing also comes of an empty target,
    // a backslash, an escaped zero byte or a name of 300 characters.
    const Case cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "./worksheets/../sharedStrings.xml", "xl/sharedStrings.xml"},
        {"xl/workbook.xml", "../docProps/app.xml", "docProps/app.xml"},
        {"xl/workbook.xml", "worksheets/sheet%201.xml", "xl/worksheets/sheet 1.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "../../etc/passwd", std::nullopt},
        {"xl/workbook.xml", "", std::nullopt},
        {"xl/workbook.xml", "worksheets\\sheet1.xml", std::nullopt},
        {"xl/workbook.xml", "worksheets/%00.xml", std::nullopt},
        {"xl/workbook.xml", longName.c_str(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(partOfTarget(c.source, c.target), c.part);
    }
}

// Only the last ending counts, so "beams.xlsx.csv" is CSV. An ending needs a name before it and a
// dot: ".xlsx" and "ods" give nothing.
TEST(WorkbookRows, TheFormatComesFromTheNamesEnding) {
    EXPECT_EQ(workbookFormatOf("beams.xlsx"), WorkbookFormat::Xlsx);
    EXPECT_EQ(workbookFormatOf("BEAMS.XLSX"), WorkbookFormat::Xlsx);
    EXPECT_EQ(workbookFormatOf("dir.ods/beams.Ods"), WorkbookFormat::Ods);
    for (const char* csv : {"beams.csv", "beams.xls", "beams.xlsx.csv", ".xlsx", "ods"}) {
        EXPECT_EQ(workbookFormatOf(csv), std::nullopt) << csv;
    }
}

// Gives a part of a package as one string, up to 64 MiB. If the package does not open, get_if
// skips the reading, so the test records a failure and goes on with empty text where std::get
// would throw.
std::string partText(const fs::path& file, const std::string& part) {
    auto opened = ZipPackage::open(file.string());
    EXPECT_TRUE(std::holds_alternative<ZipPackage>(opened));
    std::string text;
    if (auto* package = std::get_if<ZipPackage>(&opened)) {
        EXPECT_EQ(package->read(part, std::size_t{64} << 20,
                                [&text](std::string_view bytes) {
                                    text += bytes;
                                    return true;
                                }),
                  std::nullopt);
    }
    return text;
}

// libxlsxwriter prints numbers with printf under the process's LC_NUMERIC: a comma there would
// make every number of the workbook a text in a spreadsheet, or no number at all.
TEST(ResultWorkbook, NumbersAreWrittenWithThePointUnderAnyLocale) {
    const ScratchDirectory scratch;
    const auto comma = commaCLocale(scratch.path());
    // Without a decimal comma in force the checks below would pass and prove nothing, so the test
    // is skipped.
    if (!comma) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be built";
    }
    auto created = ResultWorkbook::create("results.xlsx");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ResultWorkbook>>(created));
    auto& workbook = *std::get<std::unique_ptr<ResultWorkbook>>(created);
    EXPECT_EQ(workbook.write("mark,fc,Mn (kN-m),phi,note\r\nB1,27.5,363.4039215686275,0.9,\r\n"),
              std::nullopt);
    // The workbook has to be closed before its file is read back below.
    EXPECT_EQ(workbook.close(), std::nullopt);
    std::setlocale(LC_ALL, "C");
    const std::string sheet = partText("results.xlsx", "xl/worksheets/sheet1.xml");
    // Looks for the value inside its cell element, which shows a number with a point. The second
    // value has 16 significant digits, all of which must come through.
    EXPECT_NE(sheet.find("<v>27.5</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>363.4039215686275</v>"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("27,5"), std::string::npos) << sheet;
}

// A worksheet holds 1,048,576 rows, the header's included: one more stops the writing.
TEST(ResultWorkbook, RowsBeyondAWorksheetAreRefused) {
    const ScratchDirectory scratch;
    auto created = ResultWorkbook::create("results.xlsx");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ResultWorkbook>>(created));
    auto& workbook = *std::get<std::unique_ptr<ResultWorkbook>>(created);
    // The header takes the first row and the loop starts at 1, so the text has exactly
    // kResultWorkbookRowLimit lines. The first write must fill the worksheet without complaint;
    // the single row after it is the one refused.
    std::string rows = "n\r\n";
    for (std::size_t row = 1; row < kResultWorkbookRowLimit; ++row) {
        rows += "1\r\n";
    }
    EXPECT_EQ(workbook.write(rows), std::nullopt);
    EXPECT_EQ(workbook.write("1\r\n"),
              "an .xlsx worksheet holds at most 1,048,576 rows, and the results have more; "
              "write them as CSV instead");
}

} // namespace
