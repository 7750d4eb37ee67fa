/*
 * Writes a schedule row back as CSV with the calculated columns added after its own fields.
 * kColumnGroups is the one table of added columns: outputColumns picks from it by options and
 * layout, and isOutputColumn searches it whole. appendRow fills the outcome first, since the cell
 * functions only read it, then writes the row's own fields and runs each column's function. These
 * functions write for a comma and a decimal point, and inDialect reworks the cell afterwards if
 * the output needs other marks. A missing value leaves its cell empty but keeps its delimiter, so
 * later cells stay under their headers.
 */
#include "output_columns.h"

#include "csv_cells.h"
#include "field_value.h"
#include "shortest_number.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

namespace {

using W = AnalysisWorking;

void finalDepthCell(const RowOutcome& row, std::string& out) {
    if (row.result) {
        appendNumber(out, row.result->a);
    }
}

void momentCell(const RowOutcome& row, std::string& out) {
    if (row.result) {
        appendNumber(out, row.result->Mn);
    }
}

// Each condition's text is made a CSV field once, not on every row.
void conditionCell(const RowOutcome& row, std::string& out) {
    // Slots are filled and read through conditionIndex, so the order of kConditions does not
    // matter. The quoting is for a comma; other delimiters are left to inDialect.
    static const auto kFields = [] {
        std::array<std::string, kConditions.size()> fields;
        for (const ConditionText& condition : kConditions) {
            appendCsvField(fields[conditionIndex(condition.condition)], condition.text);
        }
        return fields;
    }();
    if (row.result) {
        out += kFields[conditionIndex(row.result->condition)];
    }
}

void noteCell(const RowOutcome& row, std::string& out) {
    if (row.note.empty()) {
        return;
    }
    appendCsvField(out, row.note);
}

// A quantity of the working, shown only where its step ran and the row has a result: the steps
// of a row without one may have run on values that led nowhere.
template <std::optional<double> AnalysisWorking::*Field>
void workingCell(const RowOutcome& row, std::string& out) {
    if (row.result && row.working.*Field) {
        appendNumber(out, *(row.working.*Field));
    }
}

// The true marks a column as text: inDialect then looks for the delimiter in it instead of
// changing a decimal point.
constexpr OutputColumn kResultColumns[] = {
    {"a (mm)", finalDepthCell},
    {kMomentHeader, momentCell},
    {"condition", conditionCell, true},
};

constexpr OutputColumn kWorkingColumns[] = {
    {"beta1", workingCell<&W::beta1>},
    {"K (N/mm)", workingCell<&W::K>},
    {"a2 (mm)", workingCell<&W::a2>},
    {"Cs2 (N)", workingCell<&W::Cs2>},
    {"aLimComp (mm)", workingCell<&W::aLimComp>},
    {"aBal (mm)", workingCell<&W::aBal>},
    {"a5 (mm)", workingCell<&W::a5>},
    {"Cs5 (N)", workingCell<&W::Cs5>},
    {"a7 (mm)", workingCell<&W::a7>},
    {"Cc (N)", workingCell<&W::Cc>},
    {"a9 (mm)", workingCell<&W::a9>},
    {"a10 (mm)", workingCell<&W::a10>},
    {"T (N)", workingCell<&W::T>},
    {"Ts (N)", workingCell<&W::Ts>},
};

// Null both when the row has no check and when its check holds something other than a StrainCheck,
// so callers need one test for either case.
const StrainCheck* checkOf(const RowOutcome& row) {
    return row.check ? std::get_if<StrainCheck>(&*row.check) : nullptr;
}

void checkMomentCell(const RowOutcome& row, std::string& out) {
    if (const StrainCheck* check = checkOf(row)) {
        appendNumber(out, check->Mn);
    }
}

void checkDepthCell(const RowOutcome& row, std::string& out) {
    if (const StrainCheck* check = checkOf(row)) {
        appendNumber(out, check->c);
    }
}

void checkRatioCell(const RowOutcome& row, std::string& out) {
    const StrainCheck* check = checkOf(row);
    // The ratio compares two calculations, so it needs the row's own result as well as the check;
    // checkRatio can still give none, and the cell stays empty.
    if (check && row.result) {
        if (const auto ratio = checkRatio(row.result->Mn, *check)) {
            appendNumber(out, *ratio);
        }
    }
}

void checkBeta1Cell(const RowOutcome& row, std::string& out) {
    if (const StrainCheck* check = checkOf(row)) {
        appendNumber(out, check->beta1);
    }
}

// A quantity of the design strength, where the check applies.
template <double DesignStrength::*Field>
void strengthCell(const RowOutcome& row, std::string& out) {
    if (row.strength) {
        appendNumber(out, (*row.strength).*Field);
    }
}

void classCell(const RowOutcome& row, std::string& out) {
    if (row.strength) {
        out += strainClassText(row.strength->strainClass);
    }
}

void utilisationCell(const RowOutcome& row, std::string& out) {
    if (row.verdict) {
        appendNumber(out, row.verdict->utilisation);
    }
}

void verdictCell(const RowOutcome& row, std::string& out) {
    if (row.verdict) {
        out += row.verdict->verdict == Verdict::Ok ? "OK" : "NOT OK";
    }
}

// The first four columns depend on row.check, the other five on row.strength, so each part is left
// empty on its own condition.
constexpr OutputColumn kCheckColumns[] = {
    {"Mn check (kN-m)", checkMomentCell},
    {"c check (mm)", checkDepthCell},
    {"check ratio", checkRatioCell},
    {"beta1 check", checkBeta1Cell},
    {"eps t", strengthCell<&DesignStrength::epsT>},
    {"phi", strengthCell<&DesignStrength::phi>},
    {"class", classCell, true},
    {"phi Mn (kN-m)", strengthCell<&DesignStrength::phiMn>},
    {"As min (mm2)", strengthCell<&DesignStrength::AsMin>},
};

constexpr OutputColumn kVerdictColumns[] = {
    {"Mu / phi Mn", utilisationCell},
    {kVerdictHeader, verdictCell, true},
};

constexpr OutputColumn kNoteColumn[] = {{kNoteHeader, noteCell, true}};

// The groups of added columns in their order. A group that an option adds names the option, one
// that a column of the schedule adds names that; a new group goes in as one more line before
// the note.
struct ColumnGroup {
    bool BatchOptions::*enabledBy; // null: not by an option
    bool byDemand;                 // there when the schedule has a demand column
    std::span<const OutputColumn> columns;
};

constexpr ColumnGroup kColumnGroups[] = {
    {nullptr, false, kResultColumns},
    {&BatchOptions::working, false, kWorkingColumns},
    {&BatchOptions::check, false, kCheckColumns},
    {nullptr, true, kVerdictColumns},
    {nullptr, false, kNoteColumn},
};

// A cell written for a comma and a point made the dialect's: a number's point its comma, quoted
// where the comma is also the delimiter; a text quoted where it holds another delimiter.
void inDialect(std::string& out, std::size_t start, bool text, const ScheduleDialect& dialect) {
    const char delimiter = dialect.delimiter;
    // An opening quote means appendCsvField has already quoted the cell and doubled the quotes
    // inside; wrapping it again would turn those quotes into data.
    if (start == out.size() || out[start] == '"') {
        return;
    }
    bool quote = false;
    if (text) {
        quote = delimiter != ',' && out.find(delimiter, start) != std::string::npos;
    } else if (dialect.marks == DecimalMarks::Comma) {
        // The cell is the last thing in out, so the search from start cannot touch a neighbour.
        // 12.5 becomes 12,5 between semicolons and "12,5" between commas, while a number without a
        // point stays as it is.
        const std::size_t point = out.find('.', start);
        if (point != std::string::npos) {
            out[point] = ',';
            quote = delimiter == ',';
        }
    }
    if (quote) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
        out += '"';
    }
}

