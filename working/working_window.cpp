#include "working_window.h"

#include "check_summary.h"
#include "descriptor_reserve.h"
#include "field_value.h"
#include "parameter_file.h"
#include "screen_placement.h"
#include "sheet_page.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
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
#include <QScrollArea>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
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
    : QObject(&window), window_(window), moment_(moment), condition_(condition),
      tell_(std::move(tell)) {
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
    working_->showBeside(window_);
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
    setMinimumSize(520, 260);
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

SheetTextView::SheetTextView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Calculation sheet"));
    QPalette paper = palette();
    paper.setColor(QPalette::Window, paper.color(QPalette::Base));
    setPalette(paper);
    setAutoFillBackground(true);
    // Shrinking at every keystroke that takes the analysis down a shorter branch and back would
    // make the scroll bars jump while the engineer types; the sheet fits once typing pauses.
    settling_.setSingleShot(true);
    settling_.setInterval(300);
    connect(&settling_, &QTimer::timeout, this, &SheetTextView::settle);
}

void SheetTextView::prepare(Line& line) {
    line.layout.prepare(QTransform(), font());
    line.prepared = true;
}

QSize SheetTextView::fittingSize(int widest) const {
    // In steps, so that a number one digit longer does not lay the scroll area out again.
    const int step = 128;
    return {((widest + 2 * kMargin) / step + 1) * step,
            static_cast<int>(lines_.size()) * QFontMetrics(font()).lineSpacing() + 2 * kMargin};
}

void SheetTextView::show(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    setAccessibleDescription(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int height = QFontMetrics(font()).lineSpacing();
    const QRect inView = visibleRegion().boundingRect();
    if (lines.size() < static_cast<qsizetype>(lines_.size())) {
        // Until the size is fitted, the rows of a longer sheet must not stay below the end.
        update(0, static_cast<int>(lines.size()) * height + kMargin, width(), this->height());
    }
    lines_.resize(lines.size());
    int widest = 0;
    bool allPrepared = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& line = lines_[i];
        const QRect row(0, static_cast<int>(i) * height + kMargin, width(), height);
        if (line.layout.text() != lines[i]) {
            line.layout = QStaticText(lines[i]);
            line.layout.setTextFormat(Qt::PlainText);
            line.prepared = false;
            update(row);
        }
        if (!line.prepared && row.intersects(inView)) {
            prepare(line);
        }
        allPrepared = allPrepared && line.prepared;
        if (line.prepared) {
            widest = std::max(widest, static_cast<int>(line.layout.size().width()));
        }
    }
    // Grown at once, so that every line can be scrolled to; lines out of view are measured and
    // the size fitted exactly when typing pauses.
    const QSize wanted = fittingSize(widest);
    const QSize grown = minimumSize().expandedTo(wanted);
    if (grown != minimumSize()) {
        setMinimumSize(grown);
        update();
    }
    if (!allPrepared || wanted != grown) {
        settling_.start();
    }
}

void SheetTextView::settle() {
    int widest = 0;
    for (Line& line : lines_) {
        if (!line.prepared) {
            prepare(line);
        }
        widest = std::max(widest, static_cast<int>(line.layout.size().width()));
    }
    const QSize wanted = fittingSize(widest);
    if (wanted != minimumSize()) {
        setMinimumSize(wanted);
        update();
    }
}

void SheetTextView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const int height = QFontMetrics(font()).lineSpacing();
    const int first = std::max(0, (event->rect().top() - kMargin) / height);
    const int last =
        std::min(static_cast<int>(lines_.size()) - 1, (event->rect().bottom() - kMargin) / height);
    bool wider = false;
    for (int i = first; i <= last; ++i) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        if (!line.prepared) {
            // Scrolled into view before typing paused: its end must be reachable at once.
            prepare(line);
            wider = wider || line.layout.size().width() + 2 * kMargin > minimumWidth();
        }
        painter.drawStaticText(kMargin, kMargin + i * height, line.layout);
    }
    if (wider) {
        QTimer::singleShot(0, this, &SheetTextView::settle);
    }
}

