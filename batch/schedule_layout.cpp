#include "schedule_layout.h"

#include "field_value.h"
#include "row_notes.h"

#include <optional>
#include <string_view>

namespace {

std::string_view trimmedName(std::string_view name) {
    return withoutBlanks(name);
}

std::optional<std::size_t> valueOfColumnName(std::string_view name) {
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (name == kExchangeOrder[value].symbol || name == kExchangeOrder[value].label) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::variant<ScheduleLayout, std::string> layoutOfHeader(const ScheduleRecord& header) {
    if (header.fault() != RecordFault::None) {
        return "the header row cannot be read. " + recordFaultNote(header.fault());
    }
    if (header.fieldCount() > header.keptCount()) {
        return "the header has more than " + std::to_string(kHeaderColumnLimit) + " columns.";
    }
    ScheduleLayout layout;
    layout.columnCount = header.fieldCount();
    std::array<std::optional<std::size_t>, kExchangeOrder.size()> found{};
    for (std::size_t column = 0; column < header.keptCount(); ++column) {
        const std::string_view name = trimmedName(header.field(column));
        if (name == kDemandSymbol || name == kDemandLabel) {
            if (layout.demandColumn) {
                return "the header names Mu twice, in columns " +
                       std::to_string(*layout.demandColumn + 1) + " and " +
                       std::to_string(column + 1) + ".";
            }
            layout.demandColumn = column;
            continue;
        }
        const auto value = valueOfColumnName(name);
        if (!value) {
            continue;
        }
        if (found[*value]) {
            return "the header names " + std::string(kExchangeOrder[*value].symbol) +
                   " twice, in columns " + std::to_string(*found[*value] + 1) + " and " +
                   std::to_string(column + 1) + ".";
        }
        found[*value] = column;
    }
    std::string missing;
    for (std::size_t value = 0; value < kExchangeOrder.size(); ++value) {
        if (found[value]) {
            layout.valueColumn[value] = *found[value];
            continue;
        }
        missing += missing.empty() ? "" : ", ";
        missing += std::string(kExchangeOrder[value].symbol) + " (\"" +
                   std::string(kExchangeOrder[value].symbol) + "\" or \"" +
                   std::string(kExchangeOrder[value].label) + "\")";
    }
    if (!missing.empty()) {
        return "the header has no column for " + missing + ".";
    }
    return layout;
}
