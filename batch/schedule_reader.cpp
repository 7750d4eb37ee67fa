#include "schedule_reader.h"

#include "csv_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using namespace csv_bytes;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The quote that closes a quoted field whose text begins at `at`, or null when the bytes at hand
// end before it is known; whether a doubled quote stands in the text.
const char* closingQuote(const char* at, const char* const end, bool& doubled) {
    for (;;) {
        const auto* quote =
            static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
        if (quote == nullptr || quote + 1 == end) {
            return nullptr;
        }
        if (quote[1] != '"') {
            return quote;
        }
        doubled = true;
        at = quote + 2;
    }
}

bool isBlankText(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

void ScheduleRecord::readLine(std::string_view line, std::size_t keptFields, char delimiter) {
    fields_.clear();
    fieldCount_ = 0;
    fault_ = RecordFault::None;
    textBeyondKept_ = false;
    plainText_.reset();
    numeric_.clear();
    const char* const end = line.data() + line.size();
    for (const char* field = line.data();;) {
        const char* const comma = nextSpecial(field, end, delimiter);
        if (fieldCount_ < keptFields) {
            fields_.emplace_back(field, static_cast<std::size_t>(comma - field));
        } else if (comma != field) {
            textBeyondKept_ = true;
        }
        ++fieldCount_;
        if (comma == end) {
            break;
        }
        field = comma + 1;
    }
    if (fieldCount_ == fields_.size()) {
        plainText_ = line;
    }
}

void ScheduleRecord::readCells(std::span<const std::string_view> texts,
                               std::span<const unsigned char> numeric, std::size_t keptFields) {
    const std::size_t kept = std::min(texts.size(), keptFields);
    fields_.assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(kept));
    numeric_.assign(numeric.begin(),
                    numeric.begin() + static_cast<std::ptrdiff_t>(std::min(kept, numeric.size())));
    fieldCount_ = texts.size();
    fault_ = RecordFault::None;
    // As for a line of CSV: any text counts, blanks too, and only empty cells do not.
    textBeyondKept_ = std::any_of(texts.begin() + static_cast<std::ptrdiff_t>(kept), texts.end(),
                                  [](std::string_view text) { return !text.empty(); });
    plainText_.reset();
}

void ScheduleRecord::widenTo(std::size_t count) {
    if (count <= fieldCount_) {
        return;
    }
    // Kept as the record's own fields were: all of them, or those the reader kept.
    if (fields_.size() == fieldCount_) {
        fields_.resize(count);
    }
    fieldCount_ = count;
    plainText_.reset();
}

std::size_t ScheduleRecord::textSize() const {
    if (plainText_) {
        return plainText_->size();
    }
    std::size_t size = 0;
    for (const std::string_view field : fields_) {
        size += field.size();
    }
    return size;
}

void ScheduleRecord::copyInto(ScheduleRecord& copy, std::string& text) const {
    copy.fieldCount_ = fieldCount_;
    copy.fault_ = fault_;
    copy.textBeyondKept_ = textBeyondKept_;
    copy.plainText_.reset();
    copy.numeric_ = numeric_;
    copy.fields_.resize(fields_.size());
    const std::size_t start = text.size();
    if (plainText_) {
        // One copy of the line, the fields at the same places in it.
        text.append(*plainText_);
        const char* const line = text.data() + start;
        copy.plainText_ = std::string_view(line, plainText_->size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            copy.fields_[i] = std::string_view(line + (fields_[i].data() - plainText_->data()),
                                               fields_[i].size());
        }
        return;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        copy.fields_[i] = std::string_view(text.data() + text.size(), fields_[i].size());
        text.append(fields_[i]);
    }
}

// The text_ takes no room before a record needs it: most records are views of the bytes given,
// and a reader that never copies one holds no megabyte.
ScheduleReader::ScheduleReader(RecordSink sink) : sink_(std::move(sink)) {}

