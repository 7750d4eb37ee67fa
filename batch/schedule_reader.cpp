#include "schedule_reader.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// libcsv grows its field buffer by this much at a time; a larger step keeps a long field from
// costing thousands of reallocations.
constexpr std::size_t kGrowthStep = std::size_t{64} << 10;

// libcsv takes no context for its allocator. Refusing to grow past the limit makes it stop with
// CSV_ENOMEM at that field, which the reader turns into a TooLong record.
void* boundedRealloc(void* block, std::size_t size) {
    return size > kRecordLimit ? nullptr : std::realloc(block, size);
}

// Blanks around an unquoted field are part of its text, as RFC 4180 has it: the columns that
// pass through come out as they went in. The values drop their blanks themselves, as the
// parameter file's reader does.
int noBlankIsSpace(unsigned char /*character*/) {
    return 0;
}

bool isBlankText(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

ScheduleReader::ScheduleReader(RecordSink sink) : sink_(std::move(sink)) {
    startParser();
}

ScheduleReader::~ScheduleReader() {
    csv_free(&parser_);
}

void ScheduleReader::startParser() {
    // Strict, because libcsv's lenient mode reads on after a stray quote as if the field were
    // still quoted, which silently merges every following row into one field.
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser_, noBlankIsSpace);
    csv_set_realloc_func(&parser_, boundedRealloc);
    csv_set_blk_size(&parser_, kGrowthStep);
}

void ScheduleReader::onField(void* data, std::size_t size, void* self) {
    ScheduleRecord& record = static_cast<ScheduleReader*>(self)->record_;
    ++record.fieldCount_;
    if (record.fault_ != RecordFault::None ||
        record.ends_.size() >= static_cast<ScheduleReader*>(self)->keptFields_) {
        return;
    }
    if (record.text_.size() + size > kRecordLimit) {
        record.fault_ = RecordFault::TooLong;
        return;
    }
    if (size != 0) {
        record.text_.append(static_cast<const char*>(data), size);
    }
    record.ends_.push_back(record.text_.size());
}

void ScheduleReader::onRecordEnd(int /*terminator*/, void* self) {
    static_cast<ScheduleReader*>(self)->deliver();
}

void ScheduleReader::deliver() {
    const bool blankLine = record_.fault_ == RecordFault::None && record_.fieldCount_ == 1 &&
                           isBlankText(record_.field(0));
    if (!blankLine) {
        sink_(record_);
    }
    record_.text_.clear();
    record_.ends_.clear();
    record_.fieldCount_ = 0;
    record_.fault_ = RecordFault::None;
}

void ScheduleReader::parse(std::string_view bytes) {
    while (!bytes.empty()) {
        if (skippingLine_) {
            const std::size_t lineEnd = bytes.find_first_of("\r\n");
            if (lineEnd == std::string_view::npos) {
                return;
            }
            // The line end itself goes to the fresh parser, which takes it for an empty row.
            bytes.remove_prefix(lineEnd);
            skippingLine_ = false;
        }
        const std::size_t used =
            csv_parse(&parser_, bytes.data(), bytes.size(), onField, onRecordEnd, this);
        if (used >= bytes.size()) {
            return;
        }
        if (record_.fault_ == RecordFault::None) {
            record_.fault_ =
                csv_error(&parser_) == CSV_EPARSE ? RecordFault::Quoting : RecordFault::TooLong;
        }
        deliver();
        csv_free(&parser_);
        startParser();
        skippingLine_ = true;
        bytes.remove_prefix(used + 1);
    }
}

void ScheduleReader::feed(std::string_view bytes) {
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
    }
    parse(bytes);
}

void ScheduleReader::finish() {
    if (!prefixDone_) {
        prefixDone_ = true;
        parse(prefix_);
        prefix_.clear();
    }
    if (csv_fini(&parser_, onField, onRecordEnd, this) != 0) {
        // Only an open quote makes the strict end fail; the fields before it are the record.
        record_.fault_ = RecordFault::UnclosedQuote;
        deliver();
    }
    skippingLine_ = false;
}

std::size_t ScheduleReader::heldBytes() const {
    return csv_get_buffer_size(const_cast<csv_parser*>(&parser_)) + record_.text_.capacity() +
           (record_.ends_.capacity() * sizeof(std::size_t)) + prefix_.capacity();
}
