/*
 * Puts into words how the design's moment compares with the strain compatibility check, and offers
 * them on the moment label. follow() stores the latest analysis and builds the text at once only
 * while accessibility is active; otherwise eventFilter() builds it when the label is about to show
 * its tooltip. toolTipCurrent_ links the two paths, so that a text already made is not built again
 * on the next hover.
 */
#include "check_summary.h"

#include "design_strength.h"

#include "conversions.h"
#include "fixed_numbers.h"
#include "sheet_content.h"
#include "strain_check.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>

#include <variant>

std::string checkSummary(const SectionAnalysis& analysis, bool notice, std::string_view separator) {
    const std::string title = "Check by strain compatibility: ";
    // A notice comes before the analysis: even when a check is present, it is not reported beside
    // a notice.
    if (notice || !analysis.check) {
        return title + "none without a result.";
    }
    const StrainCheckOutcome& outcome = *analysis.check;
    if (const auto* reason = std::get_if<CheckNotApplicable>(&outcome)) {
        std::string summary =
            title + "it does not apply: " + std::string(notApplicableText(*reason)) + ".";
        if (outsidePhysicalDomain(*reason)) {
            summary += " Caution: this is not a real section; the design's Mn has no meaning.";
        }
        return summary;
    }
    const StrainCheck& check = std::get<StrainCheck>(outcome);
    std::string summary = title + "Mn check = " + formatMoment(check.Mn, separator) + " kN-m";
    const std::optional<AnalysisResult>& result = analysis.result;
    const std::optional<double> ratio =
        result ? checkRatio(result->Mn, check) : std::optional<double>();
    const DesignStrength strength = designStrengthOf(analysis.section, check);
    const std::string design =
        " Design strength by ACI 318-19: φMn = " + formatMoment(strength.phiMn, separator) +
        " kN-m, " + std::string(strainClassText(strength.strainClass)) + ".";
    // The ratio is set only when there is a design result, so past this return result holds a
    // value, which the caution below relies on.
    if (!ratio) {
        return summary + "; no ratio without a result." + design;
    }
    summary += ", Mn / Mn check = " + fixedText(*ratio, 4, separator) + "." + design;
    if (const auto above = checkCaution(result->Mn, check)) {
        summary += ' ';
        summary += checkCautionText(*above, separator);
    }
    return summary;
}

CheckSummaryOnDemand::CheckSummaryOnDemand(QLabel& moment, const QString& hint)
    : QObject(&moment), moment_(moment), hint_(hint), listening_(QAccessible::isActive()) {
    // toolTipCurrent_ starts as true, so hovering before the first follow() shows the hint alone.
    moment_.setToolTip(hint_);
    moment_.installEventFilter(this);
    // The observer hears only of later changes, which is why listening_ is first set from
    // isActive().
    QAccessible::installActivationObserver(this);
}

CheckSummaryOnDemand::~CheckSummaryOnDemand() {
    // Qt keeps a plain pointer to the observer, which must not outlast this object.
    QAccessible::removeActivationObserver(this);
}

void CheckSummaryOnDemand::follow(const SectionAnalysis& analysis, const QString& notice) {
    analysis_ = analysis;
    notice_ = !notice.isEmpty();
    recalculated_ = true;
    toolTipCurrent_ = false;
    if (listening_) {
        describe();
    }
}

bool CheckSummaryOnDemand::eventFilter(QObject* watched, QEvent* event) {
    // The label shows its tooltip text once this returns.
    if (watched == &moment_ && event->type() == QEvent::ToolTip && !toolTipCurrent_) {
        moment_.setToolTip(hint_ + QLatin1Char('\n') + summary());
        toolTipCurrent_ = true;
    }
    return false;
}

void CheckSummaryOnDemand::accessibilityActiveChanged(bool active) {
    listening_ = active;
    // If accessibility starts before the first recalculation, nothing is built yet; follow() then
    // makes the description, as listening_ is already set.
    if (active && recalculated_) {
        describe();
    }
}

QString CheckSummaryOnDemand::summary() const {
    return QString::fromStdString(
        checkSummary(analysis_, notice_, QLocale::system().decimalPoint().toStdString()));
}

void CheckSummaryOnDemand::describe() {
    const QString text = summary();
    moment_.setAccessibleDescription(text);
    moment_.setToolTip(hint_ + QLatin1Char('\n') + text);
    toolTipCurrent_ = true;
}
