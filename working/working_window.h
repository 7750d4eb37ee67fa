#pragma once

#include "section_analysis.h"
#include "sheet_content.h"

#include <QList>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CheckSummaryOnDemand;
class QLabel;
class QAction;
class QLineEdit;
class QPrinter;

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

// The sheet's text, one line a line. A keystroke changes a few numbers: only the lines that
// differ are laid out and painted again, which a text document cannot do in the time of a
// keystroke; and of those, only the ones in view at once. Screen readers get the whole text as
// the description.
class SheetTextView : public QWidget {
    Q_OBJECT

public:
    explicit SheetTextView(QWidget* parent = nullptr);
    void show(const QString& text);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QStaticText layout;
        bool prepared = false;
    };
    static constexpr int kMargin = 6;

    void prepare(Line& line);
    QSize fittingSize(int widest) const;
    // Lays out the lines out of view and fits the size to the sheet exactly.
    void settle();

    QString text_;
    std::vector<Line> lines_;
    QTimer settling_;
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
    // Shows the window beside the main window where the screen has room, on screen in any case.
    void showBeside(const QWidget& mainWindow);

    QString sheetPlainText() const;
    void copySheet();
    // Writes the PDF; on failure, the message the user is shown.
    std::optional<QString> savePdf(const QString& path);
    void askForPdf();
    void askToPrint();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // The demand typed in the Mu box, where it is a moment of zero or more.
    [[nodiscard]] std::optional<double> demand() const;
    // Where the settings keep the demand: one for each section directory.
    static QString demandKey();
    static QString demandHint();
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
