#pragma once

#include "sheet_content.h"

#include <QFont>
#include <QLocale>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

// The sheet for an input as of now: this program's version, today's date, the path of
// default.txt in the working directory and the regional decimal separator; a title block
// without a date takes today's.
[[nodiscard]] Sheet currentSheet(const SheetInput& input);

// Today's date as the title block gives it, 2026-03-14.
[[nodiscard]] std::string todaysDate();

// A4, or Letter where the locale measures in US units.
[[nodiscard]] QPageSize pageSizeFor(const QLocale& locale);

// The type face of the pages in points: diagramFont's DejaVu Sans, sized in layout units.
[[nodiscard]] QFont pageFont(double points, bool bold = false);

// The margins of every page of a sheet, in millimetres.
inline constexpr double kPageMarginMm = 15;

// Where a run of pages stands in its document: its first page's number and the document's
// count, for the title block's "page N of M".
struct PageNumbers {
    int first = 1;
    int total = 0;
};

// Paints pages on a device in this program's way, a page at a time: each page opens with the
// title block and closes with a footer (the program, its version, where the sheet comes from);
// what lies between is the page's content. Layout units are pixels of a 96 dpi screen whatever
// the device's resolution.
class PagePainter {
public:
    explicit PagePainter(QPagedPaintDevice& device);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // False where painting could not begin on the device.
    bool isActive() const;
    // Begins a page, after the last one where there was one, with its title block and footer,
    // and gives the content's area on it. number and total are the "page N of M".
    QRectF beginPage(const TitleBlock& title, const std::string& footer, int number, int total);
    QPainter& painter();
    // The content's area of every page, title block and footer aside, in layout units.
    QSizeF contentSize() const;
    // Whether the device took every page: false where it could not end (a printer gone, a
    // print-to-file path that cannot be written).
    bool end();

private:
    QPagedPaintDevice& device_;
    std::unique_ptr<QPainter> painter_;
    bool pageBegun_ = false;
};

// The content's area of every page of the device, in layout units, title block and footer
// aside: what countSheetPages lays out into.
[[nodiscard]] QSizeF contentSizeOf(const QPagedPaintDevice& device);

// How many pages the sheet takes in content of that size; lays it out without painting.
[[nodiscard]] int countSheetPages(const Sheet& sheet, const QSizeF& contentSize);

// Paints the sheet on pages of its own, numbered as given (by default its own, from 1), and
// gives how many it took.
int paintSheetPages(PagePainter& pages, const Sheet& sheet, PageNumbers numbers = {});

// Lays the sheet out on the pages of a PDF writer or a printer: the text as text, the diagram
// as vectors; a heading stays with its first lines and no page begins or ends with a line of a
// section alone. Whether the device took it: false where painting could not begin on it or
// not end.
[[nodiscard]] bool paintSheet(QPagedPaintDevice& device, const Sheet& sheet);

// Sets the writer up as every PDF of this program is: the page, its margins, the creator.
void setUpPdfWriter(QPdfWriter& writer, const QPageSize& pageSize, const QString& title);

// Writes the sheet as a PDF file, atomically, as default.txt is saved: an interrupted write
// leaves the previous file or none. On failure, the reason in words.
[[nodiscard]] std::optional<std::string> writeSheetPdf(const QString& path, const Sheet& sheet,
                                                       const QPageSize& pageSize);

// Whether the path names default.txt of the working directory, which no PDF replaces.
[[nodiscard]] bool isParameterFile(const QString& path);

// The exit statuses of the command line's sheet.
inline constexpr int kSheetWritten = 0;
inline constexpr int kSheetWrittenWithoutResult = 1;
inline constexpr int kSheetNotWritten = 2; // default.txt unread, or the PDF not written

// The command line's sheet: the section in default.txt as a PDF file, with the title block
// given; default.txt is only read. Returns one of the statuses above, with any message on
// standard error.
[[nodiscard]] int writeSheetOfParameterFile(const QString& path, std::optional<double> demand = {},
                                            const TitleBlock& title = {});
