/*
 * Turns a schedule into one PDF: summary pages, then a calculation sheet for each data row, with
 * an outline over them. The summary stands first yet prints the pages of the sheets behind it, so
 * the schedule is read twice. The first reading keeps a RowRecord and a page count per row, the
 * second analyses the rows again and paints their sheets. Both must agree on columns, rows and
 * page counts, or the package is given up. The drawing goes to a draft file, and the target is
 * replaced from that draft, with the outline added, once the drawing has succeeded.
 */
#include "schedule_package.h"

#include "batch_platform.h"
#include "conversions.h"
#include "field_value.h"
#include "fixed_numbers.h"
#include "output_columns.h"
#include "parameter_file.h"
#include "pdf_outline.h"
#include "row_outcome.h"
#include "schedule_layout.h"
#include "schedule_reader.h"
#include "schedule_rows.h"
#include "schedule_run.h"
#include "section_analysis.h"
#include "sheet_page.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// What the package's summary and outline keep of a row between the two readings.
struct RowRecord {
    std::vector<std::string> cells; // the member's, then the schedule's other passed-on columns
    // Texts ready to print, in the regional separator. phiMn, utilisation and verdict stay empty
    // where the row has no strength or no verdict.
    std::string Mn, condition, phiMn, utilisation, verdict, cautions;
    int pages = 0; // of its sheet
};

// The columns of the schedule that the summary passes on: the member's first, where there is
// one, then every other that holds none of the values, in the schedule's order.
struct PassedOn {
    std::optional<std::size_t> member;
    std::vector<std::size_t> columns; // the member's among them, first
    std::vector<std::string> headers;
};

// Lowers ASCII letters by hand, so the locale plays no part. The whole name must match: "MARK"
// does, "Mark no" does not.
bool isMemberColumn(std::string_view name) {
    std::string lower;
    for (const char c : withoutBlanks(name)) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower == "mark" || lower == "member" || lower == "beam";
}

PassedOn passedOnOf(const ScheduleRecord& header, const ScheduleLayout& layout) {
    PassedOn passed;
    // One flag per column of the layout. The column numbers in valueColumn and demandColumn index
    // it unchecked, so they must lie below columnCount.
    std::vector<bool> taken(layout.columnCount, false);
    for (const std::size_t column : layout.valueColumn) {
        taken[column] = true;
    }
    if (layout.demandColumn) {
        taken[*layout.demandColumn] = true;
    }
    // An earlier run's results, which the package makes afresh.
    for (std::size_t column = 0; column < layout.dropped.size(); ++column) {
        taken[column] = taken[column] || layout.dropped[column];
    }
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        // The first match wins, and a later column with such a name is passed on like any other.
        // With the headers Floor, Beam, Mark and no values among them, member is 1 and columns
        // becomes 1, 0, 2.
        if (!taken[column] && !passed.member && isMemberColumn(header.field(column))) {
            passed.member = column;
            passed.columns.push_back(column);
            passed.headers.emplace_back(withoutBlanks(header.field(column)));
        }
    }
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        // An empty member is unequal to any column number, so without a member column this
        // condition leaves nothing further out.
        if (!taken[column] && column != passed.member) {
            passed.columns.push_back(column);
            passed.headers.emplace_back(withoutBlanks(header.field(column)));
        }
    }
    return passed;
}

// A row may end before the column the header promised; its cell then counts as empty.
std::string cellOf(const ScheduleRecord& row, std::size_t column) {
    return column < row.keptCount() ? std::string(withoutBlanks(row.field(column))) : std::string();
}

void complain(const std::string& line) {
    std::fprintf(stderr, "rcbeam: %s\n", line.c_str());
}

// One pass over the schedule: the header's layout, then each data row with its outcome.
struct ScheduleVisit {
    // Must be called before the first row: the row callbacks in drawPackage use the layout and the
    // passed-on columns that this one stores.
    std::function<void(const ScheduleRecord& header, const ScheduleLayout& layout)> header;
    std::function<void(const ScheduleRecord& row, const RowOutcome& outcome)> row;
};

