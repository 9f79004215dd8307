#pragma once

// Shared-memory segments of one X connection (internal to src/platform: only .cpp files include
// it, so xcb's headers stay out of everyone else's build).

#include <QImage>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/shm.h>

namespace pictavo::x11 {

// One segment attached to a connection; grown when a larger one is needed.
struct ShmSegment {
    xcb_shm_seg_t seg = 0;
    void *addr = nullptr;
    std::size_t size = 0;
    xcb_connection_t *conn = nullptr;

    ShmSegment() = default;
    ShmSegment(const ShmSegment &) = delete;
    ShmSegment &operator=(const ShmSegment &) = delete;
    ~ShmSegment() { release(); }

    // `verify`: waits for the server's word that it attached the segment (a round trip, behind
    // every request still out on the connection). Without it a refusal shows up as the failure
    // of the first request that uses the segment.
    bool ensure(xcb_connection_t *c, std::size_t bytes, bool verify = true);
    // Detaches it from the server (while its connection is there) and from this process.
    void release();
};

// Segments for pictures handed on without a copy: a picture lies in its segment's memory until
// its last copy is gone, on whatever thread that is, and the segment then comes back for a later
// grab. Pictures may outlive the connection: once `close`d, a segment that comes back is let go
// without a word to the server (which forgets it with the connection).
class ShmFramePool : public std::enable_shared_from_this<ShmFramePool> {
public:
    explicit ShmFramePool(xcb_connection_t *c) : conn_(c) {}
    ~ShmFramePool();

    // A free segment of at least `bytes`, attached when none is; null when the server refuses.
    // On the connection's thread. Only the first attach waits for the server's answer: once the
    // server has shown that it can reach our segments, a grab in flight is not held up behind
    // the answers still out each time the pool grows (a busy server took most of a second).
    std::unique_ptr<ShmSegment> take(std::size_t bytes);
    // A segment back without a picture on it (its grab failed).
    void giveBack(std::unique_ptr<ShmSegment> segment);
    // A `w` x `h` picture of 32-bit words on the segment's memory; the segment comes back when
    // the picture's last copy goes.
    QImage wrap(std::unique_ptr<ShmSegment> segment, int w, int h, QImage::Format format);
    // On the connection's thread, before it is closed: the free segments are detached, and the
    // ones still under pictures are let go when they come back.
    void close();

private:
    static void pictureGone(void *info);

    std::mutex mutex_;
    xcb_connection_t *conn_;
    std::vector<std::unique_ptr<ShmSegment>> free_; // under mutex_
    bool closed_ = false;                           // under mutex_
    bool attached_ = false; // a segment was attached once; on the connection's thread
};

} // namespace pictavo::x11
