/*
 * Turns the coded results of reading, analysing and checking one row into the English sentences of
 * its note. outcomeOfRow chooses which of them a row gets: a reading fault or a wrong count of
 * fields ends the row with that one sentence, while cautions and the verdict are joined on through
 * addSentence. No state is kept between calls, so each sentence depends only on its arguments. The
 * section's own values are printed with their shortest digits through given, computed ones with a
 * set number of decimals through fixed.
 */
#include "row_notes.h"

#include "fixed_numbers.h"
#include "shortest_number.h"

#include <optional>

std::string valueName(std::size_t value) {
    // The index is not checked, so it must be below kExchangeOrder.size(). Mu has no place in that
    // table, which is why its name is spelled out wherever a note needs it.
    return "value " + std::string(kExchangeOrder[value].symbol);
}

// readHeader also puts this sentence after its own words about the header, so it has to read well
// in both places.
std::string recordFaultNote(RecordFault fault) {
    switch (fault) {
    case RecordFault::None:
        break;
    case RecordFault::Quoting:
        return "The quotes of this row break the CSV rules (text after a closing quote, as in "
               "\"a\"b); the rest of its line is not read.";
    case RecordFault::UnclosedQuote:
        return "A quote that opens a field of this row is not closed before the end of the input "
               "or within " +
               std::to_string(kRecordLimit >> 20) +
               " MiB; the next rows are read from the line after it. Close the quote, or double "
               "each quote inside a quoted field.";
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
    // Columns count from zero, so a row of 5 fields reaches columns 0 to 4 and a value in column 5
    // is the first it can lack.
    if (row.fieldCount() < layout.columnCount) {
        // The value whose column comes first among those the row does not reach.
        std::optional<std::size_t> missing;
        for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
            const std::size_t column = layout.valueColumn[value];
            // The exchange order need not be the order of the columns, so the lowest column past
            // the row's end is searched for. With 3 fields and values in columns 5 and 3, the
            // second replaces the first and is the one named.
            if (column >= row.fieldCount() && (!missing || column < layout.valueColumn[*missing])) {
                missing = value;
            }
        }
        if (missing) {
            return note + ": " + valueName(*missing) + " is missing.";
        }
        // The demand is looked at only once all the section's values are within the row, so a
        // missing value is named before a missing Mu whatever their columns.
        if (layout.demandColumn && *layout.demandColumn >= row.fieldCount()) {
            return note + ": value Mu is missing.";
        }
    } else {
        // outcomeOfRow sends a longer row here only when textBeyondKept reports text; extra cells
        // that are empty do not make a fault.
        return note + ", and text beyond the header's columns.";
    }
    return note + ".";
}

std::string noResultNote(const SectionParameters& section, const AnalysisWorking& working) {
    // The reason is read from the working that the failed analysis left. Where the run did not ask
    // for the working, outcomeOfRow repeats the analysis to fill it before it calls this.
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
        // Leaves the switch for the last return, which words this fault.
        break;
    }
    return "No result: " + step + " of the analysis leaves the range of a double.";
}

void addSentence(std::string& note, const std::string& sentence) {
    // The blank goes in front of the new sentence and only when one stands before it, so a note
    // has none at either end.
    if (!note.empty()) {
        note += ' ';
    }
    note += sentence;
}

std::string checkNotApplicableNote(CheckNotApplicable reason) {
    return "The check by strain compatibility does not apply: " +
           std::string(notApplicableText(reason)) + ".";
}

