#pragma once

#include <QList>
#include <QString>

#include <optional>

// The point sizes that the window's fonts were fitted to, remembered in the user's cache under
// a fingerprint of everything the fitting depends on: the fonts installed and when the font
// configuration's caches last changed, the font DPI and the scale, the style, the toolkit's
// version, the labels' rooms and the texts. Fitting tries several sizes, and every new size costs
// the font configuration a match, more the more fonts are installed; a start whose fingerprint is
// the one remembered takes the sizes as they were found. A fingerprint that differs, or no cache,
// fits anew.
[[nodiscard]] std::optional<QList<qreal>> rememberedFit(const QString& fingerprint,
                                                        qsizetype count);
void rememberFit(const QString& fingerprint, const QList<qreal>& sizes);
