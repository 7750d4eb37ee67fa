#pragma once

#include "design_strength.h"
#include "schedule_layout.h"
#include "schedule_reader.h"
#include "section.h"
#include "strain_check.h"

#include <optional>
#include <string>
#include <vector>

// Everything a row of the schedule comes to; the output columns are made from it.
struct RowOutcome {
    std::optional<SectionParameters> section; // the row's seven values, where all could be read
    std::optional<AnalysisResult> result;
    // Asked for by the run: filling the whole working costs more than the analysis itself, so
    // without it only the final depth is kept, and the working only where a row has no result
    // (its note names the failed step).
    bool withWorking = false;
    AnalysisWorking working;
    std::string note; // empty when the row has a result, unless the check does not apply
    // Asked for by the run: the check costs more than the analysis, so it runs only where its
    // columns are written.
    bool withCheck = false;
    // The check runs on every row whose values were read, for the cautions and the design
    // strength; withCheck only adds its own columns and the note of why it does not apply.
    std::optional<StrainCheckOutcome> check;
    std::optional<DesignStrength> strength; // where the check applies
    std::vector<Caution> cautions;
    std::optional<double> demand;     // Mu, kN-m, where the row gives one that can be read
    bool demandUnread = false;        // the row gives a demand that cannot be read
    std::optional<VerdictOf> verdict; // with a demand and a design strength
};

// The outcome of one row of a schedule with the given layout.
void outcomeOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome);
