#pragma once

#include "sheet_content.h"

#include <QLocale>
#include <QPageSize>
#include <QString>

#include <optional>
#include <string>

class QPagedPaintDevice;

// The sheet for an input as of now: this program's version, today's date, the path of
// default.txt in the working directory and the regional decimal separator.
[[nodiscard]] Sheet currentSheet(const SheetInput& input);

// A4, or Letter where the locale measures in US units.
[[nodiscard]] QPageSize pageSizeFor(const QLocale& locale);

// Lays the sheet out on the pages of a PDF writer or a printer: the text as text, the diagram
// as vectors, a new page wherever the next line would not fit. Whether the device took it:
// false where painting could not begin on it or not end (a printer gone, a print-to-file path
// that cannot be written).
[[nodiscard]] bool paintSheet(QPagedPaintDevice& device, const Sheet& sheet);

// Writes the sheet as a PDF file, atomically, as default.txt is saved: an interrupted write
// leaves the previous file or none. On failure, the reason in words.
[[nodiscard]] std::optional<std::string> writeSheetPdf(const QString& path, const Sheet& sheet,
                                                       const QPageSize& pageSize);

// The exit statuses of the command line's sheet.
inline constexpr int kSheetWritten = 0;
inline constexpr int kSheetWrittenWithoutResult = 1;
inline constexpr int kSheetNotWritten = 2; // default.txt unread, or the PDF not written

// The command line's sheet: the section in default.txt as a PDF file; default.txt is only
// read. Returns one of the statuses above, with any message on standard error.
[[nodiscard]] int writeSheetOfParameterFile(const QString& path, std::optional<double> demand = {});