// The common record, a line that lies whole in the bytes at hand, is handed on as views of those
// bytes, without a copy where no quote is doubled; anything else, faults included, is left to
// the reading byte by byte. Gives the byte after the record's line end, or null when the record
// is not of that kind.
const char* ScheduleReader::readWholeRecord(const char* const at, const char* const end) {
    std::vector<std::string_view>& fields = record_.fields_;
    const auto notOfThatKind = [this, &fields]() -> const char* {
        fields.clear();
        text_.clear();
        return nullptr;
    };
    std::size_t count = 0;
    bool quoted = false; // also where a quote stands inside an unquoted field
    bool textBeyondKept = false;
    // The most unquoted text the record can have: no more than the bytes at hand, and a record
    // read this way lies within the limit.
    const std::size_t room = std::min(static_cast<std::size_t>(end - at), kRecordLimit);
    const auto addField = [this, &fields, &count, &textBeyondKept](std::string_view text) {
        if (count < keptFields_) {
            fields.push_back(text);
        } else if (!text.empty()) {
            textBeyondKept = true;
        }
        ++count;
    };
    const char* fieldBegin = at;
    const char* lineEnd = nullptr;
    for (const char* word = at; lineEnd == nullptr;) {
        if (word >= end) {
            return notOfThatKind();
        }
        std::uint64_t marks = specialMarks(wordAt(word, end), delimiter_);
        const char* next = word + kWord;
        for (; marks != 0; marks &= marks - 1) {
            const char* const byte = markedByte(word, marks);
            if (byte >= end || static_cast<std::size_t>(byte - at) > kRecordLimit) {
                return notOfThatKind();
            }
            if (*byte == '"') {
                if (byte != fieldBegin) {
                    // A character of the unquoted field's text; the field is written quoted.
                    quoted = true;
                    continue;
                }
                bool doubled = false;
                const char* const close = closingQuote(byte + 1, end, doubled);
                if (close == nullptr || static_cast<std::size_t>(close - at) > kRecordLimit ||
                    classOf(close[1], delimiter_) == kOrdinary) {
                    return notOfThatKind();
                }
                const std::string_view text(byte + 1, static_cast<std::size_t>(close - byte - 1));
                addField(doubled ? withoutDoubledQuotes(text, room) : text);
                quoted = true;
                if (close[1] != delimiter_) {
                    lineEnd = close + 1;
                }
                fieldBegin = close + 2;
                next = fieldBegin;
                break;
            }
            addField(std::string_view(fieldBegin, static_cast<std::size_t>(byte - fieldBegin)));
            if (*byte != delimiter_) {
                lineEnd = byte;
                break;
            }
            fieldBegin = byte + 1;
        }
        word = next;
    }
    record_.fieldCount_ = count;
    record_.textBeyondKept_ = textBeyondKept;
    if (!quoted && count == fields.size()) {
        record_.plainText_ = std::string_view(at, static_cast<std::size_t>(lineEnd - at));
    }
    deliver(record_);
    return lineEnd + 1;
}

// A line offered to the line sink and taken gives the byte after its line end; null otherwise.
// A line with nothing but blanks is left to the reading that skips it, one too long to the
// reading that finds its fault.
const char* ScheduleReader::offerLine(const char* const at, const char* const end) {
    const char* const stop = nextQuoteOrLineEnd(at, end);
    if (stop == end || *stop == '"' || static_cast<std::size_t>(stop - at) > kRecordLimit) {
        return nullptr;
    }
    const std::string_view line(at, static_cast<std::size_t>(stop - at));
    if ((line.front() == ' ' || line.front() == '\t') && isBlankText(line)) {
        return nullptr;
    }
    return lineSink_(line) ? stop + 1 : nullptr;
}

// The text of a quoted field with each doubled quote made one, kept in text_. The text_ is made
// to hold `room`, the most that the record's unquoted text can come to, before the record's first
// such field, while no view of it is in use; so it never moves while the record's views of it
// are in use.
std::string_view ScheduleReader::withoutDoubledQuotes(std::string_view quotedText,
                                                      std::size_t room) {
    if (text_.capacity() < room) {
        text_.reserve(room);
    }
    const std::size_t start = text_.size();
    while (!quotedText.empty()) {
        const std::size_t quote = quotedText.find('"');
        if (quote == std::string_view::npos) {
            text_ += quotedText;
            break;
        }
        text_ += quotedText.substr(0, quote + 1);
        quotedText.remove_prefix(quote + 2);
    }
    return std::string_view(text_).substr(start);
}

bool ScheduleReader::fieldKept() const {
    return record_.fault_ == RecordFault::None && ends_.size() < keptFields_;
}

