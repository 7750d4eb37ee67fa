#pragma once

#include "section.h"

#include <QString>

#include <string>
#include <string_view>

class QLabel;

// What the main window says of the check by strain compatibility beside its moment, for the
// section of a recalculation: the check's moment and the ratio of the design's to it, with the
// caution where the design's is well above. notice: the main window showed a notice instead of
// a result.
[[nodiscard]] std::string checkSummary(const SectionParameters& section, bool notice,
                                       std::string_view separator);

// After a recalculation: the moment's tooltip, the hint and then the summary, and its
// accessible description, the summary; its accessible name stays the moment.
void showCheckSummary(QLabel& moment, const QString& hint, const SectionParameters& section,
                      const QString& notice);