// Reads the schedule as the batch mode does, its dialect, its worksheet and its rows, so that a
// package shows every value as the batch's CSV gives it. What the reading did (rows skipped, the
// encoding read, columns dropped) goes to standard error where told, once for both passes.
std::optional<std::string> readSchedule(const std::string& file, const ScheduleReading& reading,
                                        const ScheduleVisit& visit, bool tellNotices) {
    auto opened = batch_platform::ScheduleSource::open(file);
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        return "Cannot read " + file + ": " + *reason + ".";
    }
    auto& source = std::get<batch_platform::ScheduleSource>(opened);
    // Each row's sheet shows the working, so the analysis fills it once for the outcome and the
    // sheet alike.
    RowOutcome outcome;
    outcome.withWorking = true;
    ScheduleRows rows(file, reading.options,
                      {.header = visit.header,
                       .row = [&](const ScheduleRecord& row, const ScheduleLayout& layout) {
                           // The one outcome declared above is handed to the visitor for row after
                           // row, so a visitor must copy what it wants to keep, as recordOf does.
                           outcomeOfRow(row, layout, outcome);
                           visit.row(row, outcome);
                       }});
    // The reading's own result goes through finish before the notices and the failure are asked
    // for, so the order of these calls matters.
    rows.finish(readScheduleInto(source, file, reading.worksheet, rows));
    if (tellNotices) {
        for (const std::string& notice : rows.notices()) {
            complain(notice);
        }
    }
    return rows.failure();
}

// Makes a note fit inside a longer sentence. One stop is taken off, so "no width." becomes "no
// width" and a text without a stop is unchanged.
std::string withoutFullStop(std::string text) {
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// What goes into every row's sheet besides the row itself.
struct PackageSetting {
    TitleBlock title;
    std::string source; // the schedule as the footer names it
    std::string date;
    std::string separator;
    // Set by the header of the first reading, and empty where the schedule has no member column;
    // memberOf then gives an empty text.
    std::optional<std::size_t> memberColumn;
};

std::string memberOf(const ScheduleRecord& row, const PackageSetting& setting) {
    return setting.memberColumn ? cellOf(row, *setting.memberColumn) : std::string();
}

// Builds the sheet of one row, counted from 1. A row without a section still gets a sheet, which
// gives the reason and the cells as found, so that no row vanishes from the package. Both readings
// call this with the same layout and setting: the pages counted in the first have to be the pages
// painted in the second.
Sheet sheetOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, const RowOutcome& outcome,
                 std::size_t number, const PackageSetting& setting) {
    SheetInput input =
        outcome.section ? sheetInputOf(SectionAnalysis{*outcome.section, outcome.working,
                                                       outcome.result, outcome.check})
                        : sheetInputOf(SectionParameters{}, "the schedule's row cannot be read: " +
                                                                withoutFullStop(outcome.note));
    input.demand = outcome.demand;
    input.title = setting.title;
    // Must follow the copy of the shared title, which would otherwise overwrite the row's member.
    input.title.member = memberOf(row, setting);
    Sheet sheet = sheetOf(input,
                          sheetHeader(RCBEAM_VERSION, setting.date,
                                      setting.source + ", row " + std::to_string(number)),
                          setting.separator);
    if (!outcome.section) {
        // The values the analysis could not read are shown as the schedule gives them.
        for (SheetSection& section : sheet.sections) {
            // The section is found by its printed title. It was built from a default
            // SectionParameters, whose values are not the row's, so its lines are replaced.
            if (section.title != "Inputs") {
                continue;
            }
            section.lines.clear();
            for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
                // valueColumn runs parallel to kExchangeOrder: the same index gives a value's
                // label and its column in the schedule.
                const std::size_t column = layout.valueColumn[value];
                std::string line(kExchangeOrder[value].label);
                line += ": ";
                // The quotes tell an empty cell from a missing one: a cell with nothing in it
                // shows as "", a row that ends before the column shows as no cell.
                if (column < row.keptCount()) {
                    line += '"';
                    line += cellOf(row, column);
                    line += '"';
                } else {
                    line += "no cell";
                }
                section.lines.push_back({LineRole::Text, std::move(line)});
            }
        }
    }
    return sheet;
}

