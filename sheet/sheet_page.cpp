/*
 * Measures a calculation sheet, divides it into pages and paints it, on a paged device or into a
 * PDF file. The sheet's sections become a flat list of blocks, pages refer to those blocks by
 * index, and painting starts once the page count is known. Measuring and painting both use layout
 * units of 96 dpi, which the painter scales to the device, and they must agree on fonts, indents
 * and widths, or text would overlap. A PDF is completed in memory before the target file is
 * replaced.
 */
#include "sheet_page.h"

#include "parameter_file.h"
#include "section_diagram.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QString kParameterFile = QStringLiteral("default.txt");

// Layout units are pixels of a 96 dpi screen whatever the device's resolution, so that the
// diagram's line widths and labels come out as on screen; fonts are sized in those units.
constexpr double kLayoutDpi = 96;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The type faces of the page, made once: a sheet of a long schedule lays out thousands.
struct PageFonts {
    QFont small = pageFont(8);
    QFont label = pageFont(6.5);
    QFont body = pageFont(9.5);
    QFont strong = pageFont(9.5, true);
    QFont heading = pageFont(11, true);
    QFont title = pageFont(13, true);
    // The unit of a line's indentation. It is measured from body, so it has to be declared after
    // it: members are initialised in order of declaration.
    double en = QFontMetricsF(body).horizontalAdvance(QLatin1Char('n'));
};

const PageFonts& fonts() {
    // Built on the first call, not at program start, since Qt needs its application object before
    // it can work with fonts.
    static const PageFonts made;
    return made;
}

// The title block: two rows of ruled cells, each a small label over its value.
constexpr double kCellPadding = 3;
constexpr double kTitleBlockGap = 12;
constexpr int kFooterLines = 2;
constexpr double kFooterGap = 6;

// Padding, label, a gap of 1, value, padding: paintCell divides a cell by the same sum, so the two
// have to change together.
double cellRowHeight() {
    return kCellPadding + QFontMetricsF(fonts().label).height() + 1 +
           QFontMetricsF(fonts().body).height() + kCellPadding;
}

double titleBlockHeight() {
    return 2 * cellRowHeight();
}

double footerHeight() {
    return kFooterGap + kFooterLines * QFontMetricsF(fonts().small).lineSpacing();
}

// Above and below the content of every page.
double furnitureHeight() {
    return titleBlockHeight() + kTitleBlockGap + footerHeight();
}

struct Cell {
    const char* label;
    QString value;
    // The shares of a row add up to 1, as in 0.5 + 0.25 + 0.25, so that both rows end at the
    // block's right edge.
    double share; // of the block's width
};

void paintCell(QPainter& painter, const QRectF& box, const Cell& cell) {
    const PageFonts& f = fonts();
    painter.drawRect(box);
    const QRectF inner = box.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
    const double labelHeight = QFontMetricsF(f.label).height();
    painter.setFont(f.label);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), labelHeight),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(cell.label));
    const QRectF value(inner.left(), inner.top() + labelHeight + 1, inner.width(),
                       inner.height() - labelHeight - 1);
    if (cell.value.isEmpty()) {
        // A blank line to fill by hand.
        const double baseline = value.bottom() - 1;
        // The pen is put back after the dotted line, since the next cell's frame is drawn with
        // whatever pen is set.
        const QPen pen = painter.pen();
        painter.setPen(QPen(Qt::gray, 0.5, Qt::DotLine));
        painter.drawLine(QPointF(value.left(), baseline), QPointF(value.right(), baseline));
        painter.setPen(pen);
        return;
    }
    painter.setFont(f.body);
    const QString shown =
        QFontMetricsF(f.body).elidedText(cell.value, Qt::ElideRight, value.width());
    painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void paintTitleBlock(QPainter& painter, double width, const TitleBlock& title, int number,
                     int total) {
    const std::array<Cell, 3> first{{
        {"Project", qText(title.project), 0.5},
        {"Member", qText(title.member), 0.25},
        {"", QStringLiteral("page %1 of %2").arg(number).arg(total), 0.25},
    }};
    const std::array<Cell, 4> second{{
        {"Designed by", qText(title.designedBy), 0.25},
        {"Checked by", qText(title.checkedBy), 0.25},
        {"Revision", qText(title.revision), 0.25},
        {"Date", qText(title.date), 0.25},
    }};
    const double row = cellRowHeight();
    painter.save();
    painter.setPen(QPen(Qt::black, 0.75));
    painter.setBrush(Qt::NoBrush);
    const auto paintRow = [&](const auto& cells, double top) {
        double left = 0;
        for (const Cell& cell : cells) {
            const double cellWidth = width * cell.share;
            paintCell(painter, QRectF(left, top, cellWidth, row), cell);
            left += cellWidth;
        }
    };
    paintRow(first, 0);
    paintRow(second, row);
    painter.restore();
}