namespace {

// A value of the schedule as it reads back: its shortest digits.
std::string given(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string fixed(double value, int decimals) {
    return fixedText(value, decimals, ".");
}

constexpr std::string_view kNotReal = "; this is not a real section.";

// Quotes the value that puts the section outside the physical domain, as the user gave it, so that
// the cell can be found in the schedule.
std::string notPhysicalNote(CheckNotApplicable reason, const SectionParameters& s) {
    const auto notPositive = [](std::string_view name, double value, std::string_view unit) {
        return "Caution: " + std::string(name) + " (" + given(value) + " " + std::string(unit) +
               ") is not positive" + std::string(kNotReal);
    };
    switch (reason) {
    case CheckNotApplicable::WidthNotPositive:
        return notPositive("b", s.b, "mm");
    case CheckNotApplicable::DepthNotPositive:
        return notPositive("d", s.d, "mm");
    case CheckNotApplicable::TensionBarsNotPositive:
        return notPositive("As", s.As, "mm2");
    case CheckNotApplicable::SteelStrengthNotPositive:
        return notPositive("fy", s.fy, "MPa");
    case CheckNotApplicable::ConcreteStrengthNotPositive:
        return notPositive("fc", s.fc, "MPa");
    case CheckNotApplicable::CompressionBarsNegative:
        return "Caution: A's (" + given(s.AsPrime) + " mm2) is negative" + std::string(kNotReal);
    case CheckNotApplicable::CompressionDepthOutside:
        // One reason covers both ends of the range of d'. A d' of -5 is told as negative; a d' of
        // 500 with d = 450 is told against d, and so is a d' equal to d.
        if (s.dPrime < 0) {
            return "Caution: d' (" + given(s.dPrime) + " mm) is negative" + std::string(kNotReal);
        }
        return "Caution: d' (" + given(s.dPrime) + " mm) is not less than d (" + given(s.d) +
               " mm)" + std::string(kNotReal);
    case CheckNotApplicable::NotFinite:
    case CheckNotApplicable::NoNeutralAxis:
    case CheckNotApplicable::OutOfRange:
        // These reasons point to no single input, so they get the general sentence below.
        break;
    }
    return "Caution: this is not a real section.";
}

} // namespace

std::string negativeDemandNote(const std::string& excerpt) {
    return "value Mu (\"" + excerpt + "\") is negative; a factored moment is zero or more.";
}

// caution.value changes its meaning with the kind: a percentage for AboveCheck, As,min in mm2 for
// BelowMinimumSteel and the strain eps t for NotTensionControlled.
std::string cautionNote(const Caution& caution, const SectionParameters& section,
                        const StrainCheckOutcome& check) {
    switch (caution.kind) {
    case CautionKind::NotPhysical:
        // A caution without a reason is treated as NotFinite, which leads to the general sentence.
        return notPhysicalNote(caution.reason.value_or(CheckNotApplicable::NotFinite), section);
    case CautionKind::AboveCheck: {
        // The check holds either a StrainCheck or the reason it does not apply; with a reason
        // there is no moment to quote and a question mark takes its place.
        const auto* checked = std::get_if<StrainCheck>(&check);
        return "Caution: Mn is " + fixed(caution.value, 1) + " % above strain compatibility (" +
               (checked != nullptr ? fixed(checked->Mn, 2) : std::string("?")) + " kN-m).";
    }
    case CautionKind::BelowMinimumSteel: {
        std::string note = "Caution: As (" + given(section.As) +
                           " mm2) is below As,min = " + fixed(caution.value, 2) +
                           " mm2 (ACI 318-19 9.6.1.2)";
        // Without a required area the 4/3 waiver cannot be judged, so the note says what would
        // allow it. With one, the note gives the figure that As was held against.
        if (!caution.AsRequired) {
            return note + "; 9.6.1.3 waives it where As is at least 4/3 of the As that the "
                          "analysis requires, which a Mu column lets the program check.";
        }
        return note + ", and not 4/3 of As,req = " + fixed(*caution.AsRequired, 2) +
               " mm2 for Mu, which would waive it (9.6.1.3).";
    }
    case CautionKind::NotTensionControlled: {
        // The yield strain is the stress over the modulus, both in MPa. With fy = 420 and a
        // modulus of 200000 it is 0.0021, and the transition zone then ends at 0.0051.
        const double epsTy = section.fy / kSteelModulus;
        const bool compression = caution.strainClass == StrainClass::CompressionControlled;
        // phi is constant for a compression-controlled section, so two decimals show it whole; in
        // the transition zone it changes with eps t and needs four.
        const std::string phi = fixed(phiOf(caution.value, epsTy), compression ? 2 : 4);
        if (compression) {
            return "Caution: the section is compression-controlled (eps t = " +
                   fixed(caution.value, 5) + " <= eps ty = " + fixed(epsTy, 5) +
                   ", ACI 318-19 Table 21.2.2), phi = " + phi + ".";
        }
        return "Caution: the section is in the transition zone (eps t = " +
               fixed(caution.value, 5) + ", below eps ty + 0.003 = " + fixed(epsTy + 0.003, 5) +
               ", ACI 318-19 Table 21.2.2), phi = " + phi + ".";
    }
    }
    return {};
}

// Both shortfalls can hold at once and then share one sentence, joined by ", and"; with only the
// second, the text follows the colon directly.
std::string notOkNote(const VerdictOf& verdict, const DesignStrength& strength, double Mu) {
    std::string note = "NOT OK:";
    if (verdict.shortOfDemand) {
        note += " phi Mn = " + fixed(strength.phiMn, 2) +
                " kN-m is less than Mu = " + fixed(Mu, 2) + " kN-m";
    }
    if (verdict.notTensionControlled) {
        note += verdict.shortOfDemand ? ", and" : "";
        note += " the verdict asks a tension-controlled section (eps t >= eps ty + 0.003)";
    }
    return note + ".";
}
