#include "row_outcome.h"

#include "field_value.h"
#include "row_notes.h"

#include <cstddef>
#include <string_view>
#include <variant>

namespace {

// The demand of a row, where its column holds a value: none for an empty cell, which is no
// fault; a note where the cell cannot be read or is negative.
void readDemand(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome) {
    if (!layout.demandColumn) {
        return;
    }
    const std::string_view field = withoutBlanks(row.field(*layout.demandColumn));
    if (field.empty()) {
        return;
    }
    double Mu = 0;
    FieldFault fault{};
    if (!readFieldValue(field, Mu, fault)) {
        addSentence(outcome.note, valueFaultText("value Mu", fault, excerptOf(field)));
        outcome.demandUnread = true;
        return;
    }
    if (!(Mu >= 0)) {
        addSentence(outcome.note, negativeDemandNote(excerptOf(field)));
        outcome.demandUnread = true;
        return;
    }
    outcome.demand = Mu;
}

} // namespace

void outcomeOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome) {
    outcome.section.reset();
    outcome.result.reset();
    outcome.check.reset();
    outcome.strength.reset();
    outcome.cautions.clear();
    outcome.demand.reset();
    outcome.demandUnread = false;
    outcome.verdict.reset();
    outcome.note.clear();
    if (row.fault() != RecordFault::None) {
        outcome.note = recordFaultNote(row.fault());
        return;
    }
    if (row.fieldCount() != layout.columnCount) {
        outcome.note = fieldCountNote(row, layout);
        return;
    }
    SectionParameters section{};
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        const std::string_view field = withoutBlanks(row.field(layout.valueColumn[value]));
        FieldFault fault{};
        if (!readFieldValue(field, section.*kExchangeOrder[value].member, fault)) {
            addSentence(outcome.note, valueFaultText(valueName(value), fault, excerptOf(field)));
        }
    }
    if (!outcome.note.empty()) {
        return;
    }
    outcome.section = section;
    outcome.result =
        outcome.withWorking ? analyseSection(section, outcome.working) : analyseSection(section);
    if (!outcome.result) {
        if (!outcome.withWorking) {
            (void)analyseSection(section, outcome.working);
        }
        outcome.note = noResultNote(section, outcome.working);
    }
    readDemand(row, layout, outcome);
    outcome.check = checkByStrainCompatibility(section);
    addCautions(section, outcome.result, *outcome.check, outcome.demand, outcome.cautions);
    for (const Caution& caution : outcome.cautions) {
        addSentence(outcome.note, cautionNote(caution, section, *outcome.check));
    }
    if (const auto* check = std::get_if<StrainCheck>(&*outcome.check)) {
        outcome.strength = designStrengthOf(section, *check);
        if (outcome.demand) {
            outcome.verdict = verdictOf(*outcome.strength, *outcome.demand);
            if (outcome.verdict->verdict == Verdict::NotOk) {
                addSentence(outcome.note,
                            notOkNote(*outcome.verdict, *outcome.strength, *outcome.demand));
            }
        }
    } else if (outcome.withCheck && outcome.cautions.empty()) {
        // A section outside the physical domain has its caution; any other reason is told
        // where the check's columns stand empty.
        addSentence(outcome.note,
                    checkNotApplicableNote(std::get<CheckNotApplicable>(*outcome.check)));
    }
}
