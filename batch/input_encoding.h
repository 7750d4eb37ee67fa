#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QStringDecoder;

// The encodings in which spreadsheets write a schedule.
enum class InputEncoding : std::uint8_t {
    Utf8,
    Utf16LittleEndian, // with its byte-order mark, as Excel's "Unicode text"
    Utf16BigEndian,    // with its byte-order mark
    Windows1252,       // a file whose first bytes beyond ASCII are no UTF-8
};

// A schedule's bytes made UTF-8 as they come, in pieces of any size: UTF-8 with or without a
// byte-order mark as it stands, UTF-16 after its mark, and Windows-1252 where the first bytes
// beyond ASCII are not UTF-8 (the bytes before them read the same either way). The mark is not
// passed on; hadByteOrderMark tells of it.
class InputDecoder {
public:
    using Sink = std::function<void(std::string_view utf8)>;

    explicit InputDecoder(Sink sink);
    ~InputDecoder();
    InputDecoder(const InputDecoder&) = delete;
    InputDecoder& operator=(const InputDecoder&) = delete;

    void feed(std::string_view bytes);
    // The end of the input: what was held back for a character still being read is given.
    void finish();

    // Known once it is: at the first bytes for a mark, at the first bytes beyond ASCII for
    // Windows-1252; UTF-8 until then.
    [[nodiscard]] InputEncoding encoding() const { return encoding_; }
    [[nodiscard]] bool hadByteOrderMark() const { return byteOrderMark_; }

private:
    void decide(std::string_view bytes, bool atEnd);
    void passOn(std::string_view bytes, bool atEnd);
    void fromUtf16(std::string_view bytes, bool atEnd);
    void fromWindows1252(std::string_view bytes);

    Sink sink_;
    InputEncoding encoding_ = InputEncoding::Utf8;
    bool byteOrderMark_ = false;
    bool markKnown_ = false; // whether the first bytes have been looked at for a mark
    bool asciiSoFar_ = true; // no byte beyond ASCII yet, so Windows-1252 is still possible
    std::string held_;       // bytes of a character not yet whole
    std::string text_;       // the UTF-8 made of the bytes of one feed
    std::optional<char16_t> highSurrogate_;
    std::unique_ptr<QStringDecoder> windows1252_;
};
