#include "working_window.h"

#include "check_summary.h"
#include "descriptor_reserve.h"
#include "field_value.h"
#include "parameter_file.h"
#include "screen_placement.h"
#include "sheet_page.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

QString descriptionOf(const Sheet& sheet) {
    for (const SheetSection& section : sheet.sections) {
        if (section.diagram) {
            QStringList lines;
            for (const SheetLine& line : section.lines) {
                lines.append(qText(line.text));
            }
            return lines.join(QLatin1Char(' '));
        }
    }
    return {};
}

// The user's settings of the program, in ~/.config/rcbeam/rcbeam.conf: never default.txt.
QSettings userSettings() {
    return QSettings(QStringLiteral("rcbeam"), QStringLiteral("rcbeam"));
}

// The title block's fields are kept, as the demand is, for the section's directory.
QString titleKey(const char* field) {
    return QStringLiteral("title/") + QLatin1String(field) + QDir::currentPath();
}

// The dynamic property that marks a top-level widget as a frame for assistive technology.
constexpr const char* kFrameProperty = "rcbeamFrame";

// Plain widgets are fillers to a screen reader: the windows are made frames, named by their
// titles, and the drawing a graphic, named as it is.
QAccessibleInterface* accessibleRole(const QString& className, QObject* object) {
    if (!object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<DiagramView*>(object) != nullptr) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    if (widget->isWindow() && widget->property(kFrameProperty).toBool()) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleRole);
        return true;
    }();
    (void)installed;
}

QAction* addShortcut(QWidget& owner, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, &owner);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    owner.addAction(action);
    return action;
}

} // namespace

QString shortOfDescriptorsText() {
    return WorkingWindow::tr("Not opened: the program has too many files open for a new window. "
                             "Close some files or programs and try again.");
}

WorkingHooks::WorkingHooks(QWidget& window, const QList<QLineEdit*>& boxes, QLabel& moment,
                           QLabel& condition, Tell tell)
    : QObject(&window), window_(window), moment_(moment), condition_(condition), boxes_(boxes),
      tell_(std::move(tell)) {
    installAccessibleRoles();
    window.setProperty(kFrameProperty, true);
    showWorking_ = addShortcut(window, tr("Show working"), QKeySequence(Qt::CTRL | Qt::Key_R));
    copyResult_ =
        addShortcut(window, tr("Copy result"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(showWorking_, &QAction::triggered, this, [this] { showWorking(); });
    connect(copyResult_, &QAction::triggered, this, [this] { copyResult(); });

    // The drawing, the labels and the frames pass the request on to the window itself.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QLineEdit* box : boxes) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QLineEdit::customContextMenuRequested, this,
                [this, box](const QPoint& at) { boxMenu(*box, at); });
    }
    // The result labels can be selected, and so would bring the toolkit's own menu of a
    // selection instead of the window's: theirs offers both.
    for (QLabel* label : {&moment, &condition}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this,
                [this, label](const QPoint& at) { labelMenu(*label, at); });
    }
    summary_ = new CheckSummaryOnDemand(moment, momentHint());
}

void WorkingHooks::follow(const SectionAnalysis& analysis, const QString& notice) {
    analysis_ = analysis;
    notice_ = notice;
    summary_->follow(analysis, notice);
    if (working_) {
        working_->follow(analysis, notice);
    }
}

QString WorkingHooks::momentHint() {
    return tr("Right click or Ctrl+R: Show working, how Mn came about");
}

void WorkingHooks::showWorking() {
    if (!DescriptorReserve::enoughForANewWindow()) {
        tell_(shortOfDescriptorsText());
        return;
    }
    if (!working_) {
        working_ = new WorkingWindow(&window_);
        working_->follow(analysis_, notice_);
    }
    // The boxes and the result stay in view where the screen has room beside the window.
    QList<QRect> keep;
    for (const QWidget* part : boxes_) {
        keep.append(QRect(part->mapToGlobal(QPoint(0, 0)), part->size()));
    }
    for (const QLabel* part : {&moment_, &condition_}) {
        keep.append(QRect(part->mapToGlobal(QPoint(0, 0)), part->size()));
    }
    working_->showBeside(window_, keep);
}

void WorkingHooks::copyResult() {
    QGuiApplication::clipboard()->setText(resultLine(moment_.text(), condition_.text()));
}