// Short words for the summary's narrow column, in the order of the outcome's cautions, for example
// "As < As,min; Mu unread". The result is empty where there is nothing to say.
std::string cautionsText(const RowOutcome& outcome) {
    std::string text;
    const auto add = [&](const char* word) {
        if (!text.empty()) {
            text += "; ";
        }
        text += word;
    };
    for (const Caution& caution : outcome.cautions) {
        switch (caution.kind) {
        case CautionKind::NotPhysical:
            add("not physical");
            break;
        case CautionKind::AboveCheck:
            add("Mn above check");
            break;
        case CautionKind::BelowMinimumSteel:
            add("As < As,min");
            break;
        case CautionKind::NotTensionControlled:
            add("not tension-controlled");
            break;
        }
    }
    // An unread demand is a flag of the outcome and not one of its cautions, so it is added
    // separately, at the end.
    if (outcome.demandUnread) {
        add("Mu unread");
    }
    return text;
}

RowRecord recordOf(const ScheduleRecord& row, const RowOutcome& outcome, const PassedOn& passed,
                   std::string_view separator) {
    RowRecord record;
    // Cells follow the order of passed.columns, so that cells[i] belongs under headers[i].
    for (const std::size_t column : passed.columns) {
        record.cells.push_back(cellOf(row, column));
    }
    if (outcome.result) {
        record.Mn = formatMoment(outcome.result->Mn, separator);
        record.condition = std::string(conditionText(outcome.result->condition));
    } else {
        // A row without a result is marked in words and dashes, which sets it apart from the plain
        // blanks left below for a missing strength or verdict.
        record.Mn = "--.--";
        record.condition = "no result";
    }
    if (outcome.strength) {
        record.phiMn = fixedText(outcome.strength->phiMn, 2, separator);
    }
    if (outcome.verdict) {
        record.utilisation = fixedText(outcome.verdict->utilisation, 2, separator);
        record.verdict = outcome.verdict->verdict == Verdict::Ok ? "OK" : "NOT OK";
    }
    record.cautions = cautionsText(outcome);
    return record;
}

