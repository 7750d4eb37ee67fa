/*
 * Turns bytes that arrive in pieces into UTF-8 and hands them to a sink. feed first settles
 * whether a byte-order mark opens the input; passOn then routes each piece by encoding_, and UTF-8
 * goes through decide until its first character beyond ASCII. held_ serves these stages in turn,
 * for a possible mark, a cut character or the odd byte of a UTF-16 unit, and each empties it
 * before the next uses it. finish has to follow the last feed, or held bytes are lost. The sink
 * may be given views of temporary buffers, so it must copy what it keeps.
 */
#include "input_encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Asks only about unfinished marks: a whole mark gives false, so feed goes on to recognise it. No
// bytes at all count as a possible start.
bool mayBeMarkStart(std::string_view bytes) {
    return (bytes.size() < kUtf8Mark.size() && kUtf8Mark.starts_with(bytes)) ||
           (bytes.size() < kUtf16LittleMark.size() &&
            (kUtf16LittleMark.starts_with(bytes) || kUtf16BigMark.starts_with(bytes)));
}

unsigned byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Whether the bytes from `at` open a well-formed UTF-8 character; none when they end before it
// is known.
std::optional<bool> wellFormedAt(std::string_view bytes, std::size_t at) {
    const unsigned lead = byteAt(bytes, at);
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could open only overlong forms, and
    // leads above 0xF4 lie past the last code point.
    const std::size_t length = lead >= 0xC2U && lead <= 0xDFU   ? 2
                               : lead >= 0xE0U && lead <= 0xEFU ? 3
                               : lead >= 0xF0U && lead <= 0xF4U ? 4
                                                                : 0;
    if (length == 0) {
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Reached only while the bytes so far fit: E9 alone gives none, but E9 20 gives false at
        // once, since 0x20 cannot continue a character.
        if (at + i >= bytes.size()) {
            return std::nullopt;
        }
        const unsigned next = byteAt(bytes, at + i);
        // The second byte also rules out overlong forms, surrogates and code points past
        // U+10FFFF.
        const unsigned low = i == 1 && lead == 0xE0U   ? 0xA0U
                             : i == 1 && lead == 0xF0U ? 0x90U
                                                       : 0x80U;
        const unsigned high = i == 1 && lead == 0xEDU   ? 0x9FU
                              : i == 1 && lead == 0xF4U ? 0x8FU
                                                        : 0xBFU;
        if (next < low || next > high) {
            return false;
        }
    }
    return true;
}

// Where the first byte beyond ASCII stands, or the size: eight bytes are looked at together, as
// a file of plain ASCII is looked at whole.
std::size_t firstBeyondAscii(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    // Finds the exact byte in the word that stopped the loop above, and also walks the last bytes,
    // too few to fill a word.
    while (at < bytes.size() && byteAt(bytes, at) < 0x80U) {
        ++at;
    }
    return at;
}

// Expects a code point up to U+10FFFF that is no surrogate, which fromUtf16 sees to. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

InputDecoder::InputDecoder(Sink sink) : sink_(std::move(sink)) {}

// Defined here because the header only declares QStringDecoder, and unique_ptr needs the whole
// type to delete it.
InputDecoder::~InputDecoder() = default;

void InputDecoder::feed(std::string_view bytes) {
    if (!markKnown_) {
        // The first piece is mostly whole enough to tell the mark without a copy.
        std::string first;
        // A piece shorter than the longest mark is gathered in held_ until it completes a mark or
        // can no longer be one.
        if (!held_.empty() || bytes.size() < kUtf8Mark.size()) {
            held_ += bytes;
            if (mayBeMarkStart(held_)) {
                return;
            }
            // held_ must be empty from here on, as decide and fromUtf16 would take its content for
            // part of a character. first is declared outside this block because bytes goes on
            // pointing into it.
            first = std::move(held_);
            held_.clear();
            bytes = first;
        }
        markKnown_ = true;
        if (bytes.starts_with(kUtf8Mark)) {
            byteOrderMark_ = true;
            bytes.remove_prefix(kUtf8Mark.size());
        } else if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) {
            byteOrderMark_ = true;
            encoding_ = bytes.starts_with(kUtf16LittleMark) ? InputEncoding::Utf16LittleEndian
                                                            : InputEncoding::Utf16BigEndian;
            bytes.remove_prefix(kUtf16LittleMark.size());
        }
        passOn(bytes, false);
        return;
    }
    passOn(bytes, false);
}