// For this dialect inDialect would change nothing, so appendRow skips it for each cell.
bool isPlainDialect(const ScheduleDialect& dialect) {
    return dialect.delimiter == ',' && dialect.marks != DecimalMarks::Comma;
}

} // namespace

// Looks through each group whether or not it is switched on, so the header of a column absent from
// this output is recognised too.
bool isOutputColumn(std::string_view header) {
    for (const ColumnGroup& group : kColumnGroups) {
        for (const OutputColumn& column : group.columns) {
            if (column.header == header) {
                return true;
            }
        }
    }
    return false;
}

int shownDecimals(std::string_view header) {
    // Matched by the whole header, so "phi" gets four decimals but "phi Mn (kN-m)" two. These
    // texts must stay in step with the column tables: a header renamed only there falls back to
    // two.
    constexpr std::string_view kFourDecimals[] = {"beta1", "check ratio", "beta1 check",
                                                  "eps t", "phi",         "Mu / phi Mn"};
    for (const std::string_view name : kFourDecimals) {
        if (header == name) {
            return 4;
        }
    }
    return 2;
}

std::vector<OutputColumn> outputColumns(const BatchOptions& options, const ScheduleLayout& layout) {
    std::vector<OutputColumn> columns;
    for (const ColumnGroup& group : kColumnGroups) {
        // An option, where a group names one, decides alone; byDemand is looked at only without
        // one, and a group with neither is there on each run.
        const bool there = group.enabledBy != nullptr ? options.*group.enabledBy
                           : group.byDemand           ? layout.demandColumn.has_value()
                                                      : true;
        if (there) {
            columns.insert(columns.end(), group.columns.begin(), group.columns.end());
        }
    }
    return columns;
}

