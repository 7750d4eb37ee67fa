/*
 * Words the strain compatibility check of a section as one line of text and puts it on the
 * moment's label. The line ends early where there is a notice, where the check does not apply or
 * where there is no ratio.
 */
#include "check_summary.h"

#include "conversions.h"
#include "sheet_content.h"
#include "sheet_numbers.h"
#include "strain_check.h"

#include <QLabel>
#include <QLocale>

#include <variant>

std::string checkSummary(const SectionParameters& section, bool notice,
                         std::string_view separator) {
    const std::string title = "Check by strain compatibility: ";
    if (notice) {
        return title + "none without a result.";
    }
    const StrainCheckOutcome outcome = checkByStrainCompatibility(section);
    if (const auto* reason = std::get_if<CheckNotApplicable>(&outcome)) {
        return title + "it does not apply: " + std::string(notApplicableText(*reason)) + ".";
    }
    const StrainCheck& check = std::get<StrainCheck>(outcome);
    std::string summary = title + "Mn check = " + formatMoment(check.Mn, separator) + " kN-m";
    // The check's outcome does not hold the design's moment, so the section is analysed here for
    // it.
    const std::optional<AnalysisResult> result = analyseSection(section);
    const std::optional<double> ratio =
        result ? checkRatio(result->Mn, check) : std::optional<double>();
    // A ratio exists only where the analysis gave a result, so result can be dereferenced below
    // this point.
    if (!ratio) {
        return summary + "; no ratio without a result.";
    }
    summary += ", Mn / Mn check = " + fixedText(*ratio, 4, separator) + ".";
    if (const auto above = checkCaution(result->Mn, check)) {
        summary += ' ';
        summary += checkCautionText(*above, separator);
    }
    return summary;
}

void showCheckSummary(QLabel& moment, const QString& hint, const SectionParameters& section,
                      const QString& notice) {
    // An empty notice means that the window shows a result.
    const QString summary = QString::fromStdString(
        checkSummary(section, !notice.isEmpty(), QLocale::system().decimalPoint().toStdString()));
    moment.setToolTip(hint + QLatin1Char('\n') + summary);
    moment.setAccessibleDescription(summary);
}