void paintFooter(QPainter& painter, double width, double pageHeight, const std::string& footer) {
    const QFontMetricsF metrics(fonts().small);
    const double top = pageHeight - kFooterLines * metrics.lineSpacing();
    painter.save();
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawLine(QPointF(0, top - kFooterGap / 2), QPointF(width, top - kFooterGap / 2));
    painter.setPen(Qt::black);
    painter.setFont(fonts().small);
    // A footer that wraps beyond the reserved lines is cut off here; restore() lifts the clip
    // again, without which the title block, painted next, would not show.
    painter.setClipRect(QRectF(0, top, width, kFooterLines * metrics.lineSpacing()));
    painter.drawText(QRectF(0, top, width, kFooterLines * metrics.lineSpacing()),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, qText(footer));
    painter.restore();
}

// One piece of a sheet as the pages place it: a section's title, the diagram, or a line.
struct Block {
    enum class Kind { Heading, Diagram, Line } kind;
    // Indexes into the sheet's sections and, for a Line, into that section's lines. The block
    // holds no text, so painting needs the same sheet that was measured.
    std::size_t section;
    std::size_t line = 0;
    double height = 0;
    double spaceBefore = 0; // dropped at the top of a page
    // A preference, not a guarantee: paginate breaks before a block marked false when the page
    // offers no allowed place.
    bool breakBefore = true;
};

struct Placed {
    std::size_t block;
    double top;
};
using Pages = std::vector<std::vector<Placed>>;

double diagramHeightFor(double width) {
    // Half the width, up to 300: a width of 500 gives 250, and from 600 on the height stays at
    // 300.
    return std::min(width * 0.5, 300.0);
}

// The smallest the diagram is drawn where a larger one would push it off the first page.
constexpr double kSmallestDiagram = 180;

const QFont& fontOf(LineRole role) {
    const bool strong = role == LineRole::Outcome || role == LineRole::Step ||
                        role == LineRole::Failure || role == LineRole::Caution;
    return strong ? fonts().strong : fonts().body;
}

QRectF textRoom(double indent, double width) {
    return QRectF(indent, 0, width - indent, 1e6);
}

// paintBlock has to draw with the same wrap flag, font and indent, since this height is all the
// room the text gets before the next block.
double textHeight(const QString& text, const QFont& font, double indent, double width) {
    return QFontMetricsF(font)
        .boundingRect(textRoom(indent, width), Qt::TextWordWrap, text)
        .height();
}

// A line of a formula's working belongs with the formula above it, and a step's heading with
// what follows it.
bool breakAllowedBefore(const SheetSection& section, std::size_t index, std::size_t offset) {
    // Pieces are counted after the heading, with the diagram, where there is one, as the first. Of
    // four lines without a diagram, only the third passes the test below, with two pieces before
    // it and two from it on; a section of fewer than four pieces allows no break inside.
    const std::size_t content = index + offset;
    const std::size_t count = section.lines.size() + offset;
    // A heading keeps its first two pieces, and no piece stands alone at a page's foot or head.
    if (content < 2 || count - content < 2 || index == 0) {
        return false;
    }
    const LineRole role = section.lines[index].role;
    // A formula, its numbers and its result thus move to the next page together. The index is at
    // least 1 here, so the line before it exists.
    return role != LineRole::Numbers && role != LineRole::Result &&
           section.lines[index - 1].role != LineRole::Step;
}