// Both appendOwnFields and appendRow ask here, so a row's own fields and its added cells get the
// same delimiter.
ScheduleDialect writtenDialect(const ScheduleLayout& layout) {
    return layout.plainOutput ? ScheduleDialect{} : layout.dialect;
}

void appendOwnFields(const ScheduleRecord& record, const ScheduleLayout& layout, std::string& out) {
    const char delimiter = writtenDialect(layout).delimiter;
    bool first = true;
    for (std::size_t column = 0; column < layout.columnCount; ++column) {
        // An empty dropped list drops nothing; otherwise it needs an entry for each of the
        // columnCount columns, as it is indexed by column.
        if (!layout.dropped.empty() && layout.dropped[column]) {
            continue;
        }
        // Tested by a flag and not by column number, because column 0 may itself be dropped.
        if (!first) {
            out += delimiter;
        }
        first = false;
        // A short row is padded with empty fields: with four columns and two kept fields, a and b
        // give a,b,, so the added cells still start in the right place.
        if (column < record.keptCount()) {
            appendCsvField(out, record.field(column), delimiter);
        }
    }
}

RowTally appendRow(const ScheduleRecord& row, const ScheduleLayout& layout,
                   std::span<const OutputColumn> columns, RowOutcome& outcome, std::string& out) {
    // Such a row writes no line and adds nothing to the count. outcome is left untouched, so after
    // this return it does not describe the row.
    if (isEmptyRow(row)) {
        return {};
    }
    outcomeOfRow(row, layout, outcome);
    const ScheduleDialect written = writtenDialect(layout);
    const char delimiter = written.delimiter;
    // The text as read can be reused only if no column is dropped and the delimiter stays the
    // same. Otherwise each field is written anew: with a comma as the new delimiter, an own field
    // 12,5 keeps its comma and is quoted.
    if (const auto text = layout.dropped.empty() && delimiter == layout.dialect.delimiter
                              ? textWrittenAsItStood(row, layout.columnCount)
                              : std::nullopt) {
        out += *text;
    } else {
        appendOwnFields(row, layout, out);
    }
    const bool plain = isPlainDialect(written);
    for (const OutputColumn& column : columns) {
        out += delimiter;
        // Taken after the delimiter, so that inDialect sees this cell alone and not the separator
        // before it.
        const std::size_t start = out.size();
        column.appendCell(outcome, out);
        if (!plain) {
            inDialect(out, start, column.text, written);
        }
    }
    out += "\r\n";
    return tallyOf(outcome);
}

// Each count is 0 or 1 for the row, and one row may count under several, for instance without a
// result and with a caution.
RowTally tallyOf(const RowOutcome& outcome) {
    RowTally tally;
    tally.rows = 1;
    tally.withoutResult = outcome.result ? 0 : 1;
    // A demand that the row gives but that cannot be read leaves the row without its verdict.
    tally.withCaution = !outcome.cautions.empty() || outcome.demandUnread ? 1 : 0;
    // A row without a verdict is not counted here, so a zero does not show that the row passed.
    tally.notOk = outcome.verdict && outcome.verdict->verdict == Verdict::NotOk ? 1 : 0;
    return tally;
}
