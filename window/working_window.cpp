/*
 * Ties the main window to a second window that shows the working of its section as a diagram and
 * as text, and that can copy, save or print it. WorkingHooks keeps the section and notice of the
 * last recalculation and hands them to WorkingWindow::follow(), which marks the sheet stale.
 * refresh() then rebuilds the one Sheet from which the text, the diagram, the PDF and the print
 * are made. It runs at once while the window is visible, otherwise when the window is next shown
 * or before a save or a print.
 */
#include "working_window.h"

#include "formPersegi.h"
#include "sheet_page.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// Joins the lines of the first section with a diagram into one string, separated by spaces;
// without such a section the string is empty.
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

// The action must be added to the owner as well as parented to it: a shortcut works only through a
// widget that holds its action. The window context lets it fire wherever the focus is in that
// window. On the main window, the added actions also become its context menu.
QAction* addShortcut(QWidget& owner, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, &owner);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    owner.addAction(action);
    return action;
}

// Keeps Ctrl+C for the whole sheet while the text view has no selection of its own to copy.
class CopyAllWithoutSelection : public QObject {
public:
    // The view owns the filter and is itself a child of the window, so both references last as
    // long as the filter needs them.
    CopyAllWithoutSelection(QPlainTextEdit& view, WorkingWindow& window)
        : QObject(&view), view_(view), window_(window) {}

protected:
    // Returning true keeps the key from the view once the whole sheet is copied. With text
    // selected, the event goes on and the view copies just the selection.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            !view_.textCursor().hasSelection()) {
            window_.copySheet();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit& view_;
    WorkingWindow& window_;
};

// What the main window needs for the working: the last section it recalculated, and the
// working window once opened.
class WorkingHooks : public QObject {
public:
    explicit WorkingHooks(formPersegi& window) : QObject(&window), window_(window) {
        showWorking_ = addShortcut(window, formPersegi::tr("Show working"),
                                   QKeySequence(Qt::CTRL | Qt::Key_R));
        copyResult_ = addShortcut(window, formPersegi::tr("Copy result"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        connect(showWorking_, &QAction::triggered, this, [this] { showWorking(); });
        connect(copyResult_, &QAction::triggered, this, [this] { copyResult(); });
        // Section and notice are stored even while there is no working window, so that one opened
        // later starts from the last recalculation.
        connect(&window, &formPersegi::recalculated, this,
                [this](const SectionParameters& section, const QString& notice) {
                    section_ = section;
                    notice_ = notice;
                    if (working_) {
                        working_->follow(section, notice);
                    }
                });

        // The drawing, the labels and the frames pass the request on to the window itself.
        window.setContextMenuPolicy(Qt::ActionsContextMenu);
        // A line edit shows an edit menu of its own, which would hide the window's two actions, so
        // boxMenu() builds one menu with both. The search runs once: a box added to the window
        // afterwards is not covered.
        for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(box, &QLineEdit::customContextMenuRequested, this,
                    [this, box](const QPoint& at) { boxMenu(*box, at); });
        }
        if (auto* moment = window.findChild<QLabel*>(QStringLiteral("Label8"))) {
            moment->setToolTip(
                formPersegi::tr("Right click or Ctrl+R: Show working, how Mn came about"));
        }
    }

private:
    void showWorking() {
        // Closing the window only hides it, so it is made once and then reused; the QPointer
        // becomes null if it is deleted. A new window must get the stored section before it is
        // shown, or its first refresh would draw a default one.
        if (!working_) {
            working_ = new WorkingWindow(&window_);
            working_->follow(section_, notice_);
        }
        working_->showBeside(window_);
    }

    void copyResult() {
        // Both labels are read as displayed, so the copied figures match the screen. If either is
        // missing, the clipboard keeps what it had.
        const auto* moment = window_.findChild<QLabel*>(QStringLiteral("Label8"));
        const auto* condition = window_.findChild<QLabel*>(QStringLiteral("Label9"));
        if (moment != nullptr && condition != nullptr) {
            QGuiApplication::clipboard()->setText(resultLine(moment->text(), condition->text()));
        }
    }

    // A box keeps its own edit menu, with the two entries added.
    void boxMenu(QLineEdit& box, const QPoint& at) {
        // The caller owns this menu, and popup() returns at once, so the menu has to delete itself
        // when it closes.
        QMenu* menu = box.createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(showWorking_);
        menu->addAction(copyResult_);
        menu->popup(box.mapToGlobal(at));
    }

    formPersegi& window_;
    QAction* showWorking_;
    QAction* copyResult_;
    SectionParameters section_{};
    QString notice_;
    QPointer<WorkingWindow> working_;
};

} // namespace

DiagramView::DiagramView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(520, 260);
    setAccessibleName(tr("Diagram of the section's forces"));
    // paintEvent() draws with a black pen, so the background is fixed to white and stays readable
    // under a dark theme. Without the automatic fill, the child widget would not paint that
    // background.
    QPalette paper = palette();
    paper.setColor(QPalette::Window, Qt::white);
    setPalette(paper);
    setAutoFillBackground(true);
}

// Hides QWidget::show() by name, so on a DiagramView this call needs a sheet. The reset comes
// first so that a sheet without a diagram does not leave the previous drawing in place.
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
    // With no geometry to draw, the description set by show() is painted as wrapped text instead.
    if (!geometry_) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, accessibleDescription());
        return;
    }
    // The layout is worked out anew at each paint from the current size less 8 pixels a side: at
    // the minimum of 520 by 260 the drawing gets 504 by 244.
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    drawDiagram(painter, *geometry_, diagramLayout(*geometry_, area, separator_));
}

