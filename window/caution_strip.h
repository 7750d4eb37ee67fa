#pragma once

#include "design_strength.h"

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

// The cautions of the result on show, in a strip over the lower part of the drawing that grows
// upward with their number: never a window of its own, never over the boxes or the result. It
// takes no focus; a screen reader finds its text as the name of a label, told as it changes.
class CautionStrip : public QLabel {
    Q_OBJECT

public:
    // area: where in the window the strip may stand; it keeps to its bottom.
    CautionStrip(QWidget* window, const QRect& area);

    // Shows these cautions, one a paragraph, or hides the strip where there are none.
    void tell(const QStringList& cautions);
    // Shows the cautions of a recalculation in the window's words. Typing a digit and taking
    // it back brings the same ones again: their words are made once.
    void follow(const std::vector<Caution>& cautions, const SectionAnalysis& analysis);
    // The part of the area the strip leaves above it; the whole area while hidden.
    [[nodiscard]] QRect roomAbove() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out for a strip of this width.
    void layOut(int stripWidth);
    void paintStrip(QPainter& painter);

    QRect area_;
    QStringList told_; // the cautions the strip holds, shown or not
    QStaticText laidOut_;
    // The strip as last painted, and what it was painted with.
    QPixmap picture_;
    QString pictureKey_;
    qint64 picturePalette_ = 0;
    // The last cautions put into words, with the section and the separator they were made for.
    SectionParameters wordedSection_{};
    QString wordedSeparator_;
    QStringList words_;
};

// A caution in the window's words. The numbers found by the analysis take the regional decimal
// separator, as the moment does; the section's own values stand as the boxes take them.
[[nodiscard]] QString cautionText(const Caution& caution, const SectionAnalysis& analysis,
                                  const QString& separator);

// Every caution of a recalculation, in the window's words, the last followed by the way to the
// working.
[[nodiscard]] QStringList cautionTexts(const std::vector<Caution>& cautions,
                                       const SectionAnalysis& analysis, const QString& separator);
