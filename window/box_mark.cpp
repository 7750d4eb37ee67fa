/*
 * Turns the reading of a box's text into a sentence saying what was read and why, and shows that
 * sentence as an icon at the box's trailing end. On each change follow() reads the text, has
 * boxReadingText() word the result, and hands the words to the box and to the mark's action. An
 * empty sentence means there is nothing to tell, and takes the icon away. The box's own tooltip
 * doubles as the record of what is on show, so text and icon change together.
 */
#include "box_mark.h"

#include "field_value.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + fromStd(excerptOf(text.toStdString())) + QLatin1Char('"');
}

// A triangle with an exclamation mark, amber with a dark edge and a dark mark: it reads on a
// light and on a dark box alike, and by its shape, not its colour alone.
QIcon markIcon() {
    QIcon icon;
    // Drawn on a grid of 16 units at both sizes: at 32 pixels a unit is 2, so the apex at (8, 1)
    // lands on pixel (16, 2).
    for (const int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        QPainterPath triangle;
        triangle.moveTo(8 * unit, 1 * unit);
        triangle.lineTo(15.2 * unit, 14.5 * unit);
        triangle.lineTo(0.8 * unit, 14.5 * unit);
        triangle.closeSubpath();
        painter.setPen(QPen(QColor(0x3a, 0x2a, 0x00), 1.2 * unit));
        painter.setBrush(QColor(0xf5, 0xb7, 0x00));
        painter.drawPath(triangle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1a, 0x12, 0x00));
        painter.drawRoundedRect(QRectF(7 * unit, 5 * unit, 2 * unit, 5.5 * unit), unit, unit);
        painter.drawEllipse(QRectF(7 * unit, 11.5 * unit, 2 * unit, 2 * unit));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

// Built on the first call and shared by every mark: a pixmap needs the application object, so it
// cannot be made during static initialisation.
const QIcon& theMarkIcon() {
    static const QIcon icon = markIcon();
    return icon;
}

} // namespace

QString boxReadingText(const BoxTextReading& reading, const QString& text, double kept) {
    // The common case, at most keystrokes: nothing to tell.
    if (reading.fault == BoxTextFault::None) {
        return {};
    }
    // Stays empty where the reading has no value; the out-of-range case below therefore words its
    // own sentence around kept instead of using readAs.
    const QString value = reading.value ? fromStd(formatNumber(*reading.value)) : QString();
    const QString number = fromStd(reading.number);
    const QString readAs = BoxMark::tr("Read as %1: ").arg(value);
    const QString textAfter =
        readAs + BoxMark::tr("the text after \"%1\" is not part of the number.").arg(number);
    switch (reading.fault) {
    case BoxTextFault::None:
        break;
    case BoxTextFault::Empty:
        return readAs + BoxMark::tr("the box is empty.");
    case BoxTextFault::NoNumber:
        return readAs + BoxMark::tr("%1 is not a number.").arg(quoted(text));
    case BoxTextFault::TextAfter:
        return textAfter;
    case BoxTextFault::DecimalComma:
        return textAfter + BoxMark::tr(" Use a point as the decimal separator.");
    case BoxTextFault::GroupingComma:
        return textAfter + BoxMark::tr(" Type the number without thousands separators.");
    case BoxTextFault::Blanks:
        return readAs + BoxMark::tr("the blanks are left out.");
    case BoxTextFault::Radix:
        // The character after the ampersand tells the base: "&H7D0" has an H there and is called
        // hexadecimal, anything else octal. This case needs a number of at least two characters.
        return readAs + (number.at(1).toUpper() == QLatin1Char('H')
                             ? BoxMark::tr("%1 is a hexadecimal number.")
                             : BoxMark::tr("%1 is an octal number."))
                            .arg(quoted(text));
    case BoxTextFault::OutOfRange: {
        const QString why = number.startsWith(QLatin1Char('&'))
                                ? BoxMark::tr("%1 is wider than 32 bits")
                                : BoxMark::tr("%1 is beyond the range of a number");
        // Both texts go in through one arg call, so a "%2" typed into the box is not taken for a
        // place to fill.
        return BoxMark::tr("Not read: %1; the value stays %2.")
            .arg(why.arg(quoted(text)), fromStd(formatNumber(kept)));
    }
    // With "1.500" as the number, whole becomes "1500", and the one arg call fills both places
    // with it.
    case BoxTextFault::GroupingPoint: {
        QString whole = number;
        whole.remove(QLatin1Char('.'));
        return readAs + BoxMark::tr("in a box the point is always the decimal separator, never a "
                                    "thousands separator. For %1, type %1.")
                            .arg(whole);
    }
    }
    return {};
}

// The box is the parent of the mark and the mark of its action, so both go with the box. The
// action is not added to the box yet: it starts unmarked.
BoxMark::BoxMark(QLineEdit& box) : QObject(&box), box_(box), mark_(new QAction(this)) {
    mark_->setIcon(theMarkIcon());
}

bool BoxMark::marked() const {
    return box_.actions().contains(mark_);
}

void BoxMark::follow(double kept) {
    const QString text = box_.text();
    // Never goes back to false: a box emptied after holding text is marked, one that has been
    // empty from the start is not.
    heldText_ = heldText_ || !text.isEmpty();
    reading_ =
        readBoxText(text.toStdString(), QLocale::system().decimalPoint() == QLatin1Char(','));
    const bool unmarkedEmpty = reading_.fault == BoxTextFault::Empty && !heldText_;
    const QString why = unmarkedEmpty ? QString() : boxReadingText(reading_, text, kept);
    // Typing that leaves the sentence as it was touches no widget; reading_ is already up to date
    // by then.
    if (why == box_.toolTip()) {
        return;
    }
    box_.setToolTip(why);
    box_.setAccessibleDescription(why);
    mark_->setToolTip(why);
    // The button's name for a screen reader, too, where an ampersand would mark an access key:
    // "&H7D0" would lose it. Added only while it marks the box: a hidden button would still
    // stand in the screen reader's view of the box, nameless.
    QString name = why;
    mark_->setText(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (why.isEmpty()) {
        // The action is only detached, not deleted, so the next fault can add it again.
        box_.removeAction(mark_);
    } else if (!marked()) {
        box_.addAction(mark_, QLineEdit::TrailingPosition);
    }
}
