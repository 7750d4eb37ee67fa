#pragma once

#include "schedule_reader.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// How the rows of a long schedule are shared out among threads.
struct BatchThreads {
    // Threads that make the rows' output while the schedule is read on; with none, the reading
    // thread makes it all.
    unsigned workers = 0;
    std::size_t rowsPerBatch = 512;
    std::size_t bytesPerBatch = std::size_t{32} << 10; // of the rows' own text
    // A worker for each processor, up to four: with more, a run waits for its reading anyway.
    [[nodiscard]] static BatchThreads forThisMachine();
};

// What rows come to, counted for a run's summary and its exit status.
struct RowTally {
    std::size_t rows = 0;
    std::size_t withoutResult = 0;
    std::size_t withCaution = 0; // a caution in the note, or a demand that cannot be read
    std::size_t notOk = 0;       // the verdict on the demand is NOT OK
    // Whether a row counted needs the user's attention, as the run's exit status tells.
    [[nodiscard]] bool needsAttention() const { return withoutResult + withCaution + notOk > 0; }
    RowTally& operator+=(const RowTally& other) {
        rows += other.rows;
        withoutResult += other.withoutResult;
        withCaution += other.withCaution;
        notOk += other.notOk;
        return *this;
    }
};

// Rows of a schedule made into their output on worker threads, a batch of rows at a time, while
// the schedule is read on. The output of each batch is handed on in the order of the rows, on
// the thread that adds them; at most a few batches are held at once, so that memory stays the
// same however long the schedule is. No thread starts before the first batch is full: a short
// schedule is written on the reading thread alone.
class RowBatches {
public:
    // Appends the output of the rows to `out` and gives what they come to.
    using WriteRows =
        std::function<RowTally(std::span<const ScheduleRecord> rows, std::string& out)>;
    // Each thread gets a writer of its own, which may keep what it needs from row to row.
    using MakeWriter = std::function<WriteRows()>;
    using Finished = std::function<void(std::string_view out, const RowTally& tally)>;

    // With one worker or more. The rows keep at most `keptFields` fields, as the reader keeps
    // them, and the lines are split at `delimiter`.
    RowBatches(const BatchThreads& threads, std::size_t keptFields, MakeWriter makeWriter,
               Finished finished, char delimiter = ',');
    ~RowBatches();
    RowBatches(const RowBatches&) = delete;
    RowBatches& operator=(const RowBatches&) = delete;

    // Whether the row is short enough to go into a batch. A longer one is best written by the
    // caller, after finishAll(), so that no batch holds a megabyte.
    [[nodiscard]] bool takes(const ScheduleRecord& row) const;
    [[nodiscard]] bool takes(std::string_view line) const;
    // Takes a copy of the row; may hand on finished batches, or wait for one.
    void add(const ScheduleRecord& row);
    // Takes a copy of a line that the reader has not split (ScheduleReader::setLineSink): it is
    // split on the worker.
    void add(std::string_view line);
    // Hands on the output of every row added so far.
    void finishAll();
    // The memory that the batches hold.
    std::size_t heldBytes() const;

private:
    struct Batch {
        std::string text; // of the rows, which view it
        std::vector<ScheduleRecord> rows;
        // For each row, its line where the row is still to be made of it, else empty.
        std::vector<std::string_view> lines;
        std::size_t rowCount = 0;
        std::string out;
        RowTally tally;
        bool claimed = false;
        bool done = false;
    };

    std::unique_ptr<Batch> emptyBatch();
    Batch& batchWithRoomFor(std::size_t bytes);
    RowTally writeRows(Batch& batch, const WriteRows& write) const;
    // Hands the batch being filled to the workers, or writes it on this thread.
    void seal(bool here);
    void handOnFinished(std::size_t batchesLeft);
    void work();
    Batch* unclaimed();

    BatchThreads threads_;
    std::size_t keptFields_;
    char delimiter_;
    MakeWriter makeWriter_;
    WriteRows ownWriter_; // for the rows written on the reading thread
    Finished finished_;
    std::unique_ptr<Batch> filling_;

    mutable std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable batchDone_;
    std::deque<std::unique_ptr<Batch>> inFlight_; // in the order of their rows
    std::vector<std::unique_ptr<Batch>> spare_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
