#pragma once

#include "schedule_reader.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The workbook formats that a schedule may come in besides CSV.
enum class WorkbookFormat {
    Xlsx, // Office Open XML, as Excel, LibreOffice and openpyxl write it
    Ods,  // OpenDocument, as LibreOffice writes it
};

// The format that the schedule's file name asks for by its ending, letter case aside; nothing
// for any other name, which is read as CSV.
[[nodiscard]] std::optional<WorkbookFormat> workbookFormatOf(std::string_view fileName);

// The most rows a worksheet has, in both formats.
inline constexpr std::size_t kWorksheetRowLimit = std::size_t{1} << 20;
// The most columns a worksheet has, in both formats.
inline constexpr std::size_t kWorksheetColumnLimit = std::size_t{1} << 14;

// Where the rows of a worksheet go: take gets each row that holds anything as a record, in
// order, and gives false to stop the reading; keptFields says how many cells of the next row
// it uses.
struct WorksheetSink {
    std::function<bool(const ScheduleRecord& row)> take;
    std::function<std::size_t()> keptFields;
};

// Reads the worksheet of that name, or the first (hidden ones aside) where worksheet is empty,
// in bounded memory. Each row's cells are its fields: a numeric cell gives its stored number as
// the shortest decimal-point text of that exact double, marked ScheduleRecord::numeric; a text
// cell its text; a formula cell its stored result; an empty or covered cell empty text. A row
// ends at its last cell that holds anything; a row of nothing but blanks is no record. Gives
// why the rows could not be read (on from the last one taken), as a clause that begins with
// "it", such as "it is not a zip archive".
[[nodiscard]] std::optional<std::string> readWorksheet(const std::string& file,
                                                       WorkbookFormat format,
                                                       const std::string& worksheet,
                                                       const WorksheetSink& sink);