std::vector<Block> blocksOf(const Sheet& sheet, double width, double diagramHeight) {
    const PageFonts& f = fonts();
    std::vector<Block> blocks;
    for (std::size_t s = 0; s < sheet.sections.size(); ++s) {
        const SheetSection& section = sheet.sections[s];
        const bool first = s == 0;
        // True where the previous section put nothing after its title; the new title then stays
        // with that one. The list is not empty here, as each earlier section added at least its
        // heading.
        const bool afterEmpty = !first && blocks.back().kind == Block::Kind::Heading;
        blocks.push_back(
            {Block::Kind::Heading, s, 0,
             textHeight(qText(section.title), first ? f.title : f.heading, 0, width) + 4,
             first ? 0.0 : 10.0, !afterEmpty});
        // A section marked as a diagram but without geometry gets no Diagram block, which is why
        // paintBlock can dereference the geometry without a test.
        const std::size_t offset = section.diagram && section.geometry ? 1 : 0;
        if (offset == 1) {
            blocks.push_back({Block::Kind::Diagram, s, 0, diagramHeight, 0, false});
        }
        for (std::size_t l = 0; l < section.lines.size(); ++l) {
            const SheetLine& line = section.lines[l];
            const double indent = f.en * indentOf(line.role);
            blocks.push_back({Block::Kind::Line, s, l,
                              textHeight(qText(line.text), fontOf(line.role), indent, width) + 1, 0,
                              breakAllowedBefore(section, l, offset)});
        }
    }
    return blocks;
}

// Fills page after page; where a piece does not fit, the page ends at the last place before
// it where a break is allowed, or at that piece where there is none.
Pages paginate(const std::vector<Block>& blocks, double pageHeight) {
    // Starting with one page means that a sheet without sections still counts as one page.
    Pages pages(1);
    double y = 0;
    std::size_t pageStart = 0;
    std::size_t i = 0;
    while (i < blocks.size()) {
        const Block& block = blocks[i];
        const double before = y > 0 ? block.spaceBefore : 0;
        // The first block of a page is placed even when it is taller than the page; otherwise the
        // loop would open new pages without end.
        if (y == 0 || y + before + block.height <= pageHeight) {
            pages.back().push_back({i, y + before});
            y += before + block.height;
            ++i;
            continue;
        }
        // With a page height of 100 and four blocks of 30, block 3 would end at 120. If no break
        // is allowed before it but one is before block 2, j stops at 2 and both go to the next
        // page.
        std::size_t j = i;
        while (j > pageStart && !blocks[j].breakBefore) {
            --j;
        }
        // Breaking at pageStart would empty the page and lead back to the same point. Block i lies
        // beyond pageStart, since y > 0 means that something was placed, so each page starts
        // further on and the loop ends.
        if (j == pageStart) {
            j = i;
        }
        // Blocks from j on that were already placed are taken off again, because i goes back to j
        // and places them on the new page.
        while (!pages.back().empty() && pages.back().back().block >= j) {
            pages.back().pop_back();
        }
        pages.emplace_back();
        y = 0;
        pageStart = j;
        i = j;
    }
    return pages;
}

struct SheetLayout {
    std::vector<Block> blocks;
    Pages pages;
};

// The diagram at its full size, or smaller where that keeps it on the first page. Only the
// diagram's block depends on its height, so the lines are measured once and only the pages are
// counted again for each smaller height; where none keeps it there, the full size's pages stand.
SheetLayout layOut(const Sheet& sheet, const QSizeF& content) {
    const double full = diagramHeightFor(content.width());
    SheetLayout layout;
    layout.blocks = blocksOf(sheet, content.width(), full);
    layout.pages = paginate(layout.blocks, content.height());
    const auto diagram =
        std::find_if(layout.blocks.begin(), layout.blocks.end(),
                     [](const Block& block) { return block.kind == Block::Kind::Diagram; });
    if (diagram == layout.blocks.end()) {
        return layout;
    }
    const std::size_t index = static_cast<std::size_t>(diagram - layout.blocks.begin());
    // Blocks are placed in order without gaps, so the first page holds the diagram exactly when
    // its last block has reached the diagram's index.
    const auto onFirstPage = [index](const Pages& pages) {
        return !pages.front().empty() && pages.front().back().block >= index;
    };
    if (onFirstPage(layout.pages)) {
        return layout;
    }
    // A full height of 300 tries 280, 260 and so on down to 180; a full height below 200 leaves
    // nothing to try.
    for (double height = full - 20; height >= kSmallestDiagram; height -= 20) {
        diagram->height = height;
        Pages pages = paginate(layout.blocks, content.height());
        if (onFirstPage(pages)) {
            layout.pages = std::move(pages);
            return layout;
        }
    }
    // The stored pages were computed with the full height, so the block has to get it back, or the
    // diagram would be painted smaller than the space kept for it.
    diagram->height = full;
    return layout;
}