// A box keeps its own edit menu, with the two entries added.
void WorkingHooks::boxMenu(QLineEdit& box, const QPoint& at) {
    QMenu* menu = box.createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(showWorking_);
    menu->addAction(copyResult_);
    menu->popup(box.mapToGlobal(at));
}

void WorkingHooks::labelMenu(QLabel& label, const QPoint& at) {
    auto* menu = new QMenu(&label);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("Copy"), &label, [&label] {
        QGuiApplication::clipboard()->setText(label.selectedText());
    });
    copy->setEnabled(label.hasSelectedText());
    menu->addSeparator();
    menu->addAction(showWorking_);
    menu->addAction(copyResult_);
    menu->popup(label.mapToGlobal(at));
}

DiagramView::DiagramView(QWidget* parent) : QWidget(parent) {
    // Shrinks to well below its size where the screen is small.
    setMinimumSize(260, 100);
    setAccessibleName(tr("Diagram of the section's forces"));
    QPalette paper = palette();
    paper.setColor(QPalette::Window, Qt::white);
    setPalette(paper);
    setAutoFillBackground(true);
}

void DiagramView::show(const Sheet& sheet) {
    geometry_.reset();
    for (const SheetSection& section : sheet.sections) {
        if (section.diagram) {
            geometry_ = section.geometry;
        }
    }
    separator_ = sheet.separator;
    setAccessibleDescription(descriptionOf(sheet));
    update();
}

void DiagramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    if (!geometry_) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, accessibleDescription());
        return;
    }
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    drawDiagram(painter, *geometry_, diagramLayout(*geometry_, area, separator_));
}

SheetTextView::SheetTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The formulas have a blank on each side of an operator, where they break.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Calculation sheet"));
    // The sheet is Latin and Greek letters and signs, which need no shaping: laid out without
    // it, a changed line costs a fraction of the time, as on the PDF's pages.
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    // On a small screen the text keeps room for a few lines before the drawing gives up its own.
    setMinimumHeight(fontMetrics().lineSpacing() * 6 + 2 * frameWidth());
}

// The rows of the sheet's plain text: the header, then each section after a blank line, its
// title and its lines indented as the plain text indents them.
std::vector<SheetTextView::Row> SheetTextView::rowsOf(const Sheet& sheet) {
    std::vector<Row> rows{{RowKind::Header, LineRole::Text, qText(sheet.header)}};
    bool first = true;
    for (const SheetSection& section : sheet.sections) {
        rows.push_back({RowKind::Blank, LineRole::Text, {}});
        rows.push_back(
            {first ? RowKind::FirstTitle : RowKind::Title, LineRole::Text, qText(section.title)});
        first = false;
        for (const SheetLine& line : section.lines) {
            rows.push_back({RowKind::Line, line.role,
                            QString(indentOf(line.role), QLatin1Char(' ')) + qText(line.text)});
        }
    }
    return rows;
}

QTextCharFormat SheetTextView::formatOf(const Row& row) {
    // The sizes are steps from the view's own font, so that they follow the desktop's.
    QTextCharFormat character;
    switch (row.kind) {
    case RowKind::Header:
        character.setProperty(QTextFormat::FontSizeAdjustment, -1);
        break;
    case RowKind::Blank:
        break;
    case RowKind::FirstTitle:
        character.setProperty(QTextFormat::FontSizeAdjustment, 2);
        character.setFontWeight(QFont::Bold);
        break;
    case RowKind::Title:
        character.setProperty(QTextFormat::FontSizeAdjustment, 1);
        character.setFontWeight(QFont::Bold);
        break;
    case RowKind::Line: {
        // As the PDF: the steps, the outcome and what stops or cautions in bold.
        const bool strong = row.role == LineRole::Outcome || row.role == LineRole::Step ||
                            row.role == LineRole::Failure || row.role == LineRole::Caution;
        character.setFontWeight(strong ? QFont::Bold : QFont::Normal);
        break;
    }
    }
    return character;
}

void SheetTextView::write(QTextCursor& cursor, const Row& row) const {
    const QTextBlock block = cursor.block();
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(row.text, formatOf(row));
}