void InputDecoder::finish() {
    // The input ended while its bytes could still open a mark, so they are taken as text: a lone
    // EF is an incomplete character and ends up as Windows-1252.
    if (!markKnown_) {
        markKnown_ = true;
        const std::string first = std::move(held_);
        held_.clear();
        passOn(first, true);
        return;
    }
    // An empty last piece makes decide or fromUtf16 settle what it still holds.
    passOn({}, true);
}

void InputDecoder::passOn(std::string_view bytes, bool atEnd) {
    switch (encoding_) {
    case InputEncoding::Utf16LittleEndian:
    case InputEncoding::Utf16BigEndian:
        fromUtf16(bytes, atEnd);
        return;
    case InputEncoding::Windows1252:
        fromWindows1252(bytes);
        return;
    case InputEncoding::Utf8:
        break;
    }
    if (asciiSoFar_) {
        decide(bytes, atEnd);
    } else if (!bytes.empty()) {
        sink_(bytes);
    }
}

// Until the first byte beyond ASCII, the bytes are the same in UTF-8 and Windows-1252; that
// byte's character settles which it is, for the whole file.
void InputDecoder::decide(std::string_view bytes, bool atEnd) {
    std::string joined;
    if (!held_.empty()) {
        joined = std::move(held_);
        held_.clear();
        joined += bytes;
        bytes = joined;
    }
    const std::size_t at = firstBeyondAscii(bytes);
    if (at == bytes.size()) {
        if (!bytes.empty()) {
            sink_(bytes);
        }
        return;
    }
    const std::optional<bool> wellFormed = wellFormedAt(bytes, at);
    // The character is cut by the end of the piece. With "caf" and C3, "caf" goes out now and C3
    // waits for the next piece, to be joined and judged again.
    if (!wellFormed && !atEnd) {
        if (at > 0) {
            sink_(bytes.substr(0, at));
        }
        held_ = bytes.substr(at);
        return;
    }
    // No answer at the end of the input counts as not UTF-8. Once one character is well formed,
    // later bytes go to the sink unchecked, and a piece given to it may end inside a character.
    if (wellFormed.value_or(false)) {
        asciiSoFar_ = false;
        sink_(bytes);
        return;
    }
    if (at > 0) {
        sink_(bytes.substr(0, at));
    }
    // From now on passOn sends each piece straight to fromWindows1252; nothing sets the encoding
    // back.
    encoding_ = InputEncoding::Windows1252;
    fromWindows1252(bytes.substr(at));
}

void InputDecoder::fromUtf16(std::string_view bytes, bool atEnd) {
    text_.clear();
    const bool little = encoding_ == InputEncoding::Utf16LittleEndian;
    const auto unitOf = [little](unsigned first, unsigned second) {
        return static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
    };
    const auto take = [this](char16_t unit) {
        // A high surrogate waits here for its partner, even across pieces. D83D followed by DE00
        // gives 0x10000 + 0xF400 + 0x200, which is U+1F600. When another unit follows, the lone
        // one becomes a replacement character and the new unit is still handled by itself below.
        if (highSurrogate_) {
            const char16_t high = *highSurrogate_;
            highSurrogate_.reset();
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(text_, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            text_ += kReplacement;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            text_ += kReplacement;
        } else {
            appendUtf8(text_, unit);
        }
    };
    std::size_t at = 0;
    // An odd byte left by the last piece is the first half of a unit, so pairing in this piece
    // starts at its second byte.
    if (!held_.empty() && !bytes.empty()) {
        take(unitOf(byteAt(held_, 0), byteAt(bytes, 0)));
        held_.clear();
        at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2) {
        take(unitOf(byteAt(bytes, at), byteAt(bytes, at + 1)));
    }
    if (at < bytes.size()) {
        held_ = bytes.substr(at);
    }
    // A lone high surrogate and an odd byte left together at the end give one replacement
    // character, not two.
    if (atEnd && (highSurrogate_ || !held_.empty())) {
        highSurrogate_.reset();
        held_.clear();
        text_ += kReplacement;
    }
    if (!text_.empty()) {
        sink_(text_);
    }
}

// Through Qt's codec (ICU's table), which maps every byte.
void InputDecoder::fromWindows1252(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    // Made at the first need and then kept, so input in the other encodings never creates it.
    if (!windows1252_) {
        windows1252_ = std::make_unique<QStringDecoder>("windows-1252");
    }
    const QString text =
        windows1252_->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QByteArray utf8 = text.toUtf8();
    sink_(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
