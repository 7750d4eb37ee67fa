#pragma once

#include <string>
#include <string_view>
#include <variant>

// The field rule: how one value written as text in a file (default.txt, a schedule's cell) is
// read, and how a value that cannot be read is named in a message.

// Why a field holds no value.
enum class FieldFault {
    NotANumber, // empty, or not wholly a decimal number
    OutOfRange, // a decimal number beyond the range of a double
};

// The text without the blanks and tabs around it, as the readers take a value.
[[nodiscard]] inline std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal number that makes up the whole of the field: optional sign, digits with at most one
// point, optional exponent. A magnitude too small for a double gives the nearest value, a
// subnormal or a signed zero; one too large gives OutOfRange; anything else NotANumber.
// readFieldValue gives the value or the fault through its arguments, true with the value: a
// variant that holds a double comes back through memory, which costs more than the reading
// itself where a schedule's every value passes here.
[[nodiscard]] bool readFieldValue(std::string_view field, double& value, FieldFault& fault);
[[nodiscard]] inline std::variant<double, FieldFault> fieldValue(std::string_view field) {
    double value = 0;
    FieldFault fault{};
    if (!readFieldValue(field, value, fault)) {
        return fault;
    }
    return value;
}

// The field as it can stand inside a one-line message, as the messages quote a bad value: at
// most 30 bytes of it, cut on a character boundary and marked "…" where cut, and "?" for what
// is not printable text.
[[nodiscard]] std::string excerptOf(std::string_view field);

// What is wrong with one value, as a sentence that the messages share: name says which value
// ("value 3"), excerpt is the field as excerptOf gives it, empty for an empty field. For
// example: value 3 ("12abc") is not a number.
[[nodiscard]] std::string valueFaultText(std::string_view name, FieldFault fault,
                                         const std::string& excerpt);