void ScheduleReader::keepText(const char* begin, std::size_t size) {
    fieldBytes_ += size;
    if (size == 0 || !fieldKept()) {
        return;
    }
    // The kept text stays within the record limit and the field being read within its own, so
    // the text never needs more than twice the limit: growth stops there.
    const std::size_t needed = text_.size() + size;
    if (needed > text_.capacity()) {
        text_.reserve(std::max(needed, std::min(2 * text_.capacity(), 2 * kRecordLimit)));
    }
    text_.append(begin, size);
}

void ScheduleReader::endField() {
    ++record_.fieldCount_;
    if (ends_.size() >= keptFields_ && fieldBytes_ > 0) {
        record_.textBeyondKept_ = true;
    }
    if (fieldKept()) {
        if (text_.size() > kRecordLimit) {
            record_.fault_ = RecordFault::TooLong;
            text_.resize(fieldStart_);
        } else {
            ends_.push_back(text_.size());
        }
    }
    fieldStart_ = text_.size();
    fieldBytes_ = 0;
}

void ScheduleReader::endRecord() {
    std::size_t begin = 0;
    for (const std::size_t end : ends_) {
        record_.fields_.emplace_back(std::string_view(text_).substr(begin, end - begin));
        begin = end;
    }
    deliver(record_);
    state_ = State::RowNotBegun;
}

// The record is given as far as its fields were read whole; the rest of its line is skipped.
// A fault found earlier in the record is the one it keeps.
void ScheduleReader::faultAt(RecordFault fault) {
    if (record_.fault_ == RecordFault::None) {
        record_.fault_ = fault;
    }
    endRecord();
    state_ = State::SkippingLine;
}

void ScheduleReader::deliver(ScheduleRecord& record) {
    const bool blankLine = record.fault_ == RecordFault::None && record.fieldCount_ == 1 &&
                           record.keptCount() == 1 && isBlankText(record.field(0));
    if (!blankLine) {
        sink_(record);
    }
    record.fields_.clear();
    record.plainText_.reset();
    record.fieldCount_ = 0;
    record.fault_ = RecordFault::None;
    record.textBeyondKept_ = false;
    text_.clear();
    ends_.clear();
    fieldStart_ = 0;
    fieldBytes_ = 0;
}

// Takes the run of the field's text; when the field would outgrow the limit, the fault instead,
// and where reading goes on: past the first byte beyond the limit, or for a quoted field after
// the run, once the lines after the quote's own have been read again.
std::optional<const char*> ScheduleReader::overrunOrTake(const char* at, const char* runEnd) {
    const std::size_t room = kRecordLimit - fieldBytes_;
    const bool inQuotes = state_ == State::Quoted || state_ == State::QuoteInQuoted;
    if (static_cast<std::size_t>(runEnd - at) > room) {
        if (inQuotes) {
            keepSinceQuote(at, runEnd);
            unclosedQuote();
            return runEnd;
        }
        faultAt(RecordFault::TooLong);
        return at + room + 1;
    }
    if (inQuotes) {
        keepSinceQuote(at, runEnd);
    }
    keepText(at, static_cast<std::size_t>(runEnd - at));
    return std::nullopt;
}

// Only what follows the first line end after the quote is kept: that is where reading starts
// again, and a quote open within one long line holds no copy of it.
void ScheduleReader::keepSinceQuote(const char* begin, const char* end) {
    if (!quoteLineEnded_) {
        const char* const lineEnd = std::find_if(begin, end, isLineEnd);
        if (lineEnd == end) {
            return;
        }
        quoteLineEnded_ = true;
        begin = lineEnd + 1;
    }
    sinceQuote_.append(begin, static_cast<std::size_t>(end - begin));
}

// The record of a quote never closed is given as far as the fields before it, and the lines
// after the quote's own are read again as the rows they are. Reading them may open another such
// quote, which starts later, so that this ends.
void ScheduleReader::unclosedQuote() {
    if (record_.fault_ == RecordFault::None) {
        record_.fault_ = RecordFault::UnclosedQuote;
    }
    endRecord();
    const bool lineEnded = quoteLineEnded_;
    const std::string again = std::move(sinceQuote_);
    sinceQuote_.clear();
    quoteLineEnded_ = false;
    if (!lineEnded) {
        // The quote's line goes on past the limit: the rest of it is no row.
        state_ = State::SkippingLine;
        return;
    }
    parse(again);
}

// The byte after a field's text: a comma, a line end, or a fault.
void ScheduleReader::endFieldAt(char byte) {
    switch (classOf(byte, delimiter_)) {
    case kComma:
        endField();
        state_ = State::FieldNotBegun;
        break;
    case kLineEnd:
        endField();
        endRecord();
        break;
    case kQuote:
    case kOrdinary:
        faultAt(RecordFault::Quoting);
        break;
    }
}

