#pragma once

// The bytes that RFC 4180 gives a meaning outside quotes, found quickly: the reader looks for
// them to split a record, the writer to know whether a field needs quotes. The delimiter is the
// file's own (a comma, a semicolon or a tab), known only at run time.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace csv_bytes {

// What a byte means outside a quoted field. Blanks are ordinary: around an unquoted field they
// are part of its text. kComma is the delimiter, whichever it is.
enum ByteClass : std::uint8_t { kOrdinary, kComma, kLineEnd, kQuote };

inline constexpr std::array<ByteClass, 256> kByteClass = [] {
    std::array<ByteClass, 256> table{};
    table['\r'] = kLineEnd;
    table['\n'] = kLineEnd;
    table['"'] = kQuote;
    return table;
}();

inline ByteClass classOf(char c, char delimiter) {
    return c == delimiter ? kComma : kByteClass[static_cast<unsigned char>(c)];
}

inline bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Eight bytes are looked at together, as one word: the runs between commas are short, and the
// ends of runs of random length would mislead a branch taken a byte at a time.
inline constexpr std::size_t kWord = sizeof(std::uint64_t);

// The high bit of each byte of the word that is `c`, of no other.
inline std::uint64_t marksOf(std::uint64_t word, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101U;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FU;
    // Exact for every byte: the sum never carries from one byte into the next.
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x | kLows);
}

// The high bit of each byte of the word that is the delimiter, a quote or a line end, of no
// other.
inline std::uint64_t specialMarks(std::uint64_t word, char delimiter) {
    return marksOf(word, delimiter) | marksOf(word, '"') | marksOf(word, '\r') |
           marksOf(word, '\n');
}

// The same without the delimiter: where a line that holds no quote ends.
inline std::uint64_t quoteOrLineEndMarks(std::uint64_t word) {
    return marksOf(word, '"') | marksOf(word, '\r') | marksOf(word, '\n');
}

// The bytes from `at` as an unsigned number of their size whose lowest byte is the first.
template <class Unsigned>
Unsigned littleEndianAt(const char* at) {
    Unsigned value = 0;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof value == 8) {
            value = __builtin_bswap64(value);
        } else if constexpr (sizeof value == 4) {
            value = __builtin_bswap32(value);
        } else if constexpr (sizeof value == 2) {
            value = __builtin_bswap16(value);
        }
    }
    return value;
}

// The bytes from `at` as a word whose lowest byte is the first, bytes past end as zero (which
// is none of the special ones).
inline std::uint64_t wordAt(const char* at, const char* end) {
    const auto size = static_cast<std::size_t>(end - at);
    if (size >= kWord) {
        return littleEndianAt<std::uint64_t>(at);
    }
    // The end of a run is read in loads of fixed size: a copy of a size known only here would
    // be a call into the library, on almost every field.
    std::uint64_t word = 0;
    unsigned shift = 0;
    if ((size & 4U) != 0) {
        word = littleEndianAt<std::uint32_t>(at);
        at += 4;
        shift = 32;
    }
    if ((size & 2U) != 0) {
        word |= std::uint64_t{littleEndianAt<std::uint16_t>(at)} << shift;
        at += 2;
        shift += 16;
    }
    if ((size & 1U) != 0) {
        word |= std::uint64_t{static_cast<unsigned char>(*at)} << shift;
    }
    return word;
}

// The first marked byte of the word read at `word`.
inline const char* markedByte(const char* word, std::uint64_t marks) {
    return word + (std::countr_zero(marks) / 8);
}

// The first delimiter, quote or line end at or after `at`, or end.
inline const char* nextSpecial(const char* at, const char* const end, char delimiter) {
    for (; at < end; at += kWord) {
        if (const std::uint64_t marks = specialMarks(wordAt(at, end), delimiter)) {
            return std::min(markedByte(at, marks), end);
        }
    }
    return end;
}

// The first quote or line end at or after `at`, or end.
inline const char* nextQuoteOrLineEnd(const char* at, const char* const end) {
    for (; at < end; at += kWord) {
        if (const std::uint64_t marks = quoteOrLineEndMarks(wordAt(at, end))) {
            return std::min(markedByte(at, marks), end);
        }
    }
    return end;
}

inline bool holdsSpecial(std::string_view text, char delimiter) {
    return nextSpecial(text.data(), text.data() + text.size(), delimiter) !=
           text.data() + text.size();
}

} // namespace csv_bytes
