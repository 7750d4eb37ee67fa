#pragma once

#include "section.h"
#include "sheet_content.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QPlainTextEdit;
class QPrinter;
class QLabel;
class formPersegi;

// The drawing of the section's forces, redrawn to any size as vectors.
class DiagramView : public QWidget {
public:
    explicit DiagramView(QWidget* parent = nullptr);
    void show(const Sheet& sheet);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DiagramGeometry> geometry_;
    std::string separator_;
};

// The calculation sheet of the main window's section, in a window of its own that follows
// every recalculation while it is open. It reads the section only; it never writes default.txt.
class WorkingWindow : public QWidget {
    Q_OBJECT

public:
    explicit WorkingWindow(QWidget* mainWindow);
    ~WorkingWindow() override;

    // The section and the main window's notice, if any, after a recalculation; redrawn at once
    // when open, else when next shown.
    void follow(const SectionParameters& section, const QString& notice);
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

    SectionParameters section_{};
    QString notice_;
    bool stale_ = true;
    Sheet sheet_;
    DiagramView* diagram_;
    QPlainTextEdit* text_;
    QLabel* status_;
    std::unique_ptr<QPrinter> printer_;
};

// Gives the main window its way to the working: the context menu entries "Show working" and
// "Copy result", their shortcuts, the result's tooltip, and a working window that follows every
// recalculation. Call it before the window's first recalculation.
void attachWorking(formPersegi& window);

// The line "Copy result" puts on the clipboard: the moment and condition as the window shows them.
[[nodiscard]] QString resultLine(const QString& moment, const QString& condition);
