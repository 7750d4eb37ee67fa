#pragma once

#include <csv.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Why a record of a schedule could not be read whole.
enum class RecordFault {
    None,
    Quoting,       // a quote inside an unquoted field, or text after a closing quote
    UnclosedQuote, // a quoted field still open at the end of the input
    TooLong,       // a field or the record is longer than kRecordLimit
};

// The longest field, and the most text of one record, that the reader holds. Far beyond any
// beam's remark; a quote left open makes a field of the rest of the file, and this bounds what
// that costs.
inline constexpr std::size_t kRecordLimit = std::size_t{1} << 20;

// One record of a schedule as read: the text of its fields, unquoted, blanks kept.
class ScheduleRecord {
public:
    // Fields the record holds, also those beyond the ones kept.
    std::size_t fieldCount() const { return fieldCount_; }
    // Fields whose text is at hand: at most the reader's keptFields, fewer after a fault.
    std::size_t keptCount() const { return ends_.size(); }
    std::string_view field(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }
    RecordFault fault() const { return fault_; }

private:
    friend class ScheduleReader;
    std::string text_;
    std::vector<std::size_t> ends_;
    std::size_t fieldCount_ = 0;
    RecordFault fault_ = RecordFault::None;
};

// A streaming RFC 4180 reader: bytes go in as they come, in pieces of any size, and each record
// comes out as soon as it ends, so that what it holds does not grow with the input. Rows end in
// LF, CRLF or CR; a line with nothing but blanks is no record; a UTF-8 byte-order mark may open
// the input. After a fault the record is given as far as it was read, and reading goes on at
// the next line end.
class ScheduleReader {
public:
    using RecordSink = std::function<void(const ScheduleRecord&)>;

    explicit ScheduleReader(RecordSink sink);
    ~ScheduleReader();
    ScheduleReader(const ScheduleReader&) = delete;
    ScheduleReader& operator=(const ScheduleReader&) = delete;

    // How many fields of each record to keep; the rest are only counted.
    void setKeptFields(std::size_t count) { keptFields_ = count; }
    void feed(std::string_view bytes);
    // The end of the input: gives the last record when no line end closed it.
    void finish();
    // The memory the reader holds for the record being read.
    std::size_t heldBytes() const;

private:
    static void onField(void* data, std::size_t size, void* self);
    static void onRecordEnd(int terminator, void* self);
    void parse(std::string_view bytes);
    void deliver();
    void startParser();

    RecordSink sink_;
    csv_parser parser_{};
    ScheduleRecord record_;
    std::size_t keptFields_ = static_cast<std::size_t>(-1);
    std::string prefix_; // the first bytes, until it is known whether they are a byte-order mark
    bool prefixDone_ = false;
    bool skippingLine_ = false;
};
