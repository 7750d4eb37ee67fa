#include "font_fitting.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr qreal kStepPoints = 0.25;
// Below this, in pixels, letters stop being legible at all; a text that does not fit even so
// shows in it, cut, rather than as dots.
constexpr qreal kSmallestPixels = 6;

qreal pointSizeOf(const QFont& font) {
    return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

bool laidOutAsDocument(const LabelTexts& use) {
    return use.selectable || use.label->textInteractionFlags() != Qt::NoTextInteraction;
}

// The share of font's size at which use's texts would just fit, were lengths and heights to
// shrink in proportion to the size: where the search for the largest size that fits starts.
// The longest text, first, stands for the rest: the share only says where the search starts,
// not where it ends.
qreal shareThatWouldFit(const QFont& font, const LabelTexts& use) {
    qreal share = 1;
    const QFontMetricsF metrics(font, use.label);
    const QRectF room = textRoom(*use.label);
    const qreal height = laidOutAsDocument(use) ? std::max(metrics.height(), metrics.lineSpacing())
                                                : metrics.height();
    if (height > 0) {
        share = std::min(share, room.height() / height);
    }
    if (!use.texts.empty()) {
        const qreal advance = metrics.horizontalAdvance(use.texts.front());
        if (advance > 0) {
            share = std::min(share, room.width() / advance);
        }
    }
    return std::max<qreal>(share, 0);
}

} // namespace

bool allFit(const QFont& font, const std::vector<LabelTexts>& uses) {
    return std::all_of(uses.begin(), uses.end(), [&](const LabelTexts& use) {
        const QFontMetricsF metrics(font, use.label);
        const QRectF room = textRoom(*use.label);
        // A label whose text can be selected lays it out as a document, which it centres only
        // while the whole line fits; a taller line starts at the top and loses its foot.
        if (laidOutAsDocument(use) &&
            std::max(metrics.height(), metrics.lineSpacing()) > room.height()) {
            return false;
        }
        return std::all_of(use.texts.begin(), use.texts.end(), [&](const QString& text) {
            return fitsOnOneLine(metrics, room, use.label->alignment(), text);
        });
    });
}

QStringList installedFamilies(QStringList families) {
    const QStringList installed = QFontDatabase::families();
    QStringList found = families;
    found.removeIf(
        [&](const QString& family) { return !installed.contains(family, Qt::CaseInsensitive); });
    return found.isEmpty() ? families : found;
}

QRectF textRoom(const QLabel& label) {
    QRectF room = label.contentsRect();
    room.adjust(label.margin(), label.margin(), -label.margin(), -label.margin());
    for (const QLineEdit* box :
         label.parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (box->geometry().intersects(label.geometry())) {
            room.setRight(std::min(room.right(), qreal(box->x() - label.x())));
        }
    }
    return room;
}

bool fitsOnOneLine(const QFontMetricsF& metrics, const QRectF& room, Qt::Alignment alignment,
                   const QString& text) {
    // Each measurement lays the text out anew; a line too long needs no second one for its ink.
    const qreal advance = metrics.horizontalAdvance(text);
    if (advance > room.width()) {
        return false;
    }
    qreal left = room.left();
    if (alignment & Qt::AlignHCenter) {
        left += (room.width() - advance) / 2;
    } else if (alignment & Qt::AlignRight) {
        left = room.right() - advance;
    }
    // A label centres the line's full height, ascent and descent, whatever the glyphs.
    qreal top = room.top() + (room.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop) {
        top = room.top();
    } else if (alignment & Qt::AlignBottom) {
        top = room.bottom() - metrics.height();
    }
    const QRectF ink = metrics.tightBoundingRect(text).translated(left, top + metrics.ascent());
    return ink.left() >= room.left() && ink.right() <= room.right() && ink.top() >= room.top() &&
           ink.bottom() <= room.bottom();
}