WorkingWindow::WorkingWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), diagram_(new DiagramView(this)), text_(new SheetTextView),
      status_(new QLabel(this)), demand_(new QLineEdit(this)) {
    setWindowTitle(tr("Working - Double Reinforced Section"));
    setAccessibleName(tr("Working"));
    auto* scroller = new QScrollArea(this);
    scroller->setWidget(text_);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::StrongFocus);
    scroller->setAccessibleName(tr("Calculation sheet, scrolled with the arrow keys"));
    status_->setAccessibleName(tr("Status"));
    status_->setObjectName(QStringLiteral("status"));

    auto* copy = new QPushButton(tr("&Copy"), this);
    auto* save = new QPushButton(tr("&Save as PDF..."), this);
    auto* print = new QPushButton(tr("&Print..."), this);
    auto* close = new QPushButton(tr("Close"), this);
    copy->setObjectName(QStringLiteral("copySheet"));
    save->setObjectName(QStringLiteral("savePdf"));
    print->setObjectName(QStringLiteral("print"));
    copy->setToolTip(tr("Copies the whole sheet as plain text (Ctrl+C)"));
    connect(copy, &QPushButton::clicked, this, &WorkingWindow::copySheet);
    connect(save, &QPushButton::clicked, this, &WorkingWindow::askForPdf);
    connect(print, &QPushButton::clicked, this, &WorkingWindow::askToPrint);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(addShortcut(*this, tr("Copy"), QKeySequence::Copy), &QAction::triggered, this,
            &WorkingWindow::copySheet);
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
        const bool unread = !text.trimmed().isEmpty() && !demand();
        demand_->setToolTip(unread ? tr("Not read: Mu is a moment of zero or more with a point "
                                        "as the decimal separator, such as 38.5.")
                                   : demandHint());
        status_->setText(unread ? tr("Mu not read: use a point, such as 38.5") : QString());
        stale_ = true;
        if (isVisible()) {
            refresh();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(demandLabel);
    buttons->addWidget(demand_);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(status_, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(diagram_);
    layout->addWidget(scroller, 1);
    layout->addLayout(buttons);
    resize(800, 720);
    scroller->setFocus();
}

WorkingWindow::~WorkingWindow() = default;

void WorkingWindow::follow(const SectionAnalysis& analysis, const QString& notice) {
    analysis_ = analysis;
    notice_ = notice;
    stale_ = true;
    if (isVisible()) {
        refresh();
    }
}

void WorkingWindow::showEvent(QShowEvent* event) {
    if (stale_) {
        refresh();
    }
    QWidget::showEvent(event);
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

void WorkingWindow::refresh() {
    stale_ = false;
    SheetInput input = sheetInputOf(analysis_, notice_.toStdString());
    input.demand = demand();
    sheet_ = currentSheet(input);
    text_->show(sheetPlainText());
    diagram_->show(sheet_);
}

void WorkingWindow::showBeside(const QWidget& mainWindow) {
    const QScreen* screen = mainWindow.screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect main = mainWindow.frameGeometry();
    const QSize size = frameGeometry().size().expandedTo(this->size());
    const int gap = 8;
    QRect place(QPoint(main.right() + gap, main.top()), size);
    if (!room.isEmpty() && !room.contains(place)) {
        const QRect left(QPoint(main.left() - gap - size.width(), main.top()), size);
        place = room.contains(left) ? left : place;
        place.moveTopLeft(placedOnScreen(place, room)); // on screen in any case
    }
    move(place.topLeft());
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
    auto* dialog = new QPrintDialog(printer_.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        status_->setText(paintSheet(*printer_, sheet_)
                             ? tr("Sent to the printer")
                             : tr("The sheet could not be printed: the printer did not take it"));
    });
    dialog->open();
}

QString resultLine(const QString& moment, const QString& condition) {
    return QStringLiteral("Mn = %1 kN-m, %2").arg(moment, condition);
}