// The summary's table: a line a row, as many of the passed-on columns as fit beside the
// results.
class SummaryTable {
public:
    // Fixes the column widths once for all pages. The results and the page column claim their
    // width first, and the passed-on columns share what remains. The table keeps references to
    // both arguments, so they must outlive it, and rows must not change after the widths are
    // measured.
    SummaryTable(const PassedOn& passed, const std::vector<RowRecord>& rows, double width)
        : passed_(passed), rows_(rows) {
        const QFontMetricsF metrics(font_);
        const QFontMetricsF headerMetrics(bold_);
        // The widest text of a column, its header measured in bold, limited by the cap, plus the
        // padding. A widest text of 130 under a cap of 110 gives 116. The cap holds for the header
        // too.
        const auto widest = [&](const QString& header, auto cell, double cap) {
            double w = headerMetrics.horizontalAdvance(header);
            for (const RowRecord& row : rows_) {
                w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(cell(row))));
            }
            return std::min(w, cap) + kPad;
        };
        // Pointers to the fields of RowRecord let one loop measure these columns and paintRows
        // print them without a case for each.
        const struct {
            const char* header;
            std::string RowRecord::*field;
            double cap;
        } results[] = {
            {"Mn (kN-m)", &RowRecord::Mn, 70},     {"Condition", &RowRecord::condition, 170},
            {"φMn (kN-m)", &RowRecord::phiMn, 70}, {"Mu / φMn", &RowRecord::utilisation, 60},
            {"Verdict", &RowRecord::verdict, 50},  {"Cautions", &RowRecord::cautions, 90}};
        double used = 0;
        std::vector<Column> after;
        for (const auto& result : results) {
            after.push_back(
                {QString::fromUtf8(result.header), result.field, 0,
                 widest(
                     QString::fromUtf8(result.header),
                     [&](const RowRecord& row) { return row.*result.field; }, result.cap)});
            used += after.back().width;
        }
        const QString page = QStringLiteral("Page");
        // The start pages follow from pagesFor and so are not known yet; room for five digits is
        // set aside instead.
        after.push_back(
            {page, nullptr, 0, metrics.horizontalAdvance(QStringLiteral("00000")) + kPad});
        used += after.back().width;
        for (std::size_t i = 0; i < passed_.columns.size(); ++i) {
            const QString header = QString::fromStdString(passed_.headers[i]);
            const double w = widest(
                header, [&](const RowRecord& row) { return row.cells[i]; }, 110);
            // The member's column always; the others while they fit, cut short where they
            // would not, but never narrower than their header.
            const double narrowest = headerMetrics.horizontalAdvance(header) + kPad;
            // The first column that does not fit ends the loop, even if a later one is narrower,
            // so the columns shown are an unbroken run from the start. Index 0 is exempt, whether
            // or not it is a member's.
            if (i > 0 && used + narrowest > width) {
                break;
            }
            // With 100 left, a column that wants 116 but whose header needs 60 is given 100, and
            // its longer cells are cut when painted.
            const double taken = i > 0 ? std::min(w, width - used) : w;
            columns_.push_back({header, nullptr, i, taken});
            used += taken;
        }
        // The page column has to end up last, because paintRows knows it by that position.
        columns_.insert(columns_.end(), after.begin(), after.end());
        // What is left goes to the condition and the cautions, which are the ones cut short.
        if (used < width) {
            // With 40 left over, the condition and the cautions gain 20 each.
            const double spare = (width - used) / 2;
            for (Column& column : columns_) {
                if (column.field == &RowRecord::condition || column.field == &RowRecord::cautions) {
                    column.width += spare;
                }
            }
        }
        // The results and the first column are placed without regard to the width and may exceed
        // it. A used width of 800 on 720 shrinks the columns by 0.9. The spare added above is not
        // counted in used, so the scale is then 1.
        const double scale = used > width ? width / used : 1;
        for (Column& column : columns_) {
            column.width *= scale;
        }
    }

    double rowHeight() const { return QFontMetricsF(font_).lineSpacing() + 3; }
    double headingHeight() const { return QFontMetricsF(heading_).height() + 10; }

    // Rows on the first page, below the heading, and on every page after it.
    std::size_t rowsOnFirstPage(double height) const {
        // Takes off the heading and the table's header row. With a height of 700, a heading of 26
        // and rows of 12, 662 / 12 gives 55 rows; a later page, without the heading, holds 57.
        return fit(height - headingHeight() - rowHeight());
    }
    std::size_t rowsOnLaterPages(double height) const { return fit(height - rowHeight()); }

    int pagesFor(double height) const {
        // At least one row a page, even where none fits: this keeps the division below from a zero
        // divisor. The painting loop in drawPackage applies the same minimum, so that its pages
        // hold the rows counted here.
        const std::size_t first = std::max<std::size_t>(rowsOnFirstPage(height), 1);
        const std::size_t later = std::max<std::size_t>(rowsOnLaterPages(height), 1);
        if (rows_.size() <= first) {
            return 1;
        }
        // Rounds up. For 120 rows with 55 on the first page and 57 on later ones, 65 remain, (65 +
        // 56) / 57 is 2, and the summary takes 3 pages.
        return 1 + static_cast<int>((rows_.size() - first + later - 1) / later);
    }

    void paintHeading(QPainter& painter, const QRectF& content, const QString& text) const {
        painter.setFont(heading_);
        painter.drawText(QRectF(content.left(), content.top(), content.width(), headingHeight()),
                         Qt::AlignLeft | Qt::AlignTop, text);
    }

    // The header row at top, then the rows from first on; gives the row after the last painted.
    std::size_t paintRows(QPainter& painter, const QRectF& content, double top, std::size_t first,
                          std::size_t count, const std::vector<int>& startPages) const {
        // Saved here and restored at the end, so that the pen and the fonts set for the table do
        // not carry over into what the caller paints next.
        painter.save();
        painter.setPen(QPen(Qt::black, 0.5));
        double y = content.top() + top;
        paintLine(
            painter, content.left(), y, [&](const Column& column) { return column.header; }, true);
        y += rowHeight();
        painter.drawLine(QPointF(content.left(), y - 1), QPointF(content.right(), y - 1));
        // The last page may have room for more rows than are left. An empty schedule paints the
        // header row alone.
        const std::size_t end = std::min(rows_.size(), first + count);
        for (std::size_t r = first; r < end; ++r) {
            const RowRecord& row = rows_[r];
            paintLine(
                painter, content.left(), y,
                [&](const Column& column) {
                    if (column.field) {
                        return QString::fromStdString(row.*column.field);
                    }
                    // Passed-on columns have no field either, and one of them may itself be headed
                    // "Page", so the address of the last column decides. This works because
                    // paintLine hands over references to the elements of columns_.
                    if (column.header == QStringLiteral("Page") && &column == &columns_.back()) {
                        return QString::number(startPages[r]);
                    }
                    return QString::fromStdString(row.cells[column.cell]);
                },
                false);
            y += rowHeight();
        }
        painter.restore();
        return end;
    }

