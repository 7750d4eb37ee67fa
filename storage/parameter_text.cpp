/*
 * Converts a parameter record to and from comma- and line-separated numbers, with kExchangeOrder
 * deciding which member each position fills in both directions. Reading stops at the first fault
 * or once every position is filled, so later text is ignored. Value numbers reported to callers
 * count from 1.
 */
#include "parameter_text.h"

#include "field_value.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace {

using Kind = StorageError::Kind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The parameter file's own fault for a value that the field rule refuses.
Kind kindOf(FieldFault fault) {
    return fault == FieldFault::OutOfRange ? Kind::OutOfRange : Kind::NotANumber;
}

StorageError textError(Kind kind, int valueNumber, std::string detail) {
    StorageError error{kind, {}, std::move(detail)};
    error.valueNumber = valueNumber;
    return error;
}

} // namespace

std::variant<SectionParameters, StorageError> parametersFromText(std::string_view text,
                                                                 bool moreFollows) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    SectionParameters record{};
    int found = 0;
    bool atLineStart = true;
    std::size_t at = 0;
    while (found < static_cast<int>(kExchangeOrder.size())) {
        const std::size_t end = text.find_first_of(",\r\n", at);
        const bool atTextEnd = end == std::string_view::npos;
        // With more input beyond this buffer, a field touching its end may be cut short: "12"
        // could be the start of "125". It is refused, not parsed.
        if (atTextEnd && moreFollows) {
            return StorageError{Kind::TooLarge, {}, {}};
        }
        const std::string_view field =
            withoutBlanks(text.substr(at, atTextEnd ? std::string_view::npos : end - at));
        const bool endsLine = atTextEnd || isLineEnd(text[end]);
        // Only a wholly blank line is skipped. This also absorbs CRLF: '\r' ends the field, then
        // '\n' yields an empty one at line start. In "1,,2" or "1,\r\n" the gap follows a comma,
        // so it counts as a missing value 2.
        if (field.empty() && atLineStart && endsLine) {
            if (atTextEnd) {
                break;
            }
            at = end + 1;
            continue;
        }
        const int valueNumber = found + 1;
        if (field.empty()) {
            return textError(Kind::NotANumber, valueNumber, {});
        }
        const auto value = fieldValue(field);
        if (const auto* fault = std::get_if<FieldFault>(&value)) {
            return textError(kindOf(*fault), valueNumber, excerptOf(field));
        }
        record.*kExchangeOrder[static_cast<std::size_t>(found)].member = std::get<double>(value);
        ++found;
        if (atTextEnd) {
            break;
        }
        atLineStart = endsLine;
        at = end + 1;
    }
    // Reached with too few values when the text ends early, including empty text, which reports 0
    // found.
    if (found < static_cast<int>(kExchangeOrder.size())) {
        StorageError error{Kind::TooFewValues, {}, {}};
        error.valuesFound = found;
        return error;
    }
    return record;
}

// Gives the 1-based position of the first infinity or NaN, or nullopt if all are finite.
std::optional<int> firstNonFiniteValue(const SectionParameters& record) {
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i) {
        if (!std::isfinite(record.*kExchangeOrder[i].member)) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

std::string parameterFileText(const SectionParameters& record) {
    std::string text;
    text.reserve(200);
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i) {
        // 24 characters hold the longest shortest form, as -2.2250738585072014e-308.
        char digits[32];
        // Without a precision argument, to_chars writes the shortest digits that read back to the
        // same double, regardless of locale. It adds no terminator, hence the append up to
        // result.ptr.
        const auto result =
            std::to_chars(digits, digits + sizeof digits, record.*kExchangeOrder[i].member);
        text.append(digits, result.ptr);
        // Indexes count from 0, so the fifth and seventh values end their lines.
        text += (i == 4 || i == 6) ? "\r\n" : ",";
    }
    return text;
}
