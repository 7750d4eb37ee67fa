#include "shortest_number.h"

#include <dragonbox/dragonbox.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The eight decimal digits of a number below 10^8, leading zeros kept, one a byte with the first
// lowest: all at once in one word, where a loop would find a digit a division at a time.
std::uint64_t eightDigits(std::uint32_t number) {
    std::uint64_t lanes = (number / 10000) | (std::uint64_t{number % 10000} << 32);
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007FU; // /100
    lanes = hundreds | ((lanes - (hundreds * 100)) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000FU; // /10
    return (tens | ((lanes - (tens * 10)) << 8)) + 0x3030303030303030U;
}

int decimalDigitCount(std::uint64_t number) {
    static constexpr std::uint64_t kPowersOfTen[] = {1U,
                                                     10U,
                                                     100U,
                                                     1000U,
                                                     10000U,
                                                     100000U,
                                                     1000000U,
                                                     10000000U,
                                                     100000000U,
                                                     1000000000U,
                                                     10000000000U,
                                                     100000000000U,
                                                     1000000000000U,
                                                     10000000000000U,
                                                     100000000000000U,
                                                     1000000000000000U,
                                                     10000000000000000U,
                                                     100000000000000000U,
                                                     1000000000000000000U,
                                                     10000000000000000000U};
    // 1233 / 4096 is just above log10(2): the guess is the count or one more.
    const int guess = (std::bit_width(number | 1U) * 1233) >> 12;
    return guess + 1 - (number < kPowersOfTen[guess] ? 1 : 0);
}

// The digits of a double's shortest significand, below 10^17 (at most 54 bits), right-aligned in
// 24 bytes with leading zeros; the count of its own digits goes to `count`.
void putSignificandDigits(std::uint64_t significand, char* to, std::size_t& count) {
    constexpr std::uint64_t kEight = 100'000'000;
    std::array<std::uint64_t, 3> words = {
        eightDigits(static_cast<std::uint32_t>(significand / (kEight * kEight))),
        eightDigits(static_cast<std::uint32_t>((significand / kEight) % kEight)),
        eightDigits(static_cast<std::uint32_t>(significand % kEight))};
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint64_t& word : words) {
            word = __builtin_bswap64(word);
        }
    }
    std::memcpy(to, words.data(), sizeof words);
    count = static_cast<std::size_t>(decimalDigitCount(significand));
}

} // namespace

void appendNumber(std::string& out, double value) {
    // The shortest digits that read back as the value, in plain decimal form over the range of
    // an engineer's quantities (a force of 400000 N, not 4e+05), in exponent form beyond it.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude >= 1e-4 && magnitude < 1e15;
    if (!plain || magnitude == 0) {
        char text[64];
        const auto written =
            std::to_chars(text, text + sizeof text, value,
                          magnitude == 0 ? std::chars_format::fixed : std::chars_format::general);
        out.append(text, written.ptr);
        return;
    }
    // The same digits as to_chars finds, at a fraction of its cost, which counts with two or
    // more numbers on every row of a schedule; the plain form is then only where the point goes.
    // Every copy below is of a fixed size, between buffers with room for the longest, so that
    // none is a call that must look at a length: such calls cost more than the digits.
    const auto decimal = jkj::dragonbox::to_decimal(value);
    // The digits stand in the first 24 bytes, zeros may follow them, and every copy out of it
    // stays inside.
    char digits[64];
    std::size_t count = 0;
    putSignificandDigits(decimal.significand, digits, count);
    const char* const first = digits + 24 - count;
    // Plain form below 1e15 and from 1e-4: at most 15 digits before the point, at most three
    // zeros after it before the first digit, at most 17 digits in all.
    char text[48];
    char* at = text;
    *at = '-';
    at += decimal.is_negative ? 1 : 0;
    const int wholeDigits = static_cast<int>(count) + decimal.exponent;
    std::size_t length = 0;
    if (decimal.exponent >= 0) {
        std::memset(digits + 24, '0', 16);
        std::memcpy(at, first, 16);
        length = static_cast<std::size_t>(wholeDigits);
    } else if (wholeDigits > 0) {
        const auto split = static_cast<std::size_t>(wholeDigits);
        std::memcpy(at, first, 16);
        at[split] = '.';
        std::memcpy(at + split + 1, first + split, 16);
        length = count + 1;
    } else {
        const auto zeros = static_cast<std::size_t>(-wholeDigits);
        std::memcpy(at, "0.000", 5);
        std::memcpy(at + 2 + zeros, first, 24);
        length = 2 + zeros + count;
    }
    out.append(text, static_cast<std::size_t>(at - text) + length);
}