private:
    struct Column {
        QString header;
        std::string RowRecord::*field; // a result's, or none for a passed-on cell or the page
        // An index into RowRecord::cells, not a column number of the schedule. It is 0 and unused
        // where field is set and for the page.
        std::size_t cell;
        double width;
    };
    static constexpr double kPad = 6;

    std::size_t fit(double height) const {
        // A height of zero or less gives no rows; converting a negative quotient to an unsigned
        // count would be undefined.
        return height > 0 ? static_cast<std::size_t>(std::floor(height / rowHeight())) : 0;
    }

    template <typename Text>
    void paintLine(QPainter& painter, double left, double top, Text text, bool bold) const {
        painter.setFont(bold ? bold_ : font_);
        const QFontMetricsF metrics(painter.font());
        for (const Column& column : columns_) {
            const QString shown =
                metrics.elidedText(text(column), Qt::ElideRight, column.width - kPad);
            painter.drawText(QRectF(left, top, column.width - kPad, rowHeight()),
                             Qt::AlignLeft | Qt::AlignVCenter, shown);
            left += column.width;
        }
    }

    const PassedOn& passed_;
    const std::vector<RowRecord>& rows_;
    std::vector<Column> columns_;
    QFont font_ = pageFont(7.5);
    QFont bold_ = pageFont(7.5, true);
    QFont heading_ = pageFont(13, true);
};

// The package drawn into the draft, whole but for its outline; on failure the reason.
struct Drawn {
    std::vector<OutlineEntry> outline;
    std::size_t rows = 0;
    std::size_t rowsNeedingAttention = 0;
};

// Why no package was drawn: the schedule could not be read (the reason is the whole message),
// or the PDF could not be made (the reason goes into the message of a file not written).
struct NotDrawn {
    bool reading = false;
    std::string reason;
};

