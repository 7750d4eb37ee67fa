#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Why a record of a schedule could not be read whole.
enum class RecordFault {
    None,
    Quoting,       // text after a closing quote
    UnclosedQuote, // a quoted field still open at the end of the input or past kRecordLimit
    TooLong,       // an unquoted field or the record is longer than kRecordLimit
};

// The longest field, and the most text of one record, that the reader holds. Far beyond any
// beam's remark; a quote left open makes a field of the rest of the file, and this bounds what
// that costs.
inline constexpr std::size_t kRecordLimit = std::size_t{1} << 20;

// One record of a schedule as read: the text of its fields, unquoted, blanks kept. It lives
// only while the reader hands it on: its text may be the very bytes given to feed.
class ScheduleRecord {
public:
    // Fields the record holds, also those beyond the ones kept.
    std::size_t fieldCount() const { return fieldCount_; }
    // Fields whose text is at hand: at most the reader's keptFields, fewer after a fault.
    std::size_t keptCount() const { return fields_.size(); }
    std::string_view field(std::size_t index) const { return fields_[index]; }
    RecordFault fault() const { return fault_; }
    // Whether a field beyond the kept ones holds any text: a row may end in empty cells that a
    // spreadsheet leaves, but not in values the header has no column for.
    bool textBeyondKept() const { return textBeyondKept_; }
    // The record's line as it stood in the input, line end aside, when every field was kept and
    // none was quoted: then the fields and the commas between them are exactly that text.
    std::optional<std::string_view> plainText() const { return plainText_; }
    // Whether the field is a number that a workbook stored in its cell, not text: its text is
    // then the shortest decimal-point form of that very double, to be read as it stands and
    // never by a regional rule such as the decimal comma. Never for a record of CSV.
    bool numeric(std::size_t index) const {
        return index < numeric_.size() && numeric_[index] != 0;
    }

    // Makes this the record of a line that holds no quote and no line end, as the reader reads
    // such a line, keeping at most `keptFields` of its fields. The record views the line.
    void readLine(std::string_view line, std::size_t keptFields, char delimiter = ',');

    // Makes this the record of a row of a worksheet, keeping at most `keptFields` of its cells:
    // their texts, and for each whether it is a stored number (as numeric gives it; `numeric`
    // may be shorter than `texts`, the rest being text). The record views the texts.
    void readCells(std::span<const std::string_view> texts, std::span<const unsigned char> numeric,
                   std::size_t keptFields);
    // Gives the record empty fields after its own up to `count` in all: a worksheet's row ends
    // at its last cell that holds anything, where the same row in CSV would have its commas.
    void widenTo(std::size_t count);

    // The bytes of text the record holds: its line when it is plain, else its kept fields'.
    std::size_t textSize() const;
    // Makes `copy` this record over a copy of its text put at the end of `text`, so that it may
    // be read after the reader has moved on. `text` must have room for textSize() more bytes
    // without growing: the views of copies made before into it must stay where they are.
    void copyInto(ScheduleRecord& copy, std::string& text) const;

private:
    friend class ScheduleReader;
    std::vector<std::string_view> fields_;
    std::optional<std::string_view> plainText_;
    std::vector<unsigned char> numeric_; // empty for a record of CSV
    std::size_t fieldCount_ = 0;
    RecordFault fault_ = RecordFault::None;
    bool textBeyondKept_ = false;
};

// A streaming RFC 4180 reader: bytes go in as they come, in pieces of any size, and each record
// comes out as soon as it ends, so that what it holds does not grow with the input. Rows end in
// LF, CRLF or CR; a line with nothing but blanks is no record; a UTF-8 byte-order mark may open
// the input. The delimiter is a comma unless set otherwise. As spreadsheets read it, a quote
// inside an unquoted field is a character of its text (12" bars). After a fault the record is
// given as far as it was read, and reading goes on at the next line end; where a quote that
// opens a field is never closed, or the field runs past the limit, at the line after the one
// where the quote opened, so that the quote costs no other row.
class ScheduleReader {
public:
    using RecordSink = std::function<void(const ScheduleRecord&)>;
    // Takes a line as it stands, unsplit, or gives false to have it read as any other.
    using LineSink = std::function<bool(std::string_view line)>;

    explicit ScheduleReader(RecordSink sink);

    // A line that begins a record, lies whole in the bytes at hand and holds no quote and
    // nothing but blanks is first offered to `sink` unsplit, to be made a record later by
    // ScheduleRecord::readLine (on another thread, say); what it takes is not given to the
    // record sink. The line's view lives only while the sink runs.
    void setLineSink(LineSink sink) { lineSink_ = std::move(sink); }
    // How many fields of each record to keep; the rest are only counted.
    void setKeptFields(std::size_t count) { keptFields_ = count; }
    // Before the first byte is fed.
    void setDelimiter(char delimiter) { delimiter_ = delimiter; }
    char delimiter() const { return delimiter_; }
    void feed(std::string_view bytes);
    // The end of the input: gives the last record when no line end closed it.
    void finish();
    // The memory the reader holds for the record being read.
    std::size_t heldBytes() const;

private:
    enum class State {
        RowNotBegun,   // between records: line ends here are empty lines
        FieldNotBegun, // after a comma, or at a record's first byte
        Unquoted,
        Quoted,
        QuoteInQuoted, // a quote inside a quoted field: its end, or the first of two
        SkippingLine,  // after a fault, up to the next line end
    };

    const char* readWholeRecord(const char* at, const char* end);
    const char* offerLine(const char* at, const char* end);
    std::string_view withoutDoubledQuotes(std::string_view quotedText, std::size_t room);
    void parse(std::string_view bytes);
    const char* parseUnquoted(const char* at, const char* end);
    const char* parseQuoted(const char* at, const char* end);
    const char* parseAfterQuote(const char* at);
    std::optional<const char*> overrunOrTake(const char* at, const char* runEnd);
    void endFieldAt(char byte);
    bool fieldKept() const;
    void keepText(const char* begin, std::size_t size);
    void endField();
    void endRecord();
    void faultAt(RecordFault fault);
    void unclosedQuote();
    void keepSinceQuote(const char* begin, const char* end);
    void deliver(ScheduleRecord& record);

    RecordSink sink_;
    LineSink lineSink_;
    std::size_t keptFields_ = static_cast<std::size_t>(-1);
    char delimiter_ = ',';
    State state_ = State::RowNotBegun;
    // The record that runs over more than one piece of input, or has quoted fields: its kept
    // fields' text one after another, and where each ends.
    std::string text_;
    std::vector<std::size_t> ends_;
    std::size_t fieldStart_ = 0; // where the field being read begins in text_
    std::size_t fieldBytes_ = 0; // of the field being read, also when it is not kept
    ScheduleRecord record_;
    // The bytes of the input after the first line end that follows the quote that opened the
    // quoted field being read, as they came: read again where the quote is never closed.
    std::string sinceQuote_;
    bool quoteLineEnded_ = false;
    std::string prefix_; // the first bytes, until it is known whether they are a byte-order mark
    bool prefixDone_ = false;
};
