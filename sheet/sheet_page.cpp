#include "sheet_page.h"

#include "parameter_file.h"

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
#include <cstdio>

namespace {

const QString kParameterFile = QStringLiteral("default.txt");

// Layout units are pixels of a 96 dpi screen whatever the device's resolution, so that the
// diagram's line widths and labels come out as on screen; fonts are sized in those units.
constexpr double kLayoutDpi = 96;

QFont pageFont(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(points * kLayoutDpi / 72 + 0.5));
    font.setBold(bold);
    // No ligatures: an "fi" drawn as one glyph would be copied and searched as a character
    // that no reader types. The sheet is Latin and Greek only, which need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

bool isParameterFile(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo parameters(kParameterFile);
    if (target.absoluteFilePath() == parameters.absoluteFilePath()) {
        return true;
    }
    return target.exists() && parameters.exists() &&
           target.canonicalFilePath() == parameters.canonicalFilePath();
}

class PageWriter {
public:
    PageWriter(QPagedPaintDevice& device, QPainter& painter) : device_(device), painter_(painter) {
        const double factor = device.logicalDpiY() / kLayoutDpi;
        painter.scale(factor, factor);
        width_ = device.width() / factor;
        height_ = device.height() / factor;
    }

    double width() const { return width_; }

    // Room for height more, on this page or the next.
    double take(double height) {
        if (y_ > 0 && y_ + height > height_) {
            device_.newPage();
            y_ = 0;
        }
        const double top = y_;
        y_ += height;
        return top;
    }

    void text(const QString& line, const QFont& font, double indent, double spaceAfter = 0) {
        painter_.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF room(indent, 0, width_ - indent, 1e6);
        const QRectF needed = metrics.boundingRect(room, Qt::TextWordWrap, line);
        const double top = take(needed.height() + spaceAfter);
        painter_.drawText(QRectF(indent, top, width_ - indent, needed.height()), Qt::TextWordWrap,
                          line);
    }

    void gap(double height) { take(height); }

private:
    QPagedPaintDevice& device_;
    QPainter& painter_;
    double width_ = 0;
    double height_ = 0;
    double y_ = 0;
};

} // namespace

Sheet currentSheet(const SheetInput& input) {
    const std::string header =
        sheetHeader(RCBEAM_VERSION, QDate::currentDate().toString(Qt::ISODate).toStdString(),
                    QFileInfo(kParameterFile).absoluteFilePath().toStdString());
    return sheetOf(input, header, QLocale::system().decimalPoint().toStdString());
}

QPageSize pageSizeFor(const QLocale& locale) {
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

bool paintSheet(QPagedPaintDevice& device, const Sheet& sheet) {
    QPainter painter(&device);
    if (!painter.isActive()) {
        return false;
    }
    PageWriter page(device, painter);
    const QFont small = pageFont(8);
    const QFont body = pageFont(9.5);
    const QFont heading = pageFont(11, true);
    const QFont title = pageFont(13, true);
    const double en = QFontMetricsF(body).horizontalAdvance(QLatin1Char('n'));

    page.text(qText(sheet.header), small, 0, 8);
    bool first = true;
    for (const SheetSection& section : sheet.sections) {
        // A title is never left alone at the foot of a page.
        page.take(0);
        page.gap(first ? 0 : 10);
        page.text(qText(section.title), first ? title : heading, 0, 4);
        first = false;
        if (section.diagram && section.geometry) {
            const double height = std::min(page.width() * 0.5, 300.0);
            const QRectF area(0, page.take(height), page.width(), height);
            drawDiagram(painter, *section.geometry,
                        diagramLayout(*section.geometry, area, sheet.separator));
        }
        for (const SheetLine& line : section.lines) {
            const bool strong = line.role == LineRole::Outcome || line.role == LineRole::Step ||
                                line.role == LineRole::Failure || line.role == LineRole::Caution;
            QFont font = body;
            font.setBold(strong);
            page.text(qText(line.text), font, en * indentOf(line.role), 1);
        }
    }
    return painter.end();
}

std::optional<std::string> writeSheetPdf(const QString& path, const Sheet& sheet,
                                         const QPageSize& pageSize) {
    if (isParameterFile(path)) {
        return "it is the parameter file, which a sheet never replaces";
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setCreator(QStringLiteral("rcbeam " RCBEAM_VERSION));
        writer.setTitle(QStringLiteral("Calculation sheet"));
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

int writeSheetOfParameterFile(const QString& path, std::optional<double> demand) {
    SectionParameters record{};
    if (const auto problem = bacaData(record)) {
        std::fprintf(stderr, "rcbeam: %s\n", problem->message().c_str());
        return kSheetNotWritten;
    }
    SheetInput input = sheetInputOf(record);
    input.demand = demand;
    if (auto reason = writeSheetPdf(path, currentSheet(input), pageSizeFor(QLocale::system()))) {
        const StorageError error{StorageError::Kind::NotWritten,
                                 QFileInfo(path).absoluteFilePath().toStdString(),
                                 std::move(*reason)};
        std::fprintf(stderr, "rcbeam: %s\n", error.message().c_str());
        return kSheetNotWritten;
    }
    if (!input.result) {
        std::fprintf(stderr, "rcbeam: the section gives no result; the sheet says why.\n");
        return kSheetWrittenWithoutResult;
    }
    return kSheetWritten;
}
