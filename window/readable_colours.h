#pragma once

#include <QColor>
#include <QPalette>

// The design takes the window's back colour from a system colour that is white in the standard
// scheme but follows the desktop's theme; the theme's text colours were made for its own window
// colour, and under a dark theme they can stand light on light. These keep every text readable,
// by the contrast that the Web Content Accessibility Guidelines ask of body text.

inline constexpr double kReadableContrast = 4.5;

// WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
[[nodiscard]] double contrastRatio(const QColor& one, const QColor& other);

// wanted where it stands out from back well enough to read, else black or white, whichever
// stands out more (one of them always reaches the ratio).
[[nodiscard]] QColor readableOn(const QColor& back, const QColor& wanted);

// The window's palette: the back colour of the design, and texts that can be read on it.
[[nodiscard]] QPalette windowPalette(const QPalette& theme);

// A box's palette: the theme's own text field, with its text made readable on its base.
[[nodiscard]] QPalette boxPalette(const QPalette& theme);
