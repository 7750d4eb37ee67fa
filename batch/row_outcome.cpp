#include "row_outcome.h"

#include "field_value.h"
#include "row_notes.h"

#include <cstddef>
#include <string_view>
#include <variant>

namespace {

// The check of a row whose values were read, and in the note why it gives no moment where it
// does not apply.
void checkRow(const SectionParameters& section, RowOutcome& outcome) {
    outcome.check = checkByStrainCompatibility(section);
    if (const auto* reason = std::get_if<CheckNotApplicable>(&*outcome.check)) {
        addSentence(outcome.note, checkNotApplicableNote(*reason));
    }
}

} // namespace

void outcomeOfRow(const ScheduleRecord& row, const ScheduleLayout& layout, RowOutcome& outcome) {
    outcome.result.reset();
    outcome.check.reset();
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
    outcome.result =
        outcome.withWorking ? analyseSection(section, outcome.working) : analyseSection(section);
    if (!outcome.result) {
        if (!outcome.withWorking) {
            (void)analyseSection(section, outcome.working);
        }
        outcome.note = noResultNote(section, outcome.working);
    }
    if (outcome.withCheck) {
        checkRow(section, outcome);
    }
}