// Reads the schedule once to count, lays out the summary and the start pages, paints the summary,
// then reads again to paint the sheets. A failure at any of these steps leaves a partial draft
// behind, which the caller must not use.
std::variant<Drawn, NotDrawn> drawPackage(const std::string& schedule,
                                          const ScheduleReading& reading, std::FILE* draft,
                                          const PackageSetting& given) {
    // Declared before the writer that draws into it, so that it is destroyed after the writer.
    QFile file;
    // The caller reads the draft through the same handle afterwards, so closing this QFile must
    // leave it open.
    if (!file.open(draft, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
        return NotDrawn{false, "the PDF could not be made: " + file.errorString().toStdString()};
    }
    // A copy, because the header callback fills in the member column.
    PackageSetting setting = given;
    PassedOn passed;
    std::optional<ScheduleLayout> layout;
    std::vector<RowRecord> rows;
    Drawn drawn;
    QPdfWriter writer(&file);
    setUpPdfWriter(writer, pageSizeFor(QLocale::system()), QStringLiteral("Calculation package"));
    // Taken after the page set-up, and used both to count the sheets' pages and to lay out the
    // summary.
    const QSizeF content = contentSizeOf(writer);

    // The first reading counts the pages of every sheet.
    const auto failure =
        readSchedule(schedule, reading,
                     {[&](const ScheduleRecord& header, const ScheduleLayout& found) {
                          layout = found;
                          passed = passedOnOf(header, found);
                          setting.memberColumn = passed.member;
                      },
                      [&](const ScheduleRecord& row, const RowOutcome& outcome) {
                          // Stored before the sheet is built, so rows.size() is already this row's
                          // number, counted from 1.
                          rows.push_back(recordOf(row, outcome, passed, setting.separator));
                          rows.back().pages = countSheetPages(
                              sheetOfRow(row, *layout, outcome, rows.size(), setting), content);
                          drawn.rowsNeedingAttention += tallyOf(outcome).needsAttention() ? 1 : 0;
                      }},
                     true);
    if (failure) {
        return NotDrawn{true, *failure};
    }
    drawn.rows = rows.size();
    const SummaryTable table(passed, rows, content.width());
    const int summaryPages = table.pagesFor(content.height());
    std::vector<int> startPages(rows.size());
    int total = summaryPages;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // With 2 summary pages and sheets of 1, 3 and 2 pages, the sheets start at pages 3, 4 and
        // 7 and the total is 8.
        startPages[r] = total + 1;
        total += rows[r].pages;
    }

    PagePainter pages(writer);
    if (!pages.isActive()) {
        return NotDrawn{false, "the PDF could not be made"};
    }
    TitleBlock summaryTitle = setting.title;
    summaryTitle.member = "Summary";
    const std::string footer = "rcbeam " RCBEAM_VERSION " · calculation package · " + setting.date +
                               " · " + setting.source;
    std::size_t next = 0;
    for (int page = 1; page <= summaryPages; ++page) {
        const QRectF area = pages.beginPage(summaryTitle, footer, page, total);
        double top = 0;
        std::size_t count = table.rowsOnLaterPages(content.height());
        if (page == 1) {
            table.paintHeading(
                pages.painter(), area,
                QStringLiteral("Summary of %1")
                    .arg(QString::fromStdString(
                        QFileInfo(QString::fromStdString(schedule)).fileName().toStdString())));
            top = table.headingHeight();
            count = table.rowsOnFirstPage(content.height());
        }
        // next carries the first unpainted row from page to page.
        next = table.paintRows(pages.painter(), area, top, next, std::max<std::size_t>(count, 1),
                               startPages);
    }
    drawn.outline.push_back({"Summary", 0});

    // The second paints them, each numbered in the whole package.
    std::size_t row = 0;
    bool changed = false;
    const auto again = readSchedule(
        schedule, reading,
        {[&](const ScheduleRecord&, const ScheduleLayout& found) {
             // A different column count means that the stored layout may no longer fit the rows,
             // so the row callback paints nothing from here on.
             changed = changed || found.columnCount != layout->columnCount;
         },
         [&](const ScheduleRecord& record, const RowOutcome& outcome) {
             // The callback cannot stop the reading, so rows after a change are passed over. The
             // bound also keeps startPages and rows from being indexed past their ends by a
             // schedule that has grown.
             if (changed || row >= rows.size()) {
                 changed = true;
                 return;
             }
             const Sheet sheet = sheetOfRow(record, *layout, outcome, row + 1, setting);
             const int painted = paintSheetPages(pages, sheet, {startPages[row], total});
             // A sheet longer or shorter than counted would put the following sheets on other
             // pages than the summary prints.
             changed = changed || painted != rows[row].pages;
             const std::string member =
                 sheet.title.member.empty() ? "Row " + std::to_string(row + 1) : sheet.title.member;
             // Start pages count from 1, outline entries from 0.
             drawn.outline.push_back({member, static_cast<std::size_t>(startPages[row] - 1)});
             ++row;
         }},
        false);
    // Painting ends before the flush further down, so that the flush also covers what ending the
    // document writes.
    if (!pages.end()) {
        return NotDrawn{false, "the PDF could not be made"};
    }
    // Asked before the check for changes: a reading that broke off also leaves rows unpainted, and
    // its own reason says more than that the schedule changed.
    if (again) {
        return NotDrawn{true, *again};
    }
    // The row count catches a schedule that has become shorter, which the callback cannot notice.
    if (changed || row != rows.size()) {
        return NotDrawn{true,
                        "Cannot read " + schedule + ": it changed while the package was made."};
    }
    // The draft is next read through its FILE handle, so bytes still held by Qt must be written
    // out first. A write error that appeared during painting is reported here too.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        return NotDrawn{false, "the PDF could not be made: " + file.errorString().toStdString()};
    }
    return drawn;
}

} // namespace