WorkingWindow::WorkingWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), diagram_(new DiagramView(this)),
      text_(new QPlainTextEdit(this)), status_(new QLabel(this)) {
    setWindowTitle(tr("Working - Double Reinforced Section"));
    setAccessibleName(tr("Working"));
    text_->setReadOnly(true);
    // This has to follow setReadOnly(), which sets the interaction flags itself; with the keyboard
    // flag the text can also be selected without a mouse.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setAccessibleName(tr("Calculation sheet"));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->installEventFilter(new CopyAllWithoutSelection(*text_, *this));
    status_->setAccessibleName(tr("Status"));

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

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(status_, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(diagram_);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    resize(640, 720);
    text_->setFocus();
}

WorkingWindow::~WorkingWindow() = default;

void WorkingWindow::follow(const SectionParameters& section, const QString& notice) {
    section_ = section;
    notice_ = notice;
    stale_ = true;
    if (isVisible()) {
        refresh();
    }
}

void WorkingWindow::showEvent(QShowEvent* event) {
    // Refreshing before the window appears means that it does not first show the text of an
    // earlier section.
    if (stale_) {
        refresh();
    }
    QWidget::showEvent(event);
}

void WorkingWindow::refresh() {
    stale_ = false;
    // The sheet is replaced first, because both the text and the diagram below are made from it.
    sheet_ = currentSheet(sheetInputOf(section_, notice_.toStdString()));
    // Every keystroke replaces the text; the reader keeps the place where they were reading.
    const int scrolled = text_->verticalScrollBar()->value();
    text_->setPlainText(sheetPlainText());
    // setValue() limits itself to the new range, so a text that has become shorter is shown at its
    // end.
    text_->verticalScrollBar()->setValue(scrolled);
    diagram_->show(sheet_);
}

void WorkingWindow::showBeside(const QWidget& mainWindow) {
    const QScreen* screen = mainWindow.screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect main = mainWindow.frameGeometry();
    const QSize size = frameGeometry().size().expandedTo(this->size());
    const int gap = 8;
    QRect place(QPoint(main.right() + gap, main.top()), size);
    // The right side is tried first, then the left; if neither fits, the window is pushed back on
    // screen and may cover the main window. With the main window at x 100 to 599 on a screen 1024
    // wide, a window 640 wide would start at 607 on the right or -548 on the left, so it is moved
    // to 384. Without a known screen it stays on the right.
    if (!room.isEmpty() && !room.contains(place)) {
        const QRect left(QPoint(main.left() - gap - size.width(), main.top()), size);
        place = room.contains(left) ? left : place;
        // On screen in any case, the top-left corner first.
        place.moveRight(std::min(place.right(), room.right()));
        place.moveBottom(std::min(place.bottom(), room.bottom()));
        // Left and top are set last so that they win when the window is larger than the screen:
        // 1100 wide on 1024, aligning the right edge puts the left at -76, and this brings it back
        // to 0.
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveTop(std::max(place.top(), room.top()));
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

// The window need not have been shown before, so a stale sheet is rebuilt here first.
std::optional<QString> WorkingWindow::savePdf(const QString& path) {
    if (stale_) {
        refresh();
    }
    // A returned value means failure and carries the reason. The message names the absolute path,
    // so that a relative one still tells the user which place was meant; the status line changes
    // only on success.
    if (auto reason = writeSheetPdf(path, sheet_, pageSizeFor(QLocale::system()))) {
        const StorageError error{StorageError::Kind::NotWritten,
                                 QFileInfo(path).absoluteFilePath().toStdString(),
                                 std::move(*reason)};
        return qText(error.message());
    }
    status_->setText(tr("Saved %1").arg(QFileInfo(path).fileName()));
    return std::nullopt;
}

void WorkingWindow::askForPdf() {
    auto* dialog = new QFileDialog(this, tr("Save as PDF"), QStringLiteral("sheet.pdf"),
                                   tr("PDF files (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "beam" becomes "beam.pdf".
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
    // open() returns at once, so the dialog deletes itself on closing and the sheet is written
    // later, from the signal.
    dialog->open();
}

void WorkingWindow::askToPrint() {
    if (stale_) {
        refresh();
    }
    // The printer is a member because it must outlive this call: the dialog sets it up and the
    // handler paints on it after askToPrint() has returned.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageSize(pageSizeFor(QLocale::system()));
    auto* dialog = new QPrintDialog(printer_.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // QPrintDialog adds an accepted signal that takes the printer, so the plain one is named
    // through QDialog.
    connect(dialog, &QDialog::accepted, this, [this] {
        paintSheet(*printer_, sheet_);
        status_->setText(tr("Sent to the printer"));
    });
    dialog->open();
}

void attachWorking(formPersegi& window) {
    // The constructor makes the main window the parent, which deletes the hooks with itself.
    new WorkingHooks(window);
}

QString resultLine(const QString& moment, const QString& condition) {
    // Both values are put in by a single arg() call, so a percent sign in the first is not taken
    // for a placeholder: "245.3" and "ok" give "Mn = 245.3 kN-m, ok".
    return QStringLiteral("Mn = %1 kN-m, %2").arg(moment, condition);
}
