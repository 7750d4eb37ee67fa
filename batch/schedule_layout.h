#pragma once

#include "schedule_reader.h"
#include "section.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The widest header that a schedule may have; it bounds what one row can hold.
inline constexpr std::size_t kHeaderColumnLimit = 4096;

// Where each of the seven values stands in the rows of a schedule, in the exchange order.
struct ScheduleLayout {
    std::size_t columnCount = 0;
    std::array<std::size_t, kExchangeOrder.size()> valueColumn{};
    // The factored moment Mu, kN-m, where the schedule has a column "Mu" or "Mu (kN-m)".
    std::optional<std::size_t> demandColumn;
};

// The names of the demand's column.
inline constexpr std::string_view kDemandSymbol = "Mu";
inline constexpr std::string_view kDemandLabel = "Mu (kN-m)";

// The layout that a header row gives, or why it gives none: a value with no column, or with
// two. A column is a value's when its name, blanks around it aside, is the value's symbol or
// its window label, letter case as it stands.
[[nodiscard]] std::variant<ScheduleLayout, std::string>
layoutOfHeader(const ScheduleRecord& header);
