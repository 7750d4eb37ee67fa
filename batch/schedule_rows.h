#pragma once

#include "batch_platform.h"
#include "input_encoding.h"
#include "output_columns.h"
#include "schedule_layout.h"
#include "schedule_reader.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most of a schedule held back to settle its dialect: its text before the header is found,
// and its first rows while their values leave the decimal mark open.
inline constexpr std::size_t kDialectHoldLimit = std::size_t{1} << 20;

// The rows of a schedule read as spreadsheets write them, fed as its bytes arrive (or, for a
// workbook, as its worksheet's records): its encoding, its delimiter and its header row are found
// from its first lines, the rows above the header (titles) and a units row under it are skipped,
// an earlier run's result columns are marked dropped, and the decimal mark is settled from the
// first rows, which are held back (up to kDialectHoldLimit) until a value settles it. Every
// reader of a schedule reads it through this, so that a value is read the same everywhere.
//
// The rows go to a visitor, in order, on the thread that feeds them; memory stays the same
// however long the schedule is.
class ScheduleRows {
public:
    struct Visitor {
        // The header row and the layout found from it, once, before any row. The layout lives
        // as long as the reader; its decimal marks are settled when the first row comes.
        std::function<void(const ScheduleRecord& header, const ScheduleLayout& layout)> header;
        // Each data row, the layout's marks settled; a row of empty cells is no row.
        std::function<void(const ScheduleRecord& row, const ScheduleLayout& layout)> row;
        // Optional: once the rows go straight through, each line of CSV that the reader offers
        // unsplit (ScheduleReader::setLineSink), which may be a row of empty cells; true where it
        // is taken, and then row is not called for it.
        std::function<bool(std::string_view line)> line = nullptr;
        // Optional: the input has no more for now, or its reading failed: the rows handed on so
        // far should reach the output.
        std::function<void()> caughtUp = nullptr;
    };

    // Reads by options' delimiter and marks where given; options.plainOutput goes into the
    // layout. The source's name is the one the notices and failures give.
    ScheduleRows(std::string sourceName, const BatchOptions& options, Visitor visitor);
    ~ScheduleRows();
    ScheduleRows(const ScheduleRows&) = delete;
    ScheduleRows& operator=(const ScheduleRows&) = delete;

    // False once the reading has failed, when there is no use in reading on.
    bool feed(std::string_view bytes);
    // A record read from a worksheet rather than fed as bytes: the rows of a workbook go in
    // here, one after another, in place of feed. False once the reading has failed.
    bool feedRecord(const ScheduleRecord& record);
    // How many fields of the next record are used: a reader of worksheets need keep no more.
    [[nodiscard]] std::size_t keptFields() const;
    // The input has no more bytes for now; where it stays so (idle), the rows held back to
    // settle the decimal mark are handed on too, under the marks known.
    void inputWaits(bool idle);
    // The end of the input, or of reading it where readFailure gives the system's reason: then
    // the rows read whole are handed on and the one being read, which may be cut, is left out.
    void finish(const std::optional<std::string>& readFailure = {});
    // Stops the reading: no more rows are handed on.
    void fail(std::string failure);

    // Why nothing (more) could be read, as a line for the user, once the reading has failed.
    [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }
    // What the reading did that the user should know, one line each: the encoding it read, the
    // rows it skipped, the columns it dropped.
    [[nodiscard]] const std::vector<std::string>& notices() const { return notices_; }
    [[nodiscard]] bool hadByteOrderMark() const { return decoder_.hadByteOrderMark(); }
    // What the reading holds besides its fixed buffers.
    [[nodiscard]] std::size_t heldBytes() const;

private:
    // A reader of the first lines under one of the delimiters, which tells where the header is.
    struct DelimiterTrial {
        char delimiter;
        std::unique_ptr<ScheduleReader> reader;
        std::size_t rows = 0; // read so far, up to kHeaderSearchRows
        std::optional<std::size_t> headerRow;
        std::size_t mostValuesNamed = 0;
    };
    struct HeldRow {
        std::string text;
        ScheduleRecord row;
    };

    void onText(std::string_view text);
    void tryDelimiters(bool atEnd);
    void startReading(char delimiter);
    void onRecord(const ScheduleRecord& record);
    void onHeaderCandidate(const ScheduleRecord& record);
    void onHeader(const ScheduleRecord& header, ScheduleLayout layout);
    void holdRow(const ScheduleRecord& row);
    void releaseHeldRows();
    void handOn(const ScheduleRecord& row);

    std::string sourceName_;
    BatchOptions options_;
    Visitor visitor_;
    ScheduleReader reader_;
    InputDecoder decoder_;
    std::vector<DelimiterTrial> trials_; // until the delimiter is known
    bool delimiterKnown_ = false;
    std::string textBeforeDelimiter_;
    std::size_t rowsAboveHeader_ = 0;
    std::size_t bestValuesNamed_ = 0;
    std::optional<std::string> bestHeaderFailure_;
    bool unitsRowNext_ = false;
    bool settling_ = false; // rows are held back until a value settles the decimal mark
    std::deque<HeldRow> held_;
    std::size_t heldBytes_ = 0;
    std::optional<ScheduleLayout> layout_;
    std::optional<std::string> failure_;
    std::vector<std::string> notices_;
};

// Reads the schedule from source into rows: for a file whose name ends in .xlsx or .ods, the
// worksheet of that name (the first where worksheet is empty) through feedRecord, else its bytes
// as CSV through feed, pausing (inputWaits) where they come slowly, as through a pipe. Gives the
// system's reason where reading failed, for ScheduleRows::finish.
[[nodiscard]] std::optional<std::string> readScheduleInto(batch_platform::ScheduleSource& source,
                                                          const std::string& file,
                                                          const std::string& worksheet,
                                                          ScheduleRows& rows);
