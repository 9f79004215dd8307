#include "platform/ShmFramePool.h"

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace pictavo::x11 {

bool ShmSegment::ensure(xcb_connection_t *c, std::size_t bytes, bool verify) {
    if (conn == c && addr && size >= bytes)
        return true;
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *a = shmat(id, nullptr, 0);
    if (a == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t s = xcb_generate_id(c);
    xcb_generic_error_t *err = nullptr;
    if (verify)
        err = xcb_request_check(c, xcb_shm_attach_checked(c, s, id, 0));
    else
        xcb_shm_attach(c, s, id, 0);
    // Marked for removal now: the segment goes away with the last detach, even on a crash.
    // Linux lets the server attach a marked segment while it is attached here, so the mark
    // need not wait for an attach that is not verified.
    shmctl(id, IPC_RMID, nullptr);
    if (err) {
        std::free(err);
        shmdt(a);
        return false;
    }
    seg = s;
    addr = a;
    size = bytes;
    conn = c;
    return true;
}

void ShmSegment::release() {
    if (!addr)
        return;
    if (conn && !xcb_connection_has_error(conn))
        xcb_shm_detach(conn, seg);
    shmdt(addr);
    addr = nullptr;
    size = 0;
    conn = nullptr;
}

namespace {

struct ShmPictureHold {
    std::shared_ptr<ShmFramePool> pool;
    std::unique_ptr<ShmSegment> segment;
};

} // namespace

ShmFramePool::~ShmFramePool() {
    // Reached only once every picture is gone; the connection may be gone too.
    for (auto &s : free_)
        s->conn = nullptr;
}

std::unique_ptr<ShmSegment> ShmFramePool::take(std::size_t bytes) {
    std::unique_ptr<ShmSegment> segment;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return nullptr;
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if ((*it)->size >= bytes) {
                segment = std::move(*it);
                free_.erase(it);
                return segment;
            }
        }
        if (!free_.empty()) { // too small for this area: attached again, larger
            segment = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!segment)
        segment = std::make_unique<ShmSegment>();
    if (!segment->ensure(conn_, bytes, !attached_))
        return nullptr;
    attached_ = true;
    return segment;
}

void ShmFramePool::giveBack(std::unique_ptr<ShmSegment> segment) {
    if (!segment)
        return;
    std::lock_guard lock(mutex_);
    if (closed_) {
        segment->conn = nullptr; // the server forgets it with the connection
        segment->release();
        return;
    }
    free_.push_back(std::move(segment));
}

void ShmFramePool::pictureGone(void *info) {
    std::unique_ptr<ShmPictureHold> hold(static_cast<ShmPictureHold *>(info));
    hold->pool->giveBack(std::move(hold->segment));
}

QImage ShmFramePool::wrap(std::unique_ptr<ShmSegment> segment, int w, int h,
                          QImage::Format format) {
    auto *bits = static_cast<uchar *>(segment->addr);
    auto *hold = new ShmPictureHold{shared_from_this(), std::move(segment)};
    QImage image(bits, w, h, qsizetype(w) * 4, format, &ShmFramePool::pictureGone, hold);
    if (image.isNull()) // the cleanup is not called for an image that was never made
        pictureGone(hold);
    return image;
}

void ShmFramePool::close() {
    std::vector<std::unique_ptr<ShmSegment>> detach;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        detach.swap(free_);
    }
    detach.clear(); // detached while the connection is still open
}

} // namespace pictavo::x11