// Gives the batch's exit code. Until the drawing has succeeded the target is left alone, so a
// failed run up to that point keeps an existing PDF.
int writeSchedulePackage(const std::string& schedule, const ScheduleReading& reading,
                         const QString& pdf, const TitleBlock& title) {
    const std::string target = pdf.toStdString();
    // Reports the reason under the PDF's absolute path and gives the exit code, so that a caller
    // can return it directly.
    const auto notWritten = [&](std::string reason) {
        const StorageError error{StorageError::Kind::NotWritten,
                                 QFileInfo(pdf).absoluteFilePath().toStdString(),
                                 std::move(reason)};
        complain(error.message());
        return kNothingProcessed;
    };
    // Checked before a draft is made, so a refusal creates no file.
    if (isParameterFile(pdf)) {
        return notWritten("it is the parameter file, which a sheet never replaces");
    }
    auto made = draftFileBeside(target);
    if (const auto* reason = std::get_if<std::string>(&made)) {
        return notWritten(*reason);
    }
    // Refers into made, which therefore has to live until the outline has been written from the
    // draft.
    const DraftFile& draft = std::get<DraftFile>(made);
    PackageSetting setting;
    setting.title = title;
    setting.date = todaysDate();
    // A date given in the title block stands; setting.date still goes into the sheet headers and
    // the summary's footer.
    if (setting.title.date.empty()) {
        setting.title.date = setting.date;
    }
    setting.source = QFileInfo(QString::fromStdString(schedule)).absoluteFilePath().toStdString();
    setting.separator = QLocale::system().decimalPoint().toStdString();

    auto drawing = drawPackage(schedule, reading, draft.get(), setting);
    if (const auto* failed = std::get_if<NotDrawn>(&drawing)) {
        if (failed->reading) {
            complain(failed->reason);
            return kNothingProcessed;
        }
        return notWritten(failed->reason);
    }
    const Drawn& drawn = std::get<Drawn>(drawing);
    // A package killed while it was written left its temporary file beside the PDF.
    removeStaleTemporaryFilesBeside(target);
    // writeWithOutline reads the draft from its start and passes its bytes to the sink, followed
    // by the outline. An empty optional means success.
    if (auto reason = replaceFileAtomicallyFrom(target, [&](const ByteSink& sink) {
            return writeWithOutline(draft.get(), drawn.outline, sink);
        })) {
        return notWritten(*reason);
    }
    if (drawn.rowsNeedingAttention > 0) {
        // The verb follows the number of rows concerned: "1 of 12 rows has", "3 of 12 rows have".
        complain(std::to_string(drawn.rowsNeedingAttention) + " of " + std::to_string(drawn.rows) +
                 (drawn.rowsNeedingAttention == 1 ? " rows has" : " rows have") +
                 " no result, a caution or NOT OK; the package's summary says which.");
        return kSomeRowsNeedAttention;
    }
    return kEveryRowHasAResult;
}