const char* ScheduleReader::parseUnquoted(const char* at, const char* end) {
    const char* const byte = nextSpecial(at, end, delimiter_);
    // A quote inside the field is text of it.
    const bool quote = byte != end && *byte == '"';
    if (const auto resume = overrunOrTake(at, quote ? byte + 1 : byte)) {
        return *resume;
    }
    if (byte == end) {
        return byte;
    }
    if (quote) {
        return byte + 1;
    }
    endFieldAt(*byte);
    return byte + 1;
}

const char* ScheduleReader::parseQuoted(const char* at, const char* end) {
    const auto* quote =
        static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
    if (const auto resume = overrunOrTake(at, quote != nullptr ? quote : end)) {
        return *resume;
    }
    if (quote == nullptr) {
        return end;
    }
    keepSinceQuote(quote, quote + 1);
    state_ = State::QuoteInQuoted;
    return quote + 1;
}

const char* ScheduleReader::parseAfterQuote(const char* at) {
    if (*at != '"') {
        sinceQuote_.clear();
        quoteLineEnded_ = false;
        endFieldAt(*at);
    } else if (const auto resume = overrunOrTake(at, at + 1)) {
        return *resume;
    } else {
        state_ = State::Quoted;
    }
    return at + 1;
}

void ScheduleReader::parse(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        switch (state_) {
        case State::RowNotBegun:
            if (isLineEnd(*at)) {
                ++at;
            } else if (const char* taken = lineSink_ ? offerLine(at, end) : nullptr) {
                at = taken;
            } else if (const char* next = readWholeRecord(at, end)) {
                at = next;
            } else {
                state_ = State::FieldNotBegun;
            }
            break;
        case State::FieldNotBegun:
            if (*at == '"') {
                state_ = State::Quoted;
                sinceQuote_.clear();
                quoteLineEnded_ = false;
                ++at;
            } else {
                state_ = State::Unquoted;
            }
            break;
        case State::Unquoted:
            at = parseUnquoted(at, end);
            break;
        case State::Quoted:
            at = parseQuoted(at, end);
            break;
        case State::QuoteInQuoted:
            at = parseAfterQuote(at);
            break;
        case State::SkippingLine:
            at = std::find_if(at, end, isLineEnd);
            if (at != end) {
                state_ = State::RowNotBegun;
            }
            break;
        }
    }
}

void ScheduleReader::feed(std::string_view bytes) {
    if (!prefixDone_ && prefix_.empty() && bytes.size() >= kByteOrderMark.size()) {
        // The mark, or none, is known at once: the first line is read whole from the bytes.
        prefixDone_ = true;
        if (bytes.starts_with(kByteOrderMark)) {
            bytes.remove_prefix(kByteOrderMark.size());
        }
    }
    if (!prefixDone_) {
        const std::size_t wanted = kByteOrderMark.size() - prefix_.size();
        prefix_.append(bytes.substr(0, wanted));
        bytes.remove_prefix(std::min(wanted, bytes.size()));
        if (prefix_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(prefix_)) {
            return;
        }
        prefixDone_ = true;
        if (prefix_ != kByteOrderMark) {
            parse(prefix_);
        }
        prefix_.clear();
        prefix_.shrink_to_fit();
    }
    parse(bytes);
}

void ScheduleReader::finish() {
    if (!prefixDone_) {
        prefixDone_ = true;
        parse(prefix_);
        prefix_.clear();
    }
    // The quoted field never ends; the fields before it are the record, and the lines after the
    // quote's own are rows again, which may end in such a quote of their own.
    while (state_ == State::Quoted) {
        unclosedQuote();
    }
    switch (state_) {
    case State::Quoted:
        break;
    case State::FieldNotBegun:
    case State::Unquoted:
    case State::QuoteInQuoted:
        endField();
        endRecord();
        break;
    case State::RowNotBegun:
    case State::SkippingLine:
        break;
    }
    state_ = State::RowNotBegun;
}

std::size_t ScheduleReader::heldBytes() const {
    return text_.capacity() + sinceQuote_.capacity() + (ends_.capacity() * sizeof(std::size_t)) +
           (record_.fields_.capacity() * sizeof(std::string_view)) + prefix_.capacity();
}
