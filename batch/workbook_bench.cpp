// Workbooks beside CSV, over one schedule of 100,000 beams: reading its rows from the CSV, from
// an .xlsx and from an .ods of it, and writing the results' .xlsx. The workbooks are made in
// the run by the results' own writer (an .xlsx of inline strings, as openpyxl writes one) and,
// for the .ods, by hand in the form LibreOffice writes.

#include "result_workbook.h"
#include "scratch_directory.h"
#include "workbook_reader.h"

#include <benchmark/benchmark.h>

#include <zip.h>

#include <cstddef>
#include <string>

namespace {

// Data rows only: the header comes on top, so a whole read gives kRows + 1 records.
constexpr int kRows = 100'000;

// Makes ten fields a row, CRLF after each as in the header. Row 0 gives
// B1,L1,300,40,600,500,1200,400,27.5,typical and row 1 gives B2,L2,300,41,600,500,1201,400,25 with
// an empty remark.
std::string scheduleText() {
    std::string text = "mark,level,b (mm),d' (mm),A's (mm2),d (mm),As (mm2),fy (MPa),fc (MPa),"
                       "remark\r\n";
    for (int row = 0; row < kRows; ++row) {
        text += 'B';
        text += std::to_string(row + 1);
        text += ",L";
        text += std::to_string(row % 9 + 1);
        text += ",300,";
        text += std::to_string(40 + row % 30);
        text += ",600,500,";
        text += std::to_string(1200 + row % 800);
        text += row % 3 == 0 ? ",400,27.5" : ",400,25";
        text += row % 5 == 0 ? ",typical\r\n" : ",\r\n";
    }
    return text;
}

// The .ods form holds eight of the columns, without level and remark, and its headers carry no
// units; the numbers follow the same formulas as scheduleText and must be changed together with
// them.
std::string odsContent() {
    std::string rows;
    // Values go in unescaped, so they must hold no markup characters; the apostrophes of d' and
    // A's are allowed in element text.
    const auto cell = [&rows](const std::string& value, bool number) {
        if (number) {
            // The reader takes a float cell from this attribute and falls back on the paragraph
            // only where the attribute is not a finite number.
            rows += "<table:table-cell office:value-type=\"float\" office:value=\"";
            rows += value;
            rows += "\">";
        } else {
            rows += "<table:table-cell office:value-type=\"string\">";
        }
        rows += "<text:p>";
        rows += value;
        rows += "</text:p></table:table-cell>";
    };
    for (const char* name : {"mark", "b", "d'", "A's", "d", "As", "fy", "fc"}) {
        cell(name, false);
    }
    for (int row = 0; row < kRows; ++row) {
        // Closes the row before and opens this one; the wrapper below opens the header's row and
        // closes the last.
        rows += "</table:table-row><table:table-row>";
        std::string mark = "B";
        mark += std::to_string(row + 1);
        cell(mark, false);
        for (const std::string& value :
             {std::string("300"), std::to_string(40 + row % 30), std::string("600"),
              std::string("500"), std::to_string(1200 + row % 800), std::string("400"),
              std::string(row % 3 == 0 ? "27.5" : "25")}) {
            cell(value, true);
        }
    }
    // The prefixes have to be declared, since QXmlStreamReader treats an undeclared one as an
    // error.
    return "<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
           "<office:spreadsheet><table:table table:name=\"S\"><table:table-row>" +
           rows +
           "</table:table-row></table:table></office:spreadsheet></office:body>"
           "</office:document-content>";
}

// The scratch directory with the schedule in its three forms, made once.
const std::string& csv() {
    // Set up before text, whose initialiser writes files under relative names, and static so that
    // it outlasts the benchmarks that open them.
    static const ScratchDirectory scratch;
    // Runs at the first call only. The benchmarks call csv() ahead of their timed loops, so making
    // the files is not measured.
    static const std::string text = [] {
        std::string made = scheduleText();
        auto created = ResultWorkbook::create("schedule.xlsx");
        auto& workbook = *std::get<std::unique_ptr<ResultWorkbook>>(created);
        (void)workbook.write(made);
        (void)workbook.close();
        // Has to live until zip_close: libzip does not copy the buffer, and reads it only when the
        // archive is closed.
        const std::string content = odsContent();
        int error = 0;
        zip_t* archive = zip_open("schedule.ods", ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_file_add(archive, "content.xml",
                     zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        zip_close(archive);
        return made;
    }();
    return text;
}

// Parses text already in memory, in a single feed, so no file access or inflating is timed, as it
// is for the workbooks.
void BM_CsvRows(benchmark::State& state) {
    const std::string& text = csv();
    for (auto _ : state) {
        std::size_t rows = 0;
        ScheduleReader reader([&rows](const ScheduleRecord&) { ++rows; });
        reader.feed(text);
        reader.finish();
        // Keeps the optimiser from dropping the count, and the work behind it.
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CsvRows)->Unit(benchmark::kMillisecond);

// Argument 0 reads the .xlsx and 1 the .ods; csv() is called only for the files it makes. Opening
// the archive is timed too.
void BM_WorkbookRows(benchmark::State& state) {
    (void)csv();
    const auto format = state.range(0) == 0 ? WorkbookFormat::Xlsx : WorkbookFormat::Ods;
    const char* file = state.range(0) == 0 ? "schedule.xlsx" : "schedule.ods";
    for (auto _ : state) {
        std::size_t rows = 0;
        // The count is at least 1 once raised, so the sink never asks to stop; 64 kept fields are
        // more than the ten columns.
        const auto failure = readWorksheet(file, format, {},
                                           {[&rows](const ScheduleRecord&) { return ++rows > 0; },
                                            [] { return std::size_t{64}; }});
        // The header is a record as well, so 100,001 are expected; a read cut short would
        // otherwise pass for a fast one.
        if (failure || rows != kRows + 1) {
            state.SkipWithError("the workbook did not read whole");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WorkbookRows)->ArgName("ods")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Writes the schedule's own text, ten columns wide, as if it were results. The file is not
// schedule.xlsx, which BM_WorkbookRows reads.
void BM_ResultWorkbook(benchmark::State& state) {
    const std::string& text = csv();
    for (auto _ : state) {
        auto created = ResultWorkbook::create("results.xlsx");
        auto& workbook = *std::get<std::unique_ptr<ResultWorkbook>>(created);
        (void)workbook.write(text);
        // close gives a value when it failed, so true here means that there is no good workbook.
        if (workbook.close()) {
            state.SkipWithError("the workbook was not written");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ResultWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, and so stands outside the unnamed namespace.
BENCHMARK_MAIN();
