#pragma once

#include "section_analysis.h"

#include <QAccessible>
#include <QObject>
#include <QString>

#include <string>
#include <string_view>

class QLabel;

// What the main window says of the check by strain compatibility beside its moment, for a
// recalculation: the check's moment and the ratio of the design's to it, the design strength
// phi Mn with the strain class, and the caution where the design's moment is well above. notice:
// the main window showed a notice instead of a result.
[[nodiscard]] std::string checkSummary(const SectionAnalysis& analysis, bool notice,
                                       std::string_view separator);

// The moment label's tooltip, the hint and then the summary of the last recalculation, and its
// accessible description, the summary; its accessible name stays the moment. The summary's
// words would cost every keystroke: the tooltip is made when the label is about to show it, and
// the description is kept only while an assistive technology listens, and made as soon as one
// starts to.
class CheckSummaryOnDemand : public QObject, private QAccessible::ActivationObserver {
public:
    CheckSummaryOnDemand(QLabel& moment, const QString& hint);
    ~CheckSummaryOnDemand() override;
    CheckSummaryOnDemand(const CheckSummaryOnDemand&) = delete;
    CheckSummaryOnDemand& operator=(const CheckSummaryOnDemand&) = delete;

    // After every recalculation, with the notice shown instead of a result, if any.
    void follow(const SectionAnalysis& analysis, const QString& notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    QString summary() const;
    void describe();

    QLabel& moment_;
    QString hint_;
    SectionAnalysis analysis_;
    bool notice_ = false;
    bool recalculated_ = false; // nothing to summarise before the first recalculation
    bool toolTipCurrent_ = true;
    bool listening_ = false;
};
