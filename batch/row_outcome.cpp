#include "row_outcome.h"

#include "decimal_marks.h"
#include "field_value.h"
#include "row_notes.h"

#include <cstddef>
#include <string_view>
#include <variant>

namespace {

constexpr std::size_t kDemand = kExchangeOrder.size();

// The sentence of a value that cannot be read, the value by its place in the exchange order or
// kDemand. Apart, so that the reading of the many values that can be stays short.
[[gnu::noinline]] void addValueFault(std::string_view field, std::size_t which, FieldFault fault,
                                     MarkFault markFault, std::string& note) {
    const std::string name = which == kDemand ? std::string("value Mu") : valueName(which);
    addSentence(note, markFault != MarkFault::None
                          ? markFaultText(name, markFault, excerptOf(field))
                          : valueFaultText(name, fault, excerptOf(field)));
}

// A value's cell by the schedule's decimal marks, or, for a number a workbook stored, by the
// point its text has; the note's sentence where it holds none.
bool readValue(std::string_view field, bool stored, const ScheduleLayout& layout, double& value,
               std::size_t which, std::string& note) {
    FieldFault fault{};
    MarkFault markFault{};
    const DecimalMarks marks = stored ? DecimalMarks::Point : layout.dialect.marks;
    if (readMarkedValue(field, marks, value, fault, markFault)) [[likely]] {
        return true;
    }
    addValueFault(field, which, fault, markFault, note);
    return false;
}

// Whether the row has every cell the rows need: one shorter than the header may lack only cells
// that pass through, which stay empty; one longer may have only empty cells beyond it.
bool holdsItsCells(const ScheduleRecord& row, const ScheduleLayout& layout) {
    if (row.fieldCount() > layout.columnCount) {
        return !row.textBeyondKept();
    }
    if (row.fieldCount() == layout.columnCount) {
        return true;
    }
    for (const std::size_t column : layout.valueColumn) {
        if (column >= row.fieldCount()) {
            return false;
        }
    }
    return !layout.demandColumn || *layout.demandColumn < row.fieldCount();
}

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
    if (!readValue(field, row.numeric(*layout.demandColumn), layout, Mu, kDemand, outcome.note)) {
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
    if (!holdsItsCells(row, layout)) {
        outcome.note = fieldCountNote(row, layout);
        return;
    }
    SectionParameters section{};
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        const std::size_t column = layout.valueColumn[value];
        (void)readValue(withoutBlanks(row.field(column)), row.numeric(column), layout,
                        section.*kExchangeOrder[value].member, value, outcome.note);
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
