/*
 * Finds which column of a schedule holds which value, and recognises the rows around the data that
 * are blank or hold only units. readHeader brings each cell to a common spelling, matches it
 * against the symbols and labels of the exchange order, and returns either a layout or one message
 * that says why there is none. The helpers before it build the hints in that message: a name in
 * the wrong letter case, or a delimiter that would have split the row. isUnitsRow needs the layout
 * that a successful readHeader gave, while holdsOnlyBlanks works on any row.
 */
#include "schedule_layout.h"

#include "field_value.h"
#include "row_notes.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// The name as it is compared: blanks around it aside, a superscript two a plain one, as
// spreadsheets in other encodings than UTF-8 and keyboards without it write "mm2".
std::string comparedName(std::string_view name) {
    const std::string_view trimmed = withoutBlanks(name);
    std::string compared;
    compared.reserve(trimmed.size());
    for (std::size_t at = 0; at < trimmed.size(); ++at) {
        // The superscript two is two bytes in UTF-8, so the match also steps over the second one:
        // the four bytes of "mm²" become "mm2". At the last byte substr gives a single character,
        // which cannot match.
        if (trimmed.substr(at, 2) == "\xC2\xB2") {
            compared += '2';
            ++at;
        } else {
            compared += trimmed[at];
        }
    }
    return compared;
}

// The name must have been through comparedName. The symbols and labels are compared as they stand
// in the table, so a superscript two in one of them would never match.
std::optional<std::size_t> valueOfColumnName(std::string_view name) {
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (name == kExchangeOrder[value].symbol || name == kExchangeOrder[value].label) {
            return value;
        }
    }
    return std::nullopt;
}

bool equalButForCase(std::string_view a, std::string_view b) {
    // Only the letters A to Z are folded, by their distance of 32 in ASCII; other bytes, those of
    // UTF-8 among them, must be equal.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The sizes are compared first because std::equal takes the length of a alone and would read
    // past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

// A header cell that is the value's symbol or label but for letter case: not taken, as a "D" is
// often the total depth, but named, as it is the commonest reason a value goes missing.
std::string caseHint(const ScheduleRecord& header, std::size_t value) {
    const std::string_view symbol = kExchangeOrder[value].symbol;
    const std::string_view label = kExchangeOrder[value].label;
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const std::string name = comparedName(header.field(column));
        for (const std::string_view wanted : {symbol, label}) {
            if (name != wanted && equalButForCase(name, wanted)) {
                // Starts with a semicolon because readHeader sets it right after the missing
                // value's names. A header cell "FC" where fc is missing gives: "FC" is not "fc";
                // letter case matters.
                return "; \"" + excerptOf(name) + "\" is not \"" + std::string(wanted) +
                       "\"; letter case matters";
            }
        }
    }
    return {};
}

// A header that names none of the values, as it was split: the most common cause is another
// delimiter than the one the file was read with.
std::string splitNote(const ScheduleRecord& header, char delimiter) {
    const std::size_t count = header.fieldCount();
    std::string note = "the header was read as " + std::to_string(count) +
                       (count == 1 ? " column (" : " columns (");
    // Three cells are enough to show how the row was split; the count before them is of all its
    // fields, and an ellipsis stands for the rest.
    for (std::size_t column = 0; column < std::min<std::size_t>(header.keptCount(), 3); ++column) {
        note += column == 0 ? "\"" : ", \"";
        note += excerptOf(header.field(column)) + "\"";
    }
    note += count > 3 ? ", \xE2\x80\xA6)" : ")";
    note += " and names none of b, d', A's, d, As, fy, fc";
    for (const auto& [other, option] :
         {std::pair{',', "','"}, std::pair{';', "';'"}, std::pair{'\t', "tab"}}) {
        // The delimiter in use can still occur inside a quoted cell, so finding it there would
        // tell nothing.
        if (other == delimiter) {
            continue;
        }
        for (std::size_t column = 0; column < header.keptCount(); ++column) {
            // A header "b;d;As" read with the comma is one cell that holds semicolons, so ';' is
            // suggested. Where several delimiters occur, the first in the order comma, semicolon,
            // tab wins.
            if (header.field(column).find(other) != std::string_view::npos) {
                return note + "; try --delimiter " + option + ".";
            }
        }
    }
    return note + ".";
}

