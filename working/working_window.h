#pragma once

#include "section_analysis.h"
#include "sheet_content.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CheckSummaryOnDemand;
class QLabel;
class QAction;
class QGridLayout;
class QLineEdit;
class QPrinter;
class QTextBlock;

// The drawing of the section's forces, redrawn to any size as vectors.
class DiagramView : public QWidget {
    Q_OBJECT

public:
    explicit DiagramView(QWidget* parent = nullptr);
    void show(const Sheet& sheet);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DiagramGeometry> geometry_;
    std::string separator_;
};

// The sheet's text, wrapped to the view's width, with the headings and emphasis of the PDF; read
// only, selectable with the mouse and the keyboard, and read by screen readers as text. A
// keystroke changes a few numbers: only the blocks of the lines that differ are replaced, and of
// those the view lays out only the ones that are or come into view.
class SheetTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SheetTextView(QWidget* parent = nullptr);
    void showSheet(const Sheet& sheet);
    // What the view shows: the sheet's plain text, one line of the sheet a line.
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class RowKind : std::uint8_t { Header, Blank, FirstTitle, Title, Line };
    struct Row {
        RowKind kind;
        LineRole role;
        QString text;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rowsOf(const Sheet& sheet);
    static QTextCharFormat formatOf(const Row& row);
    // Gives the cursor's block the row's look and replaces its text with the row's.
    void write(QTextCursor& cursor, const Row& row) const;
    // Makes the block, which shows the row shown, show the row instead.
    void rewrite(const QTextBlock& block, const Row& shown, const Row& row) const;
    void rebuild(const std::vector<Row>& rows);
    // A block in view: its number, and its top and height in the viewport.
    struct Place {
        int block;
        qreal top, height;
    };
    std::vector<Place> placesInView() const;
    // After an edit made with the layout's repaints held back: moves the pixels of the rows that
    // stay to where they now stand and repaints the rest of the view. `sources` gives, for each
    // row now shown, the row shown before that it repeats, or -1.
    void repaintAfterEdit(const std::vector<Place>& before, const std::vector<int>& sources);

    std::vector<Row> rows_;
    int spare_ = 0; // empty blocks after the rows
};

// The calculation sheet of the main window's section, in a window of its own that follows
// every recalculation while it is open. It reads the section only; it never writes default.txt.
class WorkingWindow : public QWidget {
    Q_OBJECT

public:
    explicit WorkingWindow(QWidget* mainWindow);
    ~WorkingWindow() override;

    // The main window's recalculation and its notice, if any; redrawn at once when open, else
    // when next shown.
    void follow(const SectionAnalysis& analysis, const QString& notice);
    // Opens the window beside the main window, leaving the parts given (the boxes and the
    // result, in global coordinates) in view where the screen has room, and fitted to the
    // screen in any case; raises it where it is open.
    void showBeside(const QWidget& mainWindow, const QList<QRect>& keepInView);

    QString sheetPlainText() const;
    // The title block of the sheet shown, as copied, saved and printed.
    const TitleBlock& shownTitle() const { return sheet_.title; }
    // Copies the whole sheet.
    void copySheet();
    // Copies the text selected in the sheet, or the whole sheet where none is.
    void copySelectionOrSheet();
    // Writes the PDF; on failure, the message the user is shown.
    std::optional<QString> savePdf(const QString& path);
    void askForPdf();
    void askToPrint();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // Takes back what the status said of the last action, as the section or the window's
    // opening leaves it behind; what it says of the Mu box stays while it holds.
    void clearStatus();
    void addTitleFields(QGridLayout& grid);
    // The title block as the fields hold it; the sheet takes today's date where it is empty.
    [[nodiscard]] TitleBlock titleBlock() const;
    void printAccepted();
    // The demand typed in the Mu box, where it is a moment of zero or more.
    [[nodiscard]] std::optional<double> demand() const;
    // Where the settings keep the demand: one for each section directory.
    static QString demandKey();
    static QString demandHint();
    [[nodiscard]] bool demandUnread() const;
    static QString demandUnreadText();
    // Whether a dialog can be opened; where not, the status says why.
    bool roomForADialog();

    SectionAnalysis analysis_;
    QString notice_;
    bool stale_ = true;
    Sheet sheet_;
    DiagramView* diagram_;
    SheetTextView* text_;
    QLabel* status_;
    QLineEdit* demand_;
    // The title block's fields, each with the member of TitleBlock it fills.
    std::vector<std::pair<std::string TitleBlock::*, QLineEdit*>> title_;
    std::unique_ptr<QPrinter> printer_;
};

// Gives a main window its way to the working: the context menu entries "Show working" and
// "Copy result" on the window, its boxes and its two result labels, their shortcuts, the
// moment's tooltip, and a working window that follows every recalculation. Owned by the window;
// made before its first recalculation, and told of each by follow.
class WorkingHooks : public QObject {
    Q_OBJECT

public:
    // How the main window tells the user something, in place of a window of the hooks' own.
    using Tell = std::function<void(const QString&)>;

    WorkingHooks(QWidget& window, const QList<QLineEdit*>& boxes, QLabel& moment, QLabel& condition,
                 Tell tell);

    void follow(const SectionAnalysis& analysis, const QString& notice);

private:
    static QString momentHint();
    void showWorking();
    void copyResult();
    void boxMenu(QLineEdit& box, const QPoint& at);
    void labelMenu(QLabel& label, const QPoint& at);

    QWidget& window_;
    QLabel& moment_;
    QLabel& condition_;
    QList<QLineEdit*> boxes_;
    Tell tell_;
    QAction* showWorking_;
    QAction* copyResult_;
    CheckSummaryOnDemand* summary_ = nullptr; // owned by the moment label
    SectionAnalysis analysis_;
    QString notice_;
    QPointer<WorkingWindow> working_;
};

// Why a window or dialog was not opened: the process is short of descriptors.
[[nodiscard]] QString shortOfDescriptorsText();

// The line "Copy result" puts on the clipboard: the moment and condition as the window shows them.
[[nodiscard]] QString resultLine(const QString& moment, const QString& condition);
