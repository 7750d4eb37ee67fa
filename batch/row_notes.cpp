#include "row_notes.h"

#include <optional>

std::string valueName(std::size_t value) {
    return "value " + std::string(kExchangeOrder[value].symbol);
}

std::string recordFaultNote(RecordFault fault) {
    switch (fault) {
    case RecordFault::None:
        break;
    case RecordFault::Quoting:
        return "The quotes of this row break the CSV rules (a quote inside an unquoted field, or "
               "text after a closing quote); the rest of its line is not read.";
    case RecordFault::UnclosedQuote:
        return "A quote opened in this row is never closed: the row runs to the end of the input.";
    case RecordFault::TooLong:
        return "The row holds more than " + std::to_string(kRecordLimit >> 20) +
               " MiB of text (is a quote left open?); the rest of its line is not read.";
    }
    return {};
}

std::string fieldCountNote(const ScheduleRecord& row, const ScheduleLayout& layout) {
    std::string note = "The row has " + std::to_string(row.fieldCount()) +
                       (row.fieldCount() == 1 ? " field" : " fields") + ", the header " +
                       std::to_string(layout.columnCount);
    if (row.fieldCount() < layout.columnCount) {
        // The value whose column comes first among those the row does not reach.
        std::optional<std::size_t> missing;
        for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
            const std::size_t column = layout.valueColumn[value];
            if (column >= row.fieldCount() && (!missing || column < layout.valueColumn[*missing])) {
                missing = value;
            }
        }
        if (missing) {
            return note + ": " + valueName(*missing) + " is missing.";
        }
    }
    return note + ".";
}

std::string noResultNote(const SectionParameters& section, const AnalysisWorking& working) {
    const NoResultReason why = noResultReason(section, working);
    // A zero b or fc makes the force of the stress block per millimetre of depth zero, so that
    // no depth of block can balance the steel: the commonest way to get here, named plainly.
    if (why.cause == NoResultReason::Cause::WidthOrStrengthZero) {
        return "No result: b and fc must not be zero.";
    }
    // Never so for a schedule, whose values are read as finite numbers.
    if (why.cause == NoResultReason::Cause::InputNotFinite) {
        return "No result: an input is infinite or not a number.";
    }
    const std::string step = "step " + std::to_string(why.step);
    switch (why.fault) {
    case AnalysisFault::ZeroDivisor:
        return "No result: " + step + " of the analysis divides by zero.";
    case AnalysisFault::NegativeRoot:
        return "No result: " + step +
               " of the analysis takes the square root of a negative "
               "number.";
    case AnalysisFault::OutOfRange:
        break;
    }
    return "No result: " + step + " of the analysis leaves the range of a double.";
}

void addSentence(std::string& note, const std::string& sentence) {
    if (!note.empty()) {
        note += ' ';
    }
    note += sentence;
}

std::string checkNotApplicableNote(CheckNotApplicable reason) {
    return "The check by strain compatibility does not apply: " +
           std::string(notApplicableText(reason)) + ".";
}