bool isUnit(std::string_view cell) {
    std::string text = comparedName(cell);
    // The size test keeps front and back off an empty cell. The inner text is trimmed again, so "(
    // mm² )" counts as mm2.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = comparedName(std::string_view(text).substr(1, text.size() - 2));
    }
    return text == "mm" || text == "mm2" || text == "MPa" || text == "kN-m";
}

} // namespace

HeaderReading readHeader(const ScheduleRecord& header, char delimiter) {
    HeaderReading reading;
    std::array<std::optional<std::size_t>, kExchangeOrder.size()> found{};
    std::optional<std::string> twice;
    ScheduleLayout layout;
    layout.columnCount = header.fieldCount();
    // The whole row is searched before anything is refused, so valuesNamed is right even when the
    // layout comes back as a message.
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const std::string name = comparedName(header.field(column));
        if (name == kDemandSymbol || name == kDemandLabel) {
            if (layout.demandColumn && !twice) {
                twice = "the header names Mu twice, in columns " +
                        std::to_string(*layout.demandColumn + 1) + " and " +
                        std::to_string(column + 1) + ".";
            }
            // A second Mu overwrites the first, which does no harm: twice is set by then and the
            // layout is not returned.
            layout.demandColumn = column;
            continue;
        }
        const auto value = valueOfColumnName(name);
        if (!value) {
            continue;
        }
        if (found[*value]) {
            // Only the first repeat is told, with columns counted from one: "b, d, b" gives
            // columns 1 and 3. valuesNamed counts different values, here 2.
            if (!twice) {
                twice = "the header names " + std::string(kExchangeOrder[*value].symbol) +
                        " twice, in columns " + std::to_string(*found[*value] + 1) + " and " +
                        std::to_string(column + 1) + ".";
            }
            continue;
        }
        found[*value] = column;
        ++reading.valuesNamed;
    }
    if (header.fault() != RecordFault::None) {
        reading.layout = "the header row cannot be read. " + recordFaultNote(header.fault());
        return reading;
    }
    // Names in columns past the kept ones were not searched, so this is told before any doubled or
    // missing name.
    if (header.fieldCount() > header.keptCount()) {
        reading.layout =
            "the header has more than " + std::to_string(kHeaderColumnLimit) + " columns.";
        return reading;
    }
    if (twice) {
        reading.layout = *twice;
        return reading;
    }
    // Mu is not counted among the values, so a header that names it alone is also told as it was
    // split.
    if (reading.valuesNamed == 0) {
        reading.layout = splitNote(header, delimiter);
        return reading;
    }
    // Gathers every missing value, so that the user can mend the header in one go.
    std::string missing;
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (found[value]) {
            layout.valueColumn[value] = *found[value];
            continue;
        }
        missing += missing.empty() ? "" : ", ";
        missing += std::string(kExchangeOrder[value].symbol) + " (\"" +
                   std::string(kExchangeOrder[value].symbol) + "\" or \"" +
                   std::string(kExchangeOrder[value].label) + "\")" + caseHint(header, value);
    }
    if (!missing.empty()) {
        reading.layout = "the header has no column for " + missing + ".";
        return reading;
    }
    // Reached only when each value has exactly one column. The dialect, the dropped columns and
    // plainOutput still have their defaults here.
    reading.layout = layout;
    return reading;
}

bool holdsOnlyBlanks(const ScheduleRecord& row) {
    // A faulty row is not blank, or its fault would pass unseen; text beyond the kept fields is
    // out of the loop's reach and has to be asked for.
    if (row.fault() != RecordFault::None || row.textBeyondKept()) {
        return false;
    }
    for (std::size_t column = 0; column < row.keptCount(); ++column) {
        if (!withoutBlanks(row.field(column)).empty()) {
            return false;
        }
    }
    return true;
}

bool isUnitsRow(const ScheduleRecord& row, const ScheduleLayout& layout) {
    if (row.fault() != RecordFault::None) {
        return false;
    }
    for (const std::size_t column : layout.valueColumn) {
        // A single cell that is no unit, such as a number, makes this an ordinary row. Any of the
        // known units will do under any value, and the demand's cell is not looked at.
        if (column >= row.keptCount() || !isUnit(row.field(column))) {
            return false;
        }
    }
    return true;
}
