#pragma once

#include "section.h"
#include "strain_check.h"

#include <optional>

// Everything one recalculation finds for a section: the design's result with its working, and
// the check by strain compatibility. Made once and handed to every view of it.
struct SectionAnalysis {
    SectionParameters section{};
    AnalysisWorking working;
    std::optional<AnalysisResult> result;
    std::optional<StrainCheckOutcome> check;
};

// The analysis, with its working, and the check of the section.
[[nodiscard]] SectionAnalysis analysedSection(const SectionParameters& section);
