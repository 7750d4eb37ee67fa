#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QFontMetricsF;

// The design gives every label a fixed size in pixels, measured for a 96-DPI font; at a larger
// font DPI the same point size needs more pixels than the label has. These fit a label's font
// to the texts it shows, so that no glyph is cut, without moving or resizing anything.

// The part of a label that its text may fill: the contents, less the right end where a sibling
// box lies on top of it, as the design has it beside the captions.
[[nodiscard]] QRectF textRoom(const QLabel& label);

// Whether text, laid out on one line in room with alignment as a label draws it, keeps every
// glyph inside the room, its ink above the baseline and its descent below included.
[[nodiscard]] bool fitsOnOneLine(const QFontMetricsF& metrics, const QRectF& room,
                                 Qt::Alignment alignment, const QString& text);

// The families of the list that are installed, in its order; the whole list where none is, so
// that the toolkit's own fallback still chooses. The toolkit asks the font configuration about
// every family it does not know, which costs more than loading the font it then finds.
[[nodiscard]] QStringList installedFamilies(QStringList families);

// A label and every text it may be asked to show; selectable where the label lays its text out
// as a document at times, while it can be selected, so that it must fit that way too.
struct LabelTexts {
    const QLabel* label;
    QStringList texts;
    bool selectable = false;
};

// Whether each label shows each of its texts whole in font.
[[nodiscard]] bool allFit(const QFont& font, const std::vector<LabelTexts>& uses);

// font made smaller, a quarter point at a time, until each label shows each of its texts
// whole in it; no smaller than a size that can still be read, where nothing larger fits.
[[nodiscard]] QFont fontFittingLabels(QFont font, std::vector<LabelTexts> uses);

// What fitting a font to its labels depends on, as text: the fonts installed and when the font
// configuration's caches last changed, each font, each label's room, font DPI and scale, and its
// texts. Equal fingerprints fit to equal sizes. Made without loading a font.
struct FontUses {
    QFont font;
    std::vector<LabelTexts> uses;
};
[[nodiscard]] QString fitFingerprint(const std::vector<FontUses>& fits);

// The largest font, up to full, in which label shows text whole, as a document too where it is
// selectable. The common case, a text that fits in full, costs one width measurement; only a
// longer text pays for the search.
[[nodiscard]] QFont fontForText(const QLabel& label, const QFont& full, const QString& text,
                                bool selectable);
