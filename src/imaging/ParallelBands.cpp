#include "imaging/ParallelBands.h"

#include "imaging/VectorState.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace pictavo::imaging {

namespace {

// One call's pieces. The calling thread and the pool's threads claim pieces from `next` until
// none is left, so the call finishes even when the pool is busy with other work (the caller then
// does every piece itself). A pool thread that starts after the last piece was claimed touches
// nothing but this shared record.
struct Job {
    const std::function<void(int)> *body = nullptr;
    int pieces = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // under mutex
    std::exception_ptr failure;

    void work() {
        for (int b = next.fetch_add(1); b < pieces; b = next.fetch_add(1)) {
            std::exception_ptr error;
            try {
                clearUpperVectorState();
                (*body)(b);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (error && !failure)
                failure = error;
            if (++done == pieces)
                finished.notify_all();
        }
    }
};

} // namespace

int bandCount(int rows, int minRows) {
    const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    return std::clamp(rows / std::max(minRows, 1), 1, cores);
}

void forEachBand(int rows, int minRows, const std::function<void(int first, int end)> &body) {
    if (rows <= 0)
        return;
    const int bands = bandCount(rows, minRows);
    forEachPiece(bands, [&](int b) {
        body(int(std::int64_t(rows) * b / bands), int(std::int64_t(rows) * (b + 1) / bands));
    });
}

void forEachPiece(int count, const std::function<void(int piece)> &body, QThreadPool *pool) {
    if (count <= 0)
        return;
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->pieces = count;
    // Published with release, so that whatever the caller wrote before is seen by each thread
    // that claims a piece, whatever means the pool hands its tasks over with.
    job->next.store(0, std::memory_order_release);
    if (!pool)
        pool = QThreadPool::globalInstance();
    for (int b = 1; b < job->pieces; ++b)
        pool->start([job] { job->work(); });
    job->work();
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == job->pieces; });
    if (job->failure)
        std::rethrow_exception(job->failure);
}

void forEachPieceInGlobalPool(int count, const std::function<void(int piece)> &body) {
    if (count <= 0)
        return;
    QThreadPool *const pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        forEachPiece(count, body, pool);
        return;
    }
    // One pool thread takes the call up and hands the other pieces on from there: the caller
    // wakes one thread, which then wakes the rest while this core is free for them.
    struct Call {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false; // under mutex
        std::exception_ptr failure;
    };
    auto call = std::make_shared<Call>();
    const bool taken = pool->tryStart([call, count, &body, pool] {
        std::exception_ptr error;
        try {
            forEachPiece(count, body, pool);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(call->mutex);
        call->failure = error;
        call->done = true;
        call->finished.notify_all();
    });
    if (!taken) {
        // Every thread of the pool is busy (a text recognition, pictures loading): waiting for
        // one could hold the repaint up for seconds. The caller works through the pieces itself,
        // joined by any pool thread that frees up meanwhile.
        forEachPiece(count, body, pool);
        return;
    }
    std::unique_lock lock(call->mutex);
    call->finished.wait(lock, [&] { return call->done; });
    if (call->failure)
        std::rethrow_exception(call->failure);
}

} // namespace pictavo::imaging
