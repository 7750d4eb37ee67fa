/*
 * Makes rows into output on worker threads and hands it on in the order the rows were added. The
 * adding thread fills one batch and seals it into a queue; workers claim batches there, write them
 * unlocked and mark them done; the adding thread then passes finished ones from the head to the
 * callback and keeps them for reuse. The mutex guards the queue and its batches' flags, while
 * workers never touch the filling or spare batches. finishAll must come before destruction, or the
 * remaining output is dropped.
 */
#include "row_batches.h"

#include "batch_platform.h"

#include <algorithm>
#include <utility>

BatchThreads BatchThreads::forThisMachine() {
    BatchThreads threads;
    const unsigned processors = batch_platform::processorsAtHand();
    // One processor, or an unknown count of 0, gives no workers; 2 gives 2 and 16 gives 4.
    threads.workers = processors > 1 ? std::min(processors, 4U) : 0;
    return threads;
}

RowBatches::RowBatches(const BatchThreads& threads, std::size_t keptFields, MakeWriter makeWriter,
                       Finished finished, char delimiter)
    : threads_(threads), keptFields_(keptFields), delimiter_(delimiter),
      makeWriter_(std::move(makeWriter)), ownWriter_(makeWriter_()),
      finished_(std::move(finished)) {}

RowBatches::~RowBatches() {
    {
        // Set under the mutex, so that a worker about to wait cannot miss the wake-up. Each worker
        // ends the batch in hand and leaves the queued ones.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

// A longer row would outgrow the text reserved for a batch and move it, leaving the views of
// earlier rows dangling.
bool RowBatches::takes(const ScheduleRecord& row) const {
    return row.textSize() <= threads_.bytesPerBatch;
}

bool RowBatches::takes(std::string_view line) const {
    return line.size() <= threads_.bytesPerBatch;
}

std::unique_ptr<RowBatches::Batch> RowBatches::emptyBatch() {
    std::unique_ptr<Batch> batch;
    if (spare_.empty()) {
        batch = std::make_unique<Batch>();
        // Reserved whole at once, so that the text never moves under the rows that view it.
        batch->text.reserve(threads_.bytesPerBatch);
    } else {
        batch = std::move(spare_.back());
        spare_.pop_back();
    }
    batch->text.clear();
    batch->rowCount = 0;
    batch->claimed = false;
    batch->done = false;
    return batch;
}

RowBatches::Batch& RowBatches::batchWithRoomFor(std::size_t bytes) {
    // With 32768 bytes allowed and 32700 used, a row of 68 still fits and one of 69 seals the
    // batch.
    if (filling_ && (filling_->rowCount == threads_.rowsPerBatch ||
                     filling_->text.size() + bytes > threads_.bytesPerBatch)) {
        seal(false);
    }
    if (!filling_) {
        filling_ = emptyBatch();
    }
    Batch& batch = *filling_;
    // Slots outlive a batch's use: rowCount tells how many are current, and rows and lines grow
    // together.
    if (batch.rowCount == batch.rows.size()) {
        batch.rows.emplace_back();
        batch.lines.emplace_back();
    }
    return batch;
}

void RowBatches::add(const ScheduleRecord& row) {
    Batch& batch = batchWithRoomFor(row.textSize());
    row.copyInto(batch.rows[batch.rowCount], batch.text);
    // An empty line marks the row as split already; a reused slot may still view an old line.
    batch.lines[batch.rowCount] = {};
    ++batch.rowCount;
}

void RowBatches::add(std::string_view line) {
    Batch& batch = batchWithRoomFor(line.size());
    const std::size_t start = batch.text.size();
    batch.text.append(line);
    // Views the batch's own copy, so the caller's buffer need not last until a worker splits the
    // line.
    batch.lines[batch.rowCount] = std::string_view(batch.text).substr(start);
    ++batch.rowCount;
}

// The lines are split here, on the thread that writes the rows, so that the reading thread
// only finds where they end.
RowTally RowBatches::writeRows(Batch& batch, const WriteRows& write) const {
    // Changes nothing but the batch, so several threads can run this at once without the lock.
    for (std::size_t row = 0; row < batch.rowCount; ++row) {
        if (!batch.lines[row].empty()) {
            batch.rows[row].readLine(batch.lines[row], keptFields_, delimiter_);
        }
    }
    batch.out.clear();
    return write(std::span(batch.rows.data(), batch.rowCount), batch.out);
}

void RowBatches::seal(bool here) {
    // Order holds here because finishAll asks for this only while no worker has started, so no
    // earlier batch is in flight.
    if (here) {
        Batch& batch = *filling_;
        const RowTally tally = writeRows(batch, ownWriter_);
        finished_(batch.out, tally);
        spare_.push_back(std::move(filling_));
        return;
    }
    while (workers_.size() < threads_.workers) {
        workers_.emplace_back([this] { work(); });
    }
    {
        const std::lock_guard lock(mutex_);
        inFlight_.push_back(std::move(filling_));
    }
    workToDo_.notify_one();
    // Enough batches wait for a worker that none is ever idle, and no more.
    handOnFinished(2 * threads_.workers);
}

// Hands on the finished batches at the head, and waits for those at the head until no more than
// `batchesLeft` remain in flight.
void RowBatches::handOnFinished(std::size_t batchesLeft) {
    // With 4 workers, seal leaves up to 8 batches: a ninth makes this wait for an unfinished head,
    // while at 8 it returns at once.
    std::unique_lock lock(mutex_);
    while (!inFlight_.empty()) {
        Batch& head = *inFlight_.front();
        if (!head.done) {
            if (inFlight_.size() <= batchesLeft) {
                return;
            }
            batchDone_.wait(lock, [&head] { return head.done; });
        }
        std::unique_ptr<Batch> batch = std::move(inFlight_.front());
        inFlight_.pop_front();
        // The callback runs unlocked so that workers can go on; the batch has left the queue, so
        // none of them can reach it.
        lock.unlock();
        finished_(batch->out, batch->tally);
        lock.lock();
        spare_.push_back(std::move(batch));
    }
}

void RowBatches::finishAll() {
    if (filling_ && filling_->rowCount > 0) {
        // When no batch was ever full, the schedule is short, and no thread is worth starting.
        seal(workers_.empty());
    }
    handOnFinished(0);
}

// The caller must hold the mutex. Searching from the head starts batches in row order.
RowBatches::Batch* RowBatches::unclaimed() {
    const auto found =
        std::find_if(inFlight_.begin(), inFlight_.end(),
                     [](const std::unique_ptr<Batch>& batch) { return !batch->claimed; });
    return found == inFlight_.end() ? nullptr : found->get();
}

void RowBatches::work() {
    const WriteRows write = makeWriter_();
    std::unique_lock lock(mutex_);
    for (;;) {
        Batch* batch = nullptr;
        // Stopping is tested first, so a worker leaves even when batches still wait.
        workToDo_.wait(lock, [&] { return stopping_ || (batch = unclaimed()) != nullptr; });
        if (stopping_) {
            return;
        }
        // Claimed before unlocking, so that no other worker takes it. The pointer stays good
        // meanwhile, as a batch leaves the queue only once done.
        batch->claimed = true;
        lock.unlock();
        batch->tally = writeRows(*batch, write);
        lock.lock();
        // Set under the lock after the output and tally, so whoever sees it also sees them
        // complete.
        batch->done = true;
        batchDone_.notify_all();
    }
}

std::size_t RowBatches::heldBytes() const {
    // The rows and the output of a batch that a worker is writing are not looked at while they
    // change.
    const auto bytesOf = [](const Batch& batch, bool whole) {
        std::size_t bytes =
            batch.text.capacity() + (batch.lines.capacity() * sizeof(std::string_view));
        if (whole) {
            bytes += batch.out.capacity();
            for (const ScheduleRecord& row : batch.rows) {
                bytes += sizeof row + (row.keptCount() * sizeof(std::string_view));
            }
        }
        return bytes;
    };
    const std::lock_guard lock(mutex_);
    std::size_t bytes = filling_ ? bytesOf(*filling_, true) : 0;
    for (const auto& batch : spare_) {
        bytes += bytesOf(*batch, true);
    }
    for (const auto& batch : inFlight_) {
        // A claimed batch that is not done counts its text and lines alone, which the worker
        // leaves at their size.
        bytes += bytesOf(*batch, !batch->claimed || batch->done);
    }
    return bytes;
}