void SheetTextView::rewrite(const QTextBlock& block, const Row& shown, const Row& row) const {
    QTextCursor cursor(block);
    if (shown.kind != row.kind || shown.role != row.role) {
        write(cursor, row);
        return;
    }
    // The same look: only the characters between the ends the two lines share are replaced, as
    // a keystroke changes a number or two of a line, and the document then moves less text.
    const QString& before = shown.text;
    const QString& after = row.text;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    // With the undo stack off, only a removal marks the block as changed (its revision): a
    // line that only gains characters has one of its own replaced with them.
    if (head + tail == before.size()) {
        if (head > 0) {
            --head;
        } else if (tail > 0) {
            --tail;
        }
    }
    // A character of two code units is replaced whole.
    if (head > 0 && before[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && before[before.size() - tail].isLowSurrogate()) {
        --tail;
    }
    const int start = block.position() + static_cast<int>(head);
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(before.size() - head - tail),
                       QTextCursor::KeepAnchor);
    const QString middle = after.mid(head, after.size() - head - tail);
    if (middle.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(middle, formatOf(row));
    }
}

QString SheetTextView::text() const {
    QString shown = toPlainText();
    shown.chop(spare_);
    return shown;
}

void SheetTextView::rebuild(const std::vector<Row>& rows) {
    clear();
    spare_ = 0;
    QTextCursor cursor(document());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock();
        }
        write(cursor, rows[i]);
    }
}

namespace {

// A stretch of rows that differs between the sheet shown and the next: the old rows
// [oldStart, oldEnd) give way to the new rows [newStart, newEnd).
struct ChangedRun {
    std::size_t oldStart, oldEnd, newStart, newEnd;
};

// The runs that differ, in order, where the rows that stay are the longest common sequence of
// the two: another branch of the analysis adds or drops a few lines, and the lines after them,
// many of them formulas with no number, then stay where an index by index comparison would
// find them all changed. Rows are compared by a hash first.
template <typename Rows>
std::vector<ChangedRun> changedRuns(const Rows& before, const Rows& after, std::size_t head,
                                    std::size_t tail) {
    const std::size_t oldCount = before.size() - head - tail;
    const std::size_t newCount = after.size() - head - tail;
    // A sheet has a few hundred lines at most; one far longer is taken as one run, so that the
    // table stays small and its counts fit.
    if (oldCount * newCount > 1'000'000) {
        return {{head, head + oldCount, head, head + newCount}};
    }
    const auto hashes = [](const Rows& rows, std::size_t from, std::size_t count) {
        std::vector<std::size_t> out(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& row = rows[from + i];
            out[i] =
                qHashMulti(0, row.text, static_cast<int>(row.kind), static_cast<int>(row.role));
        }
        return out;
    };
    const std::vector<std::size_t> oldHash = hashes(before, head, oldCount);
    const std::vector<std::size_t> newHash = hashes(after, head, newCount);
    const auto same = [&](std::size_t i, std::size_t j) {
        return oldHash[i] == newHash[j] && before[head + i] == after[head + j];
    };
    // length[i][j]: the longest common sequence of the old rows from i and the new from j.
    const std::size_t width = newCount + 1;
    std::vector<std::uint16_t> length((oldCount + 1) * width, 0);
    for (std::size_t i = oldCount; i-- > 0;) {
        for (std::size_t j = newCount; j-- > 0;) {
            length[i * width + j] =
                same(i, j) ? static_cast<std::uint16_t>(length[(i + 1) * width + j + 1] + 1)
                           : std::max(length[(i + 1) * width + j], length[i * width + j + 1]);
        }
    }
    std::vector<ChangedRun> runs;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < oldCount || j < newCount) {
        if (i < oldCount && j < newCount && same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        ChangedRun run{head + i, head + i, head + j, head + j};
        while ((i < oldCount || j < newCount) && !(i < oldCount && j < newCount && same(i, j))) {
            if (j == newCount ||
                (i < oldCount && length[(i + 1) * width + j] >= length[i * width + j + 1])) {
                ++i;
            } else {
                ++j;
            }
        }
        run.oldEnd = head + i;
        run.newEnd = head + j;
        runs.push_back(run);
    }
    return runs;
}

// For each row after the edit, the row before it that it repeats, or -1 for a row of a run.
std::vector<int> sourcesOf(const std::vector<ChangedRun>& runs, std::size_t rowCount) {
    std::vector<int> sources(rowCount, -1);
    std::size_t from = 0;
    std::size_t to = 0;
    const auto alike = [&](std::size_t end) {
        while (to < end) {
            sources[to++] = static_cast<int>(from++);
        }
    };
    for (const ChangedRun& run : runs) {
        alike(run.newStart);
        from = run.oldEnd;
        to = run.newEnd;
    }
    alike(rowCount);
    return sources;
}

} // namespace