void paintBlock(QPainter& painter, const Sheet& sheet, const Block& block, const QRectF& content,
                double top) {
    const PageFonts& f = fonts();
    const SheetSection& section = sheet.sections[block.section];
    const double y = content.top() + top;
    const double width = content.width();
    switch (block.kind) {
    case Block::Kind::Heading: {
        const QFont& font = block.section == 0 ? f.title : f.heading;
        painter.setFont(font);
        painter.drawText(QRectF(content.left(), y, width, block.height), Qt::TextWordWrap,
                         qText(section.title));
        break;
    }
    case Block::Kind::Diagram: {
        const QRectF area(content.left(), y, width, block.height);
        drawDiagram(painter, *section.geometry,
                    diagramLayout(*section.geometry, area, sheet.separator));
        break;
    }
    case Block::Kind::Line: {
        const SheetLine& line = section.lines[block.line];
        const double indent = f.en * indentOf(line.role);
        painter.setFont(fontOf(line.role));
        painter.drawText(QRectF(content.left() + indent, y, width - indent, block.height),
                         Qt::TextWordWrap, qText(line.text));
        break;
    }
    }
}

} // namespace

QFont pageFont(double points, bool bold) {
    // The diagram's face, so that the sheet's text and the diagram's labels copy alike.
    QFont font = diagramFont(static_cast<int>(points * kLayoutDpi / 72 + 0.5));
    font.setBold(bold);
    return font;
}

