/*
 * Feeds arbitrary bytes to parseNumber and sends a value that comes back through formatNumber and
 * formatMoment. Input without a value ends the run early with 0; a property that does not hold
 * prints the text concerned and aborts, which the fuzzer records as a crash.
 */
#include "conversions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view text) {
    // A string_view has no terminator, so the length goes along as the precision, which printf
    // takes as an int.
    std::fprintf(stderr, "%.*s: \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

bool isMomentPattern(std::string_view text, std::string_view separator) {
    const auto at = text.rfind(separator);
    if (at == std::string_view::npos || text.size() - at - separator.size() != 2) {
        return false;
    }
    // The two decimals found above guarantee that the text is not empty, so front() has a
    // character to read.
    const std::size_t sign = text.front() == '-' ? 1 : 0;
    if (at < sign + 2) {
        return false;
    }
    const std::string digits =
        std::string(text.substr(sign, at - sign)) + std::string(text.substr(at + separator.size()));
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto value = parseNumber(input);
    if (!value) {
        return 0;
    }
    if (!std::isfinite(*value)) {
        fail("not a finite value", input);
    }
    const std::string text = formatNumber(*value);
    const auto readBack = parseNumber(text);
    if (!readBack) {
        fail("box text gives no value", text);
    }
    // Texts are compared, not doubles: 1/3 is written as 0.333333333333333, which reads back as a
    // slightly different double but gives the same text again.
    if (formatNumber(*readBack) != text) {
        fail("box text reads back to another value", text);
    }
    const std::string moment = formatMoment(*value, "\xD9\xAB");
    if (!isMomentPattern(moment, "\xD9\xAB")) {
        fail("moment off its pattern", moment);
    }
    return 0;
}