void SheetTextView::showSheet(const Sheet& sheet) {
    std::vector<Row> rows = rowsOf(sheet);
    if (rows == rows_) {
        return;
    }
    // The rows alike at the start and at the end stay as they are; between them, the rows that
    // the two sheets share stay, and each run of rows that differs is replaced block by block,
    // with the new sheet's extra rows added or the old one's removed. All is one change, after
    // which the view lays out again only the changed blocks that are in view, as it paints them.
    const std::size_t common = std::min(rows.size(), rows_.size());
    std::size_t head = 0;
    while (head < common && rows[head] == rows_[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < common - head && rows[rows.size() - 1 - tail] == rows_[rows_.size() - 1 - tail]) {
        ++tail;
    }
    if (head == 0 || rows_.empty()) {
        rebuild(rows);
        rows_ = std::move(rows);
        return;
    }
    QTextDocument& document = *this->document();
    const std::vector<ChangedRun> runs = changedRuns(rows_, rows, head, tail);
    const bool shown = viewport()->isVisible() && viewport()->updatesEnabled();
    // A selection or the cursor, which an edit moves with the text it is in, may change the look
    // of rows that stay: with either on show, the whole view is painted again.
    const bool marked = hasFocus() || textCursor().hasSelection();
    const std::vector<Place> before = shown && !marked ? placesInView() : std::vector<Place>{};
    const int blocksBefore = document.blockCount();
    const int linesBefore = document.lineCount();
    // The plain text layout repaints the whole view after an edit of more than one block; the
    // repaint is held back here and made for what changed once the edit is done.
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    QSignalBlocker held(shown ? &layout : nullptr);
    // The layout forgets the layout of every block from an edit's first block to its last: the
    // runs in view are edited one by one, so that the rows in view between them keep theirs, and
    // the runs above the view, and those below it, each in one edit.
    enum class Side : std::uint8_t { Above, InView, Below };
    const auto sideOf = [&before](const ChangedRun& run) {
        if (before.empty()) {
            return Side::Below;
        }
        if (static_cast<int>(run.oldEnd) <= before.front().block) {
            return Side::Above;
        }
        return static_cast<int>(run.oldStart) > before.back().block ? Side::Below : Side::InView;
    };
    QTextCursor edit(&document);
    std::optional<Side> editing;
    // From the last run to the first, so that the blocks of the runs before keep their numbers.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const Side side = sideOf(*run);
        if (editing != side || side == Side::InView) {
            if (editing) {
                edit.endEditBlock();
            }
            edit.beginEditBlock();
            editing = side;
        }
        const std::size_t paired =
            std::min(run->oldEnd - run->oldStart, run->newEnd - run->newStart);
        for (std::size_t k = 0; k < paired; ++k) {
            rewrite(document.findBlockByNumber(static_cast<int>(run->oldStart + k)),
                    rows_[run->oldStart + k], rows[run->newStart + k]);
        }
        // At the end of the block before the rest of the run: a paired one, or the row before
        // the run, which the rows alike at the start always give. Placed by its position, as a
        // move to the end of a block would lay the block out.
        const QTextBlock before =
            document.findBlockByNumber(static_cast<int>(run->oldStart + paired) - 1);
        QTextCursor cursor(&document);
        cursor.setPosition(before.position() + before.length() - 1);
        if (run->newEnd - run->newStart > paired) {
            for (std::size_t k = run->newStart + paired; k < run->newEnd; ++k) {
                cursor.insertBlock();
                write(cursor, rows[k]);
            }
        } else if (run->oldEnd - run->oldStart > paired) {
            const QTextBlock last = document.findBlockByNumber(static_cast<int>(run->oldEnd) - 1);
            cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    if (editing) {
        edit.endEditBlock();
    }
    edit.beginEditBlock();
    // A change in the number of blocks makes the view measure the document's end again and
    // set and repaint its scroll bar: where a branch makes the sheet shorter, empty blocks at
    // the end keep the number, and where it makes it longer, they are taken first.
    const int kept = static_cast<int>(rows.size()) - static_cast<int>(rows_.size());
    if (kept < 0) {
        edit.setPosition(document.characterCount() - 1);
        for (int i = 0; i < -kept; ++i) {
            edit.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        spare_ -= kept;
    } else if (kept > 0 && spare_ > 0) {
        const int taken = std::min(kept, spare_);
        const QTextBlock lastRow = document.findBlockByNumber(document.blockCount() - 1 - taken);
        edit.setPosition(lastRow.position() + lastRow.length() - 1);
        edit.setPosition(document.characterCount() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        spare_ -= taken;
    }
    edit.endEditBlock();
    rows_ = std::move(rows);
    if (!shown) {
        return;
    }
    held.unblock();
    // What the layout says of its size while it is held back, the scroll bar follows: a change
    // in the number of blocks, or of lines where a single block changed, which the layout then
    // lays out at once. Other blocks are laid out, and say so, when the view needs them.
    const bool oneBlock = runs.size() == 1 && runs.front().oldEnd - runs.front().oldStart == 1 &&
                          runs.front().newEnd - runs.front().newStart == 1 && kept == 0;
    if (document.blockCount() != blocksBefore ||
        (oneBlock && document.lineCount() != linesBefore)) {
        emit layout.documentSizeChanged(layout.documentSize());
    }
    repaintAfterEdit(before, sourcesOf(runs, rows_.size()));
}

std::vector<SheetTextView::Place> SheetTextView::placesInView() const {
    // As the view paints: from the first block in view, each block below the one before.
    std::vector<Place> places;
    const qreal bottom = viewport()->height();
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= bottom;
         block = block.next()) {
        const QRectF box = blockBoundingRect(block).translated(offset);
        places.push_back({block.blockNumber(), box.top(), box.height()});
        offset.ry() += box.height();
    }
    return places;
}

void SheetTextView::repaintAfterEdit(const std::vector<Place>& before,
                                     const std::vector<int>& sources) {
    const std::vector<Place> after = placesInView();
    if (before.empty() || after.empty()) {
        viewport()->update();
        return;
    }
    // A stretch of rows that stay, one below the other, moved together: its span before, in the
    // viewport, and how far it moves.
    struct Move {
        int top, bottom, dy;
    };
    std::vector<Move> moves;
    QRegion kept;
    const int width = viewport()->width();
    const auto whole = [](qreal y) { return y == std::round(y); };
    for (const Place& place : after) {
        const int source =
            place.block < static_cast<int>(sources.size()) ? sources[place.block] : -1;
        const int index = source - before.front().block;
        if (source < 0 || index < 0 || index >= static_cast<int>(before.size())) {
            continue;
        }
        const Place& was = before[static_cast<std::size_t>(index)];
        // Pixels move by whole pixels only, so that a row moved looks as it would painted there.
        if (was.height != place.height || !whole(was.top) || !whole(place.top) ||
            !whole(place.height)) {
            continue;
        }
        const int top = static_cast<int>(was.top);
        const int height = static_cast<int>(was.height);
        const int dy = static_cast<int>(place.top) - top;
        if (!moves.empty() && moves.back().dy == dy && moves.back().bottom == top) {
            moves.back().bottom = top + height;
        } else {
            moves.push_back({top, top + height, dy});
        }
        kept += QRect(0, top + dy, width, height);
    }
    // A stretch that moves up takes the place of rows above it that have gone already, and one
    // that moves down that of rows below it: those going up from the top, those going down from
    // the bottom, so that none covers rows still to move.
    const auto move = [&](const Move& stretch) {
        const QRect from(0, stretch.top, width, stretch.bottom - stretch.top);
        viewport()->scroll(0, stretch.dy, from.united(from.translated(0, stretch.dy)));
    };
    for (const Move& stretch : moves) {
        if (stretch.dy < 0) {
            move(stretch);
        }
    }
    for (auto stretch = moves.rbegin(); stretch != moves.rend(); ++stretch) {
        if (stretch->dy > 0) {
            move(*stretch);
        }
    }
    viewport()->update(QRegion(viewport()->rect()) - kept);
}

void SheetTextView::paintEvent(QPaintEvent* event) {
    // The view paints every block that meets the bounding rectangle of the area to paint, where
    // a keystroke leaves a few stretches apart: each is painted on its own.
    const QRegion area = event->region();
    if (area.rectCount() <= 1) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    for (const QRect& part : area) {
        QPaintEvent piece(part);
        QPlainTextEdit::paintEvent(&piece);
    }
}

WorkingWindow::WorkingWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), diagram_(new DiagramView(this)),
      text_(new SheetTextView(this)), status_(new QLabel(this)), demand_(new QLineEdit(this)) {
    installAccessibleRoles();
    setProperty(kFrameProperty, true);
    // Named by its title, as a screen reader names a frame.
    setWindowTitle(tr("Working - Double Reinforced Section"));
    status_->setAccessibleName(tr("Status"));
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* copy = new QPushButton(tr("&Copy"), this);
    auto* save = new QPushButton(tr("&Save as PDF..."), this);
    auto* print = new QPushButton(tr("&Print..."), this);
    auto* close = new QPushButton(tr("Close"), this);
    copy->setObjectName(QStringLiteral("copySheet"));
    save->setObjectName(QStringLiteral("savePdf"));
    print->setObjectName(QStringLiteral("print"));
    copy->setToolTip(tr("Copies the whole sheet as plain text (Ctrl+C copies a selection)"));
    connect(copy, &QPushButton::clicked, this, &WorkingWindow::copySheet);
    connect(save, &QPushButton::clicked, this, &WorkingWindow::askForPdf);
    connect(print, &QPushButton::clicked, this, &WorkingWindow::askToPrint);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(addShortcut(*this, tr("Copy"), QKeySequence::Copy), &QAction::triggered, this,
            &WorkingWindow::copySelectionOrSheet);
    connect(addShortcut(*this, tr("Save as PDF"), QKeySequence::Save), &QAction::triggered, this,
            &WorkingWindow::askForPdf);
    connect(addShortcut(*this, tr("Print"), QKeySequence::Print), &QAction::triggered, this,
            &WorkingWindow::askToPrint);
    connect(addShortcut(*this, tr("Close"), QKeySequence(Qt::Key_Escape)), &QAction::triggered,
            this, &QWidget::close);

    // The demand: the sheet's verdict, kept in the user's settings for the section's directory,
    // never in default.txt.
    auto* demandLabel = new QLabel(tr("&Mu (kN-m):"), this);
    demand_->setObjectName(QStringLiteral("demand"));
    demand_->setAccessibleName(tr("Factored moment Mu, kN-m"));
    demand_->setToolTip(demandHint());
    demand_->setMaximumWidth(90);
    demandLabel->setBuddy(demand_);
    demand_->setText(userSettings().value(demandKey()).toString());
    connect(demand_, &QLineEdit::textChanged, this, [this](const QString& text) {
        QSettings settings = userSettings();
        if (text.trimmed().isEmpty()) {
            settings.remove(demandKey());
        } else {
            settings.setValue(demandKey(), text);
        }
        // A demand typed the regional way ("38,5") is not read: the box says so at once, for
        // the sheet would otherwise only say that no demand was given.
        const bool unread = demandUnread();
        demand_->setToolTip(unread ? tr("Not read: Mu is a moment of zero or more with a point "
                                        "as the decimal separator, such as 38.5.")
                                   : demandHint());
        status_->setText(unread ? demandUnreadText() : QString());
        stale_ = true;
        if (isVisible()) {
            refresh();
        }
    });

    auto* titleGrid = new QGridLayout;
    addTitleFields(*titleGrid);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(demandLabel);
    buttons->addWidget(demand_);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(status_, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // The drawing takes a third of the height above the least, the text the rest.
    layout->addWidget(diagram_, 1);
    layout->addWidget(text_, 2);
    layout->addLayout(titleGrid);
    layout->addLayout(buttons);
    // Tab goes as the eye does: the sheet, the title block, the demand, the buttons.
    QWidget* previous = text_;
    for (const auto& [member, box] : title_) {
        setTabOrder(previous, box);
        previous = box;
    }
    for (QWidget* next : std::initializer_list<QWidget*>{demand_, copy, save, print, close}) {
        setTabOrder(previous, next);
        previous = next;
    }
    resize(800, 720);
    text_->setFocus();
}

WorkingWindow::~WorkingWindow() = default;

void WorkingWindow::addTitleFields(QGridLayout& grid) {
    struct Field {
        std::string TitleBlock::*member;
        const char* key;
        QString label;
        QString name; // for a screen reader, which the label's mnemonic would garble
    };
    // Three to a row, so that the window keeps its size on a small screen.
    const std::array<Field, 6> fields{{
        {&TitleBlock::project, "project", tr("Pro&ject:"), tr("Project")},
        {&TitleBlock::member, "member", tr("Mem&ber:"), tr("Member (mark)")},
        {&TitleBlock::revision, "revision", tr("Re&vision:"), tr("Revision")},
        {&TitleBlock::designedBy, "designedBy", tr("&Designed by:"), tr("Designed by")},
        {&TitleBlock::checkedBy, "checkedBy", tr("C&hecked by:"), tr("Checked by")},
        {&TitleBlock::date, "date", tr("Da&te:"), tr("Date of the revision; empty is today")},
    }};
    const QSettings settings = userSettings();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        auto* label = new QLabel(field.label, this);
        auto* box = new QLineEdit(this);
        const QString key = titleKey(field.key);
        box->setObjectName(QStringLiteral("title_") + QLatin1String(field.key));
        box->setAccessibleName(field.name);
        box->setText(settings.value(key).toString());
        label->setBuddy(box);
        const int row = static_cast<int>(i / 3);
        const int column = static_cast<int>(i % 3) * 2;
        grid.addWidget(label, row, column);
        grid.addWidget(box, row, column + 1);
        grid.setColumnStretch(column + 1, 1);
        connect(box, &QLineEdit::textChanged, this, [this, key](const QString& text) {
            QSettings kept = userSettings();
            if (text.trimmed().isEmpty()) {
                kept.remove(key);
            } else {
                kept.setValue(key, text);
            }
            stale_ = true;
            if (isVisible()) {
                refresh();
            }
        });
        title_.emplace_back(field.member, box);
    }
    // The date field shows what an empty one means, whole.
    QLineEdit& date = *title_.back().second;
    date.setPlaceholderText(qText(todaysDate()));
    date.setMinimumWidth(date.fontMetrics().horizontalAdvance(date.placeholderText()) +
                         date.fontMetrics().averageCharWidth() * 2);
}

TitleBlock WorkingWindow::titleBlock() const {
    TitleBlock title;
    for (const auto& [member, box] : title_) {
        title.*member = box->text().trimmed().toStdString();
    }
    return title;
}

void WorkingWindow::follow(const SectionAnalysis& analysis, const QString& notice) {
    if (!sameSection(analysis.section, analysis_.section) || notice != notice_) {
        clearStatus();
    }
    analysis_ = analysis;
    notice_ = notice;
    stale_ = true;
    if (isVisible()) {
        refresh();
    }
}

void WorkingWindow::showEvent(QShowEvent* event) {
    // Opened again: what the status said belonged to the last time. A window brought back by
    // the desktop (from a minimised state) is the same opening.
    if (!event->spontaneous()) {
        clearStatus();
    }
    if (stale_) {
        refresh();
    }
    QWidget::showEvent(event);
}

void WorkingWindow::clearStatus() {
    status_->setText(demandUnread() ? demandUnreadText() : QString());
}

QString WorkingWindow::demandHint() {
    return tr("The factored moment Mu: the sheet then gives Mu / φMn and the verdict. Kept for "
              "this section's folder, not in default.txt.");
}

QString WorkingWindow::demandKey() {
    return QStringLiteral("demand/") + QDir::currentPath();
}

std::optional<double> WorkingWindow::demand() const {
    const auto value = fieldValue(withoutBlanks(demand_->text().toStdString()));
    const auto* Mu = std::get_if<double>(&value);
    if (Mu == nullptr || !(*Mu >= 0)) {
        return std::nullopt;
    }
    return *Mu;
}

QString WorkingWindow::demandUnreadText() {
    return tr("Mu not read: use a point, such as 38.5");
}

bool WorkingWindow::demandUnread() const {
    return !demand_->text().trimmed().isEmpty() && !demand();
}

void WorkingWindow::refresh() {
    stale_ = false;
    SheetInput input = sheetInputOf(analysis_, notice_.toStdString());
    input.demand = demand();
    input.title = titleBlock();
    sheet_ = currentSheet(input);
    text_->showSheet(sheet_);
    diagram_->show(sheet_);
}

void WorkingWindow::showBeside(const QWidget& mainWindow, const QList<QRect>& keepInView) {
    if (!isVisible()) {
        const QScreen* screen = mainWindow.screen();
        const QRect main = mainWindow.frameGeometry();
        // This window is framed as the main window is; before its first showing its own frame
        // is not known.
        const QRect inside = mainWindow.geometry();
        const QSize frame(main.width() - inside.width(), main.height() - inside.height());
        if (QLayout* own = layout()) {
            own->activate();
        }
        const QSize least = minimumSizeHint().expandedTo(minimumSize());
        const BesideRequest request{QSize(800, 720).expandedTo(least) + frame, least + frame, main,
                                    keepInView,
                                    screen != nullptr ? screen->availableGeometry() : QRect()};
        const QRect place =
            request.available.isEmpty()
                ? QRect(QPoint(main.x() + main.width() + kGapBeside, main.y()), request.wanted)
                : placedBeside(request);
        resize(place.size() - frame);
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

QString WorkingWindow::sheetPlainText() const {
    return qText(sheetText(sheet_));
}

void WorkingWindow::copySheet() {
    QGuiApplication::clipboard()->setText(sheetPlainText());
    status_->setText(tr("Sheet copied"));
}

void WorkingWindow::copySelectionOrSheet() {
    const QTextCursor selection = text_->textCursor();
    if (!selection.hasSelection()) {
        copySheet();
        return;
    }
    // The view's own copy would carry the formatting; the clipboard gets the plain text.
    QGuiApplication::clipboard()->setText(selection.selection().toPlainText());
    status_->setText(tr("Selection copied"));
}

std::optional<QString> WorkingWindow::savePdf(const QString& path) {
    if (stale_) {
        refresh();
    }
    if (auto reason = writeSheetPdf(path, sheet_, pageSizeFor(QLocale::system()))) {
        const StorageError error{StorageError::Kind::NotWritten,
                                 QFileInfo(path).absoluteFilePath().toStdString(),
                                 std::move(*reason)};
        return qText(error.message());
    }
    status_->setText(tr("Saved %1").arg(QFileInfo(path).fileName()));
    return std::nullopt;
}

bool WorkingWindow::roomForADialog() {
    if (DescriptorReserve::enoughForANewWindow()) {
        return true;
    }
    status_->setText(shortOfDescriptorsText());
    return false;
}

void WorkingWindow::askForPdf() {
    if (!roomForADialog()) {
        return;
    }
    auto* dialog = new QFileDialog(this, tr("Save as PDF"), QStringLiteral("sheet.pdf"),
                                   tr("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (const auto problem = savePdf(path)) {
            auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), *problem,
                                        QMessageBox::Ok, this);
            box->setInformativeText(tr("No PDF was written; an earlier file of that name is "
                                       "left as it was."));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    });
    dialog->open();
}

void WorkingWindow::askToPrint() {
    if (!roomForADialog()) {
        return;
    }
    if (stale_) {
        refresh();
    }
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageSize(pageSizeFor(QLocale::system()));
    // Printed to a file, the dialog offers sheet.pdf, in the section's folder where it can.
    printer_->setDocName(QStringLiteral("sheet"));
    auto* dialog = new QPrintDialog(printer_.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, &WorkingWindow::printAccepted);
    dialog->open();
}

void WorkingWindow::printAccepted() {
    // With no printer installed the dialog offers only "Print to File"; the status then says
    // where the file went.
    const QString file = printer_->outputFileName();
    const QString path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (!file.isEmpty() && isParameterFile(file)) {
        status_->setText(
            tr("Not printed: %1 is the parameter file, which a sheet never replaces").arg(path));
        return;
    }
    if (!paintSheet(*printer_, sheet_)) {
        status_->setText(file.isEmpty()
                             ? tr("The sheet could not be printed: the printer did not take it")
                             : tr("The sheet could not be printed to %1").arg(path));
        return;
    }
    status_->setText(file.isEmpty() ? tr("Sent to the printer") : tr("Printed to %1").arg(path));
}

QString resultLine(const QString& moment, const QString& condition) {
    return QStringLiteral("Mn = %1 kN-m, %2").arg(moment, condition);
}