std::string todaysDate() {
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

Sheet currentSheet(const SheetInput& input) {
    // The header carries today's date even where the title block gives a revision date of its own.
    const std::string header = sheetHeader(
        RCBEAM_VERSION, todaysDate(), QFileInfo(kParameterFile).absoluteFilePath().toStdString());
    Sheet sheet = sheetOf(input, header, QLocale::system().decimalPoint().toStdString());
    if (sheet.title.date.empty()) {
        sheet.title.date = todaysDate();
    }
    return sheet;
}

QPageSize pageSizeFor(const QLocale& locale) {
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

// Equal absolute paths match even before either file exists; the canonical paths also catch a
// symbolic link that leads to the same file.
bool isParameterFile(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo parameters(kParameterFile);
    if (target.absoluteFilePath() == parameters.absoluteFilePath()) {
        return true;
    }
    // canonicalFilePath() is empty for a missing file, so without the exists() tests two missing
    // files would count as the same one.
    return target.exists() && parameters.exists() &&
           target.canonicalFilePath() == parameters.canonicalFilePath();
}

// One painter serves all the pages, so the scale set here holds throughout: at 1200 dpi a layout
// unit is 12.5 device pixels. The device has to outlive this object, and a caller learns from
// isActive() whether painting could start.
PagePainter::PagePainter(QPagedPaintDevice& device)
    : device_(device), painter_(std::make_unique<QPainter>(&device)) {
    if (painter_->isActive()) {
        const double factor = device.logicalDpiY() / kLayoutDpi;
        painter_->scale(factor, factor);
    }
}

PagePainter::~PagePainter() = default;

bool PagePainter::isActive() const {
    return painter_->isActive();
}

QPainter& PagePainter::painter() {
    return *painter_;
}

QRectF PagePainter::beginPage(const TitleBlock& title, const std::string& footer, int number,
                              int total) {
    // The device already has its first page when painting begins, so newPage() is called from the
    // second page on.
    if (pageBegun_) {
        device_.newPage();
    }
    pageBegun_ = true;
    const double factor = device_.logicalDpiY() / kLayoutDpi;
    const double width = device_.width() / factor;
    const double height = device_.height() / factor;
    // The page's furniture first, so that a reader of the text meets it before the content.
    paintFooter(*painter_, width, height, footer);
    paintTitleBlock(*painter_, width, title, number, total);
    const double top = titleBlockHeight() + kTitleBlockGap;
    // The height has to equal the one contentSizeOf gives, since the pages were filled to that
    // height before this rectangle is known.
    return QRectF(0, top, width, height - furnitureHeight());
}

// Gives false where painting never started, and also on a second call, as the painter is no longer
// active after the first.
bool PagePainter::end() {
    return painter_->isActive() && painter_->end();
}

QSizeF PagePainter::contentSize() const {
    return contentSizeOf(device_);
}

// Needs only the device, so pages can be counted before a painter is opened on it.
QSizeF contentSizeOf(const QPagedPaintDevice& device) {
    const double factor = device.logicalDpiY() / kLayoutDpi;
    return QSizeF(device.width() / factor, device.height() / factor - furnitureHeight());
}

int countSheetPages(const Sheet& sheet, const QSizeF& contentSize) {
    return static_cast<int>(layOut(sheet, contentSize).pages.size());
}

int paintSheetPages(PagePainter& pages, const Sheet& sheet, PageNumbers numbers) {
    const SheetLayout layout = layOut(sheet, pages.contentSize());
    const int count = static_cast<int>(layout.pages.size());
    // A given total is used as it is, for a sheet among others in one document. Without one, this
    // sheet's last page is taken as the end: two pages starting at number 3 give a total of 4.
    const int total = numbers.total > 0 ? numbers.total : numbers.first - 1 + count;
    for (int page = 0; page < count; ++page) {
        const QRectF content =
            pages.beginPage(sheet.title, sheet.header, numbers.first + page, total);
        for (const Placed& placed : layout.pages[static_cast<std::size_t>(page)]) {
            paintBlock(pages.painter(), sheet, layout.blocks[placed.block], content, placed.top);
        }
    }
    return count;
}

bool paintSheet(QPagedPaintDevice& device, const Sheet& sheet) {
    PagePainter pages(device);
    if (!pages.isActive()) {
        return false;
    }
    (void)paintSheetPages(pages, sheet);
    // Ended explicitly, so that a failure to finish the output reaches the caller instead of being
    // lost in the destructor.
    return pages.end();
}

// Has to run before a painter is opened on the writer, since page size and margins settle the
// width and height the layout is computed from.
void setUpPdfWriter(QPdfWriter& writer, const QPageSize& pageSize, const QString& title) {
    writer.setPageSize(pageSize);
    writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                          QPageLayout::Millimeter);
    writer.setCreator(QStringLiteral("rcbeam " RCBEAM_VERSION));
    writer.setTitle(title);
}

std::optional<std::string> writeSheetPdf(const QString& path, const Sheet& sheet,
                                         const QPageSize& pageSize) {
    if (isParameterFile(path)) {
        return "it is the parameter file, which a sheet never replaces";
    }
    QByteArray bytes;
    {
        // Writer and buffer live only in this inner scope, so both are finished with the bytes
        // before these are read below. A failure in here leaves the file at the path untouched.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUpPdfWriter(writer, pageSize, QStringLiteral("Calculation sheet"));
        if (!paintSheet(writer, sheet)) {
            return "the PDF could not be made";
        }
    }
    // A sheet killed while it was written left its temporary file beside the PDF.
    removeStaleTemporaryFilesBeside(path.toStdString());
    return replaceFileAtomically(
        path.toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

int writeSheetOfParameterFile(const QString& path, std::optional<double> demand,
                              const TitleBlock& title) {
    SectionParameters record{};
    // A value here is the problem met while reading; the data itself goes into the record. Nothing
    // is written in that case.
    if (const auto problem = bacaData(record)) {
        std::fprintf(stderr, "rcbeam: %s\n", problem->message().c_str());
        return kSheetNotWritten;
    }
    SheetInput input = sheetInputOf(record);
    input.demand = demand;
    input.title = title;
    if (auto reason = writeSheetPdf(path, currentSheet(input), pageSizeFor(QLocale::system()))) {
        const StorageError error{StorageError::Kind::NotWritten,
                                 QFileInfo(path).absoluteFilePath().toStdString(),
                                 std::move(*reason)};
        std::fprintf(stderr, "rcbeam: %s\n", error.message().c_str());
        return kSheetNotWritten;
    }
    // Tested only after writing, because a section without a result still gets its sheet; the
    // separate return value lets the caller tell the two apart.
    if (!input.result) {
        std::fprintf(stderr, "rcbeam: the section gives no result; the sheet says why.\n");
        return kSheetWrittenWithoutResult;
    }
    return kSheetWritten;
}
