#pragma once

#include "descriptor_reserve.h"
#include "design_strength.h"
#include "parameter_file.h"
#include "section_analysis.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class formPersegi;
}

struct BoxBinding;
class BoxMark;
class CautionStrip;
class WindowNotice;

// The program's one window: the drawing of the section, the seven boxes that edit the section
// record, and the moment and failure condition recalculated on every change of a box.
class formPersegi : public QWidget {
    Q_OBJECT

public:
    explicit formPersegi(QWidget* parent = nullptr);
    ~formPersegi() override;

signals:
    // After every recalculation: the record with the design's result, its working and the
    // check, each found once, or only the record with the notice shown instead of a result.
    void recalculated(const SectionAnalysis& analysis, const QString& notice);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the window tells in its notice, never in a window of its own: a message box would
    // take the keys from the box being typed into, and a process short of descriptors cannot
    // open one.
    struct Message {
        QString text;
        QString consequence;
        // About default.txt, which a successful save settles: the notice then goes.
        bool settledBySave = true;
    };

    void placeOnScreen();
    void useReadableColours();
    void fillBehindChangingControls();
    void liftLengthLimits();
    void fitFonts();
    void makeResultsSelectable();
    void bindBoxes();
    // The context menus, shortcuts and tooltip that lead to the working.
    void attachWorking();

    void Form_Load();
    void TextChange(const BoxBinding& binding);
    // Recalculates and shows the result, then saves; given a notice of what keeps the record
    // from being computed (a box out of range, an unreadable file), shows that instead. The only
    // place that writes the result labels.
    void Hitung(const QString& notice = {});
    void showOnResultLabels(const QString& moment, const QString& condition);
    // The cautions of the result on show, none without one.
    void showCautions(const SectionAnalysis& analysis);
    // Why b or fc is zero where its box's text is no number; none where the box says 0 or is
    // empty.
    [[nodiscard]] std::optional<QString> unreadZeroNotice() const;
    void noteSave(const std::optional<StorageError>& problem);
    void tellUser(const Message& message);

    std::unique_ptr<Ui::formPersegi> ui;
    SectionParameters record{};
    QSvgRenderer drawing;
    // The drawing as a picture, made once it is painted a second time.
    bool drawingPainted = false;
    QPixmap drawingPicture;
    QColor drawingPictureBack;
    QString caption;
    // Label8's font where the moment fits: the design's, or smaller where the font DPI makes
    // even a short moment too tall for the label.
    QFont momentFont;
    DescriptorReserve reserve;
    WindowNotice* notice = nullptr; // made the first time a message must stay inside the window
    // Over the drawing's lower part, the notice above it; made at the first caution.
    CautionStrip* cautions = nullptr;
    std::vector<Caution> cautionList; // kept, so that a keystroke finds its room made
    std::array<BoxMark*, 7> marks{};  // owned by their boxes
    // Set from a failed save until the next one succeeds: the user is told once per streak.
    bool saveFailing = false;
    bool noticeSettledBySave = false;
    // Restarted by every save; once typing pauses, the saves are made durable.
    QTimer directorySync;
    // The screen scale of the frames' pictures that the boxes and result labels paint over;
    // none until they are made.
    std::optional<qreal> picturesScale;
};