QFont fontFittingLabels(QFont font, std::vector<LabelTexts> uses) {
    // A size that is too large shows first in the longest texts, and the check of a size stops
    // at the first text that does not fit.
    for (LabelTexts& use : uses) {
        std::stable_sort(
            use.texts.begin(), use.texts.end(),
            [](const QString& one, const QString& other) { return one.size() > other.size(); });
    }
    const qreal pixelsPerPoint =
        uses.empty() ? 96.0 / 72 : uses.front().label->logicalDpiY() / 72.0;
    const qreal smallest = kSmallestPixels / pixelsPerPoint;
    std::vector<qreal> sizes;
    for (qreal size = pointSizeOf(font); size > smallest; size -= kStepPoints) {
        sizes.push_back(size);
    }
    const auto fitsAt = [&](std::size_t index) {
        font.setPointSizeF(sizes[index]);
        return allFit(font, uses);
    };
    // Each measurement at a new size loads a font of that size and lays out every text; text
    // that fits at a size fits at any smaller one, so halving the sizes left finds the largest
    // that fits in a few of them. The common case, the full size, comes first; then the size in
    // proportion to the room, which hinting makes a step too large or small at times, and the
    // step beside it, which most often settle the search between them.
    if (!sizes.empty() && fitsAt(0)) {
        return font;
    }
    std::size_t tooLarge = 0;
    std::size_t fitting = sizes.size(); // past the end: only the smallest size is left
    if (sizes.size() > 1) {
        // The labels with the least room to spare come first, as the longest texts do.
        std::vector<std::pair<qreal, LabelTexts>> byShare;
        for (LabelTexts& use : uses) {
            byShare.emplace_back(shareThatWouldFit(font, use), std::move(use));
        }
        std::stable_sort(byShare.begin(), byShare.end(), [](const auto& one, const auto& other) {
            return one.first < other.first;
        });
        for (std::size_t use = 0; use < uses.size(); ++use) {
            uses[use] = std::move(byShare[use].second);
        }
        const qreal proportional = sizes.front() * (byShare.empty() ? 1 : byShare.front().first);
        const auto guess = static_cast<std::size_t>(
            std::clamp<qreal>(std::ceil((sizes.front() - proportional) / kStepPoints), 1,
                              static_cast<qreal>(sizes.size() - 1)));
        if (fitsAt(guess)) {
            fitting = guess;
            if (guess == 1 || !fitsAt(guess - 1)) {
                tooLarge = guess - 1;
            } else {
                fitting = guess - 1;
            }
        } else if (guess + 1 < sizes.size() && fitsAt(guess + 1)) {
            tooLarge = guess;
            fitting = guess + 1;
        } else {
            tooLarge = std::min(guess + 1, sizes.size() - 1);
        }
    }
    while (fitting - tooLarge > 1) {
        const std::size_t middle = tooLarge + (fitting - tooLarge) / 2;
        if (fitsAt(middle)) {
            fitting = middle;
        } else {
            tooLarge = middle;
        }
    }
    font.setPointSizeF(fitting < sizes.size() ? sizes[fitting] : smallest);
    return font;
}

QFont fontForText(const QLabel& label, const QFont& full, const QString& text, bool selectable) {
    if (QFontMetricsF(full, &label).horizontalAdvance(text) <= textRoom(label).width()) {
        return full;
    }
    return fontFittingLabels(full, {{&label, {text}, selectable}});
}

namespace {

// The font configuration's caches with the times they last changed: installing, removing or
// updating a font package rebuilds the system's cache (fc-cache), and fonts of the user's own
// the user's. Walking the font folders themselves costs milliseconds.
QString fontFilesStamp() {
    QStringList stamps{QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"))};
    for (const QString& cache :
         {QStringLiteral("/var/cache/fontconfig"),
          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
              QStringLiteral("/fontconfig")}) {
        const QFileInfo folder(cache);
        stamps.append(cache + QLatin1Char(' ') +
                      (folder.isDir() ? QString::number(folder.lastModified().toMSecsSinceEpoch())
                                      : QString()));
    }
    return stamps.join(QLatin1Char('|'));
}

} // namespace

QString fitFingerprint(const std::vector<FontUses>& fits) {
    // Nothing here loads a font: a start that finds its sizes remembered loads only those.
    QStringList parts{QFontDatabase::families().join(QLatin1Char('|')), fontFilesStamp()};
    for (const FontUses& fit : fits) {
        parts.append(fit.font.toString());
        for (const LabelTexts& use : fit.uses) {
            const QLabel& label = *use.label;
            const QRectF room = textRoom(label);
            parts.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                             .arg(room.x())
                             .arg(room.y())
                             .arg(room.width())
                             .arg(room.height())
                             .arg(label.logicalDpiY())
                             .arg(label.devicePixelRatioF())
                             .arg(static_cast<int>(label.alignment()))
                             .arg(laidOutAsDocument(use) ? 1 : 0)
                             .arg(label.lineWidth()));
            parts.append(use.texts);
        }
    }
    return parts.join(QLatin1Char('\n'));
}
