#pragma once

#include "conversions.h"

#include <QObject>
#include <QString>

class QAction;
class QLineEdit;

// The mark at a box's trailing end while its text is not read whole: the value read is not what
// the whole text says. The box keeps its place, size and colours; the mark is an icon of its
// own shape, and the box's tooltip and accessible description say what was read and why.
class BoxMark : public QObject {
    Q_OBJECT

public:
    explicit BoxMark(QLineEdit& box);

    // After every change of the box's text. kept: the value the box's field keeps where the
    // text gives none.
    void follow(double kept);
    // The reading of the box's text at the last change.
    [[nodiscard]] const BoxTextReading& reading() const { return reading_; }
    [[nodiscard]] bool marked() const;

private:
    QLineEdit& box_;
    QAction* mark_;
    BoxTextReading reading_;
    // An empty box is marked only once it has held text: not at a first start.
    bool heldText_ = false;
};

// Why a box's text is not read whole, as the mark's tooltip says it; empty where it is. text:
// the box's whole text.
[[nodiscard]] QString boxReadingText(const BoxTextReading& reading, const QString& text,
                                     double kept);
