/*
 * Receives a shared screen from PipeWire, cuts out the wanted area and hands the newest picture to
 * readers on other threads. open builds loop, context, core and stream; the callbacks then agree
 * on a format, map buffers where needed, and copy each screen picture into a small pool before
 * publishing it. Readers wait in newest on a mutex and condition variable, while the format and
 * pool belong to the stream's side alone. A failure is kept and ends the waiting. teardown has to
 * run before Impl is freed, because the callbacks hold a plain pointer to it.
 */
#include "platform/pipewire/PipeWireStream.h"

#include "platform/pipewire/PipeWireFrame.h"
#include "platform/pipewire/PointerOverlay.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unistd.h>

#ifdef PICTAVO_HAVE_PIPEWIRE
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <cerrno>
#include <linux/dma-buf.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#endif

namespace pictavo {

// PipeWire's listeners and events are registered with this object's address, so it stays in one
// heap place for its whole life. It has no destructor of its own that releases PipeWire's objects:
// whoever drops it calls teardown first.
struct PipeWireStream::Impl {
    AreaFor area;
    std::mutex mutex;
    std::condition_variable arrived;
    Frame latest;                // under mutex
    bool failed = false;         // under mutex
    std::string failure;         // under mutex
    std::uint64_t published = 0; // under mutex: the pictures handed to readers
    // Counts pictures copied from the screen. A seeded picture or a redraw for a moved pointer
    // raises published but not this.
    std::atomic<std::uint64_t> received{0};
    std::atomic<int> width{0}, height{0};
    // The size of the cut, kept apart from the QRect below so that seed can read it from another
    // thread.
    std::atomic<int> cutWidth{0}, cutHeight{0};
    std::atomic<bool> dmaBuf{false};

    // The first reason wins: a lost connection often sets off further errors, and those return
    // early without replacing it. There is no way back from failed, and newest reports it from
    // then on.
    void fail(std::string why) {
        {
            std::lock_guard lock(mutex);
            if (failed)
                return;
            failed = true;
            failure = std::move(why);
        }
        // Notified after the lock is released, so a woken reader does not run straight into a held
        // mutex.
        arrived.notify_all();
    }

#ifdef PICTAVO_HAVE_PIPEWIRE
    // Made in this order, each depending on the one before; teardown takes them apart from the
    // stream backwards.
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_stream *stream = nullptr;
    spa_hook streamListener{};
    spa_hook coreListener{};
    // The stream's thread's own: the negotiated format, the cut, the picture being filled.
    PipeWireFrame::Order order = PipeWireFrame::Order::bgrx;
    QSize size;
    QRect cut;
    // Set once a format has been accepted. Until then size, cut and order have no meaning, and
    // onProcess copies no pixels.
    bool negotiated = false;
    // True after the first copied picture; it tells a stream that ended from one that has not
    // begun.
    bool streamed = false;
    bool pointerFromMetadata = false;
    PointerOverlay pointer;
    QImage shown; // the picture published last, to draw a moved pointer on again
    // A DMA-BUF that could not be mapped: the format is agreed again without it.
    bool dmaBufRefused = false;
    spa_source *renegotiate = nullptr;
    int maxFps = 30;
    // Pictures filled again once no reader holds them any more: a recording keeps a few frames
    // in its queue and encoder at once.
    std::array<QImage, 6> pool;
    std::size_t nextSlot = 0;

    void teardown() {
        // A null loop means nothing was built or teardown has already run, so calling it again
        // does nothing. The other pointers are tested one by one because open can give up halfway.
        if (!loop)
            return;
        // The loop's thread may be inside a callback; with the lock held, none runs while the
        // objects it uses are destroyed.
        pw_thread_loop_lock(loop);
        if (renegotiate) {
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), renegotiate);
            renegotiate = nullptr;
        }
        if (stream) {
            pw_stream_disconnect(stream);
            pw_stream_destroy(stream);
            stream = nullptr;
        }
        if (core) {
            pw_core_disconnect(core);
            core = nullptr;
        }
        // The lock must be given back before the stop, which waits for the thread to end; that
        // thread may itself need the lock to get there.
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
        // The context runs on the loop, so it goes after the thread has stopped and before the
        // loop itself.
        if (context)
            pw_context_destroy(context);
        context = nullptr;
        pw_thread_loop_destroy(loop);
        loop = nullptr;
    }
#endif
};

#ifdef PICTAVO_HAVE_PIPEWIRE

namespace {

// Used for the stream's format and for the pointer's bitmap. It has to know each format that
// formatParam offers, or a desktop could agree to one that onParamChanged then refuses.
std::optional<PipeWireFrame::Order> orderOf(std::uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
        return PipeWireFrame::Order::bgrx;
    case SPA_VIDEO_FORMAT_BGRA:
        return PipeWireFrame::Order::bgra;
    case SPA_VIDEO_FORMAT_RGBx:
        return PipeWireFrame::Order::rgbx;
    case SPA_VIDEO_FORMAT_RGBA:
        return PipeWireFrame::Order::rgba;
    case SPA_VIDEO_FORMAT_xRGB:
        return PipeWireFrame::Order::xrgb;
    case SPA_VIDEO_FORMAT_xBGR:
        return PipeWireFrame::Order::xbgr;
    default:
        return std::nullopt;
    }
}

// Larger than any screen; a stream that says more is not a screen.
constexpr int kMaxSide = 16384;

// DRM_FORMAT_MOD_LINEAR: rows one after the other, as in shared memory (libdrm's value; its
// header is not needed for one constant).
constexpr std::uint64_t kLinearModifier = 0;

// The formats asked for: with `linearDmaBuf`, one that also names the linear DMA-BUF layout
// (a desktop that offers DMA-BUF agrees to it; one that does not, skips it).
const spa_pod *formatParam(spa_pod_builder *b, int maxFps, bool linearDmaBuf) {
    spa_rectangle defSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                  maxSize = SPA_RECTANGLE(kMaxSide, kMaxSide);
    // The frame rate may be anything from 0 (a variable rate) to 1000; the real limit is
    // maxFramerate below. With maxFps 30 that range is 1 to 30, with 30 preferred.
    spa_fraction rate = SPA_FRACTION(0, 1), minRate = SPA_FRACTION(0, 1),
                 maxRate = SPA_FRACTION(1000, 1);
    spa_fraction topRate = SPA_FRACTION(std::uint32_t(maxFps), 1), oneRate = SPA_FRACTION(1, 1);
    spa_pod_frame frame;
    spa_pod_builder_push_object(b, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    // An enum choice lists its default first and the alternatives after it, so BGRx stands twice:
    // seven values for six formats.
    spa_pod_builder_add(
        b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(7, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
                               SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate),
        SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&topRate, &oneRate, &topRate),
        0);
    if (linearDmaBuf) {
        // Mandatory makes a desktop that does not know modifiers pass over this whole format,
        // rather than accept it without the modifier. It then finds the plain one offered next.
        spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
        spa_pod_builder_long(b, std::int64_t(kLinearModifier));
    }
    return static_cast<const spa_pod *>(spa_pod_builder_pop(b, &frame));
}

// The formats in the order preferred: linear DMA-BUF first, shared memory after it.
std::uint32_t formatParams(spa_pod_builder *b, int maxFps, bool dmaBuf, const spa_pod **out) {
    // Writes up to two entries, so `out` needs room for both. They point into the builder's
    // buffer, which has to outlive their use.
    std::uint32_t n = 0;
    if (dmaBuf)
        out[n++] = formatParam(b, maxFps, true);
    out[n++] = formatParam(b, maxFps, false);
    return n;
}

// A cursor metadata block with room for a `side` × `side` pointer picture.
constexpr int cursorMetaSize(int side) {
    // For a side of 64 the pixels take 64 * 64 * 4 = 16384 bytes, with the two headers on top.
    return int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// Whether the desktop's DMA-BUF can be read through its mapping now: the kernel is told a read
// begins or ends. A descriptor that is no real DMA-BUF (shared memory sent as one) has no such
// call and needs none.
bool syncDmaBuf(int fd, bool begin) {
    dma_buf_sync sync{};
    sync.flags = DMA_BUF_SYNC_READ | (begin ? DMA_BUF_SYNC_START : DMA_BUF_SYNC_END);
    // An interrupted or busy call is tried again, eight times at most, so that a stuck driver
    // cannot hold the stream's thread for good.
    for (int tries = 0; tries < 8; ++tries) {
        if (ioctl(fd, DMA_BUF_IOCTL_SYNC, &sync) == 0)
            return true;
        if (errno == ENOTTY)
            return true;
        if (errno != EINTR && errno != EAGAIN)
            return false;
    }
    return false;
}

// The mapping of one DMA-BUF buffer, kept on its pw_buffer.
struct DmaBufMapping {
    // The mapping starts at the descriptor's first byte, not at the picture: onProcess adds the
    // plane's mapoffset, and munmap needs this very address and length.
    void *base = nullptr;
    std::size_t length = 0;
};

// Called when a format is agreed, and again if it is renegotiated. It checks everything about the
// format before asking for buffers; a null param means the format was cleared and leaves the state
// as it is.
void onParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    if (id != SPA_PARAM_Format || !param)
        return;
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw raw{};
    if (spa_format_video_raw_parse(param, &raw) < 0)
        return d->fail("the shared screen's format could not be read");
    const std::optional<PipeWireFrame::Order> order = orderOf(raw.format);
    if (!order)
        return d->fail("the shared screen's pixels are of a kind not read here (format " +
                       std::to_string(raw.format) + ")");
    // The bound keeps the casts to int and the products of width, height and 4 within range
    // further on.
    if (raw.size.width == 0 || raw.size.height == 0 || raw.size.width > kMaxSide ||
        raw.size.height > kMaxSide)
        return d->fail("the shared screen names an impossible size");
    d->order = *order;
    d->size = QSize(int(raw.size.width), int(raw.size.height));
    // The area can be worked out only now, when the stream's real size is known. Without an area
    // function the whole stream is the cut.
    d->cut = d->area ? d->area(d->size) : QRect(QPoint(0, 0), d->size);
    if (d->cut.isEmpty())
        return d->fail("the area to record is not on the shared screen");
    // A layout other than linear is the GPU's own (tiled, compressed): only the linear one
    // was offered, so a desktop that agrees to another is not heard.
    const bool dmaBuf = raw.flags & SPA_VIDEO_FLAG_MODIFIER;
    if (dmaBuf && raw.modifier != kLinearModifier)
        return d->fail("the shared screen's buffers are in a GPU's own layout (modifier " +
                       std::to_string(raw.modifier) + "), which is not read here");
    // Copies for other threads, which may not read size and cut directly.
    d->dmaBuf = dmaBuf;
    d->width = d->size.width();
    d->height = d->size.height();
    d->cutWidth = d->cut.width();
    d->cutHeight = d->cut.height();
    d->negotiated = true;

    // Shared memory, and a linear DMA-BUF mapped here where that layout was agreed.
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[3];
    std::uint32_t n = 0;
    // A bit for each memory type. DMA-BUF is allowed only when the agreed format carried a
    // modifier, so shared memory remains possible in both cases.
    const int dataTypes =
        (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr) | (dmaBuf ? (1 << SPA_DATA_DmaBuf) : 0);
    // Four buffers are preferred, from 2 to 16 accepted, each with a single block, since these
    // formats keep all their pixels in one plane.
    params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(dataTypes)));
    params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    // The desktop picks the block's size between a 1 and a 256 pixel pointer. Without this request
    // there is no cursor metadata to read.
    if (d->pointerFromMetadata)
        params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(64), cursorMetaSize(1), cursorMetaSize(256))));
    pw_stream_update_params(d->stream, params, n);
}

// The formats are offered again without DMA-BUF (on the stream's thread).
void onRenegotiate(void *data, std::uint64_t) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    std::uint8_t buffer[2048];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[2];
    const std::uint32_t n = formatParams(&b, d->maxFps, false, params);
    pw_stream_update_params(d->stream, params, n);
}

void onAddBuffer(void *data, pw_buffer *b) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    spa_buffer *buf = b->buffer;
    // A plane whose data is already set has been mapped by PipeWire; only a DMA-BUF without an
    // address is left to map here.
    if (buf->n_datas < 1 || buf->datas[0].type != SPA_DATA_DmaBuf || buf->datas[0].data)
        return;
    const spa_data &plane = buf->datas[0];
    const int fd = int(plane.fd);
    // Mapped from offset 0, so the part before the picture counts too: mapoffset 4096 and maxsize
    // 8294400 need 8298496 bytes.
    const std::size_t length = std::size_t(plane.mapoffset) + plane.maxsize;
    // Reading past the end of what the descriptor holds would stop the program: the buffer
    // must be as long as it says.
    const off_t size = lseek(fd, 0, SEEK_END);
    void *base = size >= off_t(length) && length > 0
                     ? mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    if (base == MAP_FAILED) {
        const std::string why =
            size < off_t(length) ? "it is shorter than it says" : std::strerror(errno);
        // Several buffers are usually added in a row and would each fail alike; the flag lets one
        // request go out for all of them.
        if (!d->dmaBufRefused) {
            d->dmaBufRefused = true;
            DebugLog::log("recording: the desktop's DMA-BUF could not be mapped (" + why +
                          "); asking for shared memory instead");
            // Signalled rather than done on the spot: the parameters then change from the loop's
            // own event, not in the middle of adding buffers.
            pw_loop_signal_event(pw_thread_loop_get_loop(d->loop), d->renegotiate);
        }
        return;
    }
    // onRemoveBuffer frees this. In onProcess a null user_data means that the buffer has no
    // mapping made here.
    b->user_data = new DmaBufMapping{base, length};
}

void onRemoveBuffer(void *, pw_buffer *b) {
    if (auto *mapping = static_cast<DmaBufMapping *>(b->user_data)) {
        munmap(mapping->base, mapping->length);
        delete mapping;
        b->user_data = nullptr;
    }
}

// The pointer's shape and place from the buffer's cursor metadata; true when either changed.
bool readPointer(PipeWireStream::Impl *d, spa_buffer *buf) {
    const spa_meta *meta = spa_buffer_find_meta(buf, SPA_META_Cursor);
    // The block's size comes from the desktop, so it is compared with the header before any field
    // is read.
    if (!meta || !meta->data || meta->size < sizeof(spa_meta_cursor))
        return false;
    const auto *cursor = static_cast<const spa_meta_cursor *>(meta->data);
    if (!spa_meta_cursor_is_valid(cursor))
        return false;
    bool changed = false;
    // An offset of 0 fails the test below and means the shape is unchanged: the message then
    // carries a position alone.
    const std::size_t at = cursor->bitmap_offset;
    if (at >= sizeof(spa_meta_cursor) && at + sizeof(spa_meta_bitmap) <= meta->size) {
        const auto *bitmap = SPA_PTROFF(cursor, at, const spa_meta_bitmap);
        if (spa_meta_bitmap_is_valid(bitmap)) {
            // No pixels (offset 0), or pixels of a kind not read: no pointer to draw.
            QImage shape;
            const std::optional<PipeWireFrame::Order> order = orderOf(bitmap->format);
            // The remaining length goes to pointerShape, which checks the rows against it. The
            // sides are capped before the cast because a huge unsigned value would turn negative;
            // 16384 is still above what pointerShape accepts.
            if (order && bitmap->offset >= sizeof(spa_meta_bitmap) &&
                at + bitmap->offset < meta->size)
                shape = PipeWireFrame::pointerShape(
                    SPA_PTROFF(bitmap, bitmap->offset, const std::uint8_t),
                    meta->size - at - bitmap->offset, bitmap->stride,
                    QSize(int(std::min<std::uint32_t>(bitmap->size.width, kMaxSide)),
                          int(std::min<std::uint32_t>(bitmap->size.height, kMaxSide))),
                    *order);
            d->pointer.setShape(std::move(shape), QPoint(cursor->hotspot.x, cursor->hotspot.y));
            changed = true;
        }
    }
    const QPoint position(cursor->position.x, cursor->position.y);
    if (position != d->pointer.position()) {
        d->pointer.moveTo(position);
        changed = true;
    }
    return changed;
}

// A picture of the pool that nobody holds any more, to be filled again; when every one is
// still held (frames wait in the recording's queue), the oldest slot takes a new picture and
// its old one goes with its last holder.
QImage *freePicture(PipeWireStream::Impl *d) {
    // A detached image is held by the pool alone. The picture published last is also held by shown
    // and latest, so its slot is passed over.
    for (QImage &p : d->pool)
        if (p.isNull() || p.isDetached())
            return &p;
    QImage *into = &d->pool[d->nextSlot];
    // Goes round the slots: after 5 comes (5 + 1) % 6 = 0.
    d->nextSlot = (d->nextSlot + 1) % d->pool.size();
    *into = QImage();
    return into;
}

void publish(PipeWireStream::Impl *d, const QImage &picture, std::int64_t ptsNs) {
    // Needs no lock, as readers do not touch shown. The assignments share the pixels instead of
    // copying them, which is why a slot must not be filled again while someone holds its picture.
    d->shown = picture;
    {
        std::lock_guard lock(d->mutex);
        d->latest.image = picture;
        d->latest.ptsNs = ptsNs;
        // Raised before it is stored, so the first picture has number 1 and 0 keeps meaning that
        // there is none yet.
        d->latest.sequence = ++d->published;
    }
    d->arrived.notify_all();
}

void onProcess(void *data) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    // Only the newest waiting buffer is read: older ones go straight back (a pointer that
    // moved in one of them is where the newest says).
    pw_buffer *newest = nullptr;
    bool pointerChanged = false;
    // Each buffer taken out is queued again, here or at the end; one kept back would be missing
    // from the few the desktop can fill. The pointer is read from every buffer, since an older one
    // may carry a new shape that the newest does not repeat.
    while (pw_buffer *next = pw_stream_dequeue_buffer(d->stream)) {
        if (newest)
            pw_stream_queue_buffer(d->stream, newest);
        newest = next;
        if (d->pointerFromMetadata && readPointer(d, next->buffer))
            pointerChanged = true;
    }
    if (!newest)
        return;
    spa_buffer *buf = newest->buffer;
    const auto *header = static_cast<const spa_meta_header *>(
        spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
    const std::int64_t pts = header ? header->pts : 0;
    const spa_data *plane = buf->n_datas >= 1 ? &buf->datas[0] : nullptr;
    const auto *mapping = static_cast<const DmaBufMapping *>(newest->user_data);
    const std::uint8_t *base =
        !plane        ? nullptr
        : plane->data ? static_cast<const std::uint8_t *>(plane->data)
        : mapping     ? static_cast<const std::uint8_t *>(mapping->base) + plane->mapoffset
                      : nullptr;
    // A desktop that sends the pointer beside the frames sends a buffer without a picture
    // (size 0) when only the pointer moved.
    const bool picture = d->negotiated && base && plane->chunk &&
                         !(plane->chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
                         !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) &&
                         !(d->pointerFromMetadata && plane->chunk->size == 0);
    if (picture) {
        // Offset and size are the sender's words, so both are held within the plane. With maxsize
        // 1000, offset 200 and size 900, the length becomes 800.
        const std::uint32_t offset = std::min(plane->chunk->offset, plane->maxsize);
        const std::size_t length =
            plane->chunk->size ? std::min<std::size_t>(plane->chunk->size, plane->maxsize - offset)
                               : plane->maxsize - offset;
        // Without a usable stride the rows are taken as packed: 1920 pixels make 7680 bytes.
        const int stride = plane->chunk->stride > 0 ? plane->chunk->stride : d->size.width() * 4;
        const bool dmaBuf = plane->type == SPA_DATA_DmaBuf;
        QImage *into = freePicture(d);
        bool copied = false;
        // The read is bracketed by a begin and an end for a DMA-BUF, so that the processor sees
        // what the GPU wrote. If the begin fails, this picture is dropped and the last one stays.
        if (!dmaBuf || syncDmaBuf(int(plane->fd), true)) {
            copied = PipeWireFrame::copyArea(base + offset, length, stride, d->size, d->order,
                                             d->cut, into);
            if (dmaBuf)
                syncDmaBuf(int(plane->fd), false);
        }
        if (copied) {
            d->streamed = true;
            ++d->received;
            // Drawn into the copy, never into the desktop's buffer, which is mapped for reading.
            // The copy starts at the cut's corner, so that corner is passed along.
            if (d->pointerFromMetadata)
                d->pointer.drawOnto(into, d->cut.topLeft());
            publish(d, *into, pts);
        }
    } else if (pointerChanged && !d->shown.isNull()) {
        // The screen stands still and the pointer moved: the last picture again, the pointer
        // at its new place.
        QImage *into = freePicture(d);
        // A slot of the same shape takes the bytes without a new allocation. Otherwise a deep copy
        // is made, so that drawing leaves the picture that readers hold untouched.
        if (into->size() == d->shown.size() && into->format() == d->shown.format() &&
            into->isDetached())
            std::memcpy(into->bits(), d->shown.constBits(), std::size_t(d->shown.sizeInBytes()));
        else
            *into = d->shown.copy();
        d->pointer.redrawOnto(into, d->cut.topLeft());
        publish(d, *into, pts);
    }
    // Given back last, because base points into this buffer and the desktop may overwrite it from
    // here on.
    pw_stream_queue_buffer(d->stream, newest);
}

// A stream is also unconnected before it starts, so that state counts as an end only after a
// picture has come. An error counts at any time.
void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    if (state == PW_STREAM_STATE_ERROR)
        d->fail(std::string("the shared screen's stream failed: ") + (error ? error : "no reason"));
    else if (state == PW_STREAM_STATE_UNCONNECTED && d->streamed)
        d->fail("the desktop stopped sharing the screen");
}

void onCoreError(void *data, std::uint32_t id, int, int res, const char *message) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    // Errors about other objects are left alone here; one on the core itself concerns the whole
    // connection.
    if (id == PW_ID_CORE)
        d->fail(std::string("PipeWire: ") + (message ? message : spa_strerror(res)));
}

// PipeWire keeps a pointer to this table rather than a copy, so it has static life, as does
// kCoreEvents.
const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    e.add_buffer = onAddBuffer;
    e.remove_buffer = onRemoveBuffer;
    return e;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = onCoreError;
    return e;
}();

} // namespace

std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, std::uint32_t node, int maxFps,
                                                     AreaFor area, std::string *error) {
    return open(fd, node, maxFps, std::move(area), Pointer::asSent, error);
}

std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, std::uint32_t node, int maxFps,
                                                     AreaFor area, Pointer pointer,
                                                     std::string *error) {
    // Comes before the first PipeWire call, as the library may not be there. The descriptor
    // belongs to this function from the start, so it is closed on failure too.
    if (!LazyLibrary::ensure(LazyLibrary::Group::screencast, error)) {
        ::close(fd);
        return nullptr;
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    auto d = std::make_unique<Impl>();
    d->area = std::move(area);
    d->pointerFromMetadata = pointer == Pointer::fromMetadata;
    // A limit of 0 would make the rate range run from 1 up to 0.
    d->maxFps = std::max(1, maxFps);
    // Must be called with the loop unlocked, since teardown stops the thread. Impl is freed on
    // return, when no callback can reach it any more.
    const auto refuse = [&](const char *why) -> std::unique_ptr<PipeWireStream> {
        if (error)
            *error = why;
        d->teardown();
        return nullptr;
    };
    d->loop = pw_thread_loop_new("pictavo-screen", nullptr);
    if (!d->loop) {
        ::close(fd);
        return refuse("PipeWire: no thread for the stream");
    }
    d->context = pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0);
    if (!d->context || pw_thread_loop_start(d->loop) < 0) {
        ::close(fd);
        return refuse("PipeWire: no context for the stream");
    }
    // The thread is running from here on, so the objects are touched under its lock.
    pw_thread_loop_lock(d->loop);
    // Takes over the descriptor and closes it on failure as well, so no path below closes it
    // again.
    d->core = pw_context_connect_fd(d->context, fd, nullptr, 0);
    if (!d->core) {
        pw_thread_loop_unlock(d->loop);
        return refuse("PipeWire: the desktop's socket does not answer");
    }
    pw_core_add_listener(d->core, &d->coreListener, &kCoreEvents, d.get());
    d->stream = pw_stream_new(d->core, "Pictavo screen recording",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!d->stream) {
        pw_thread_loop_unlock(d->loop);
        return refuse("PipeWire: no stream");
    }
    pw_stream_add_listener(d->stream, &d->streamListener, &kStreamEvents, d.get());
    // Made before connecting, because onAddBuffer may signal it as soon as buffers arrive.
    d->renegotiate = pw_loop_add_event(pw_thread_loop_get_loop(d->loop), onRenegotiate, d.get());
    std::uint8_t buffer[2048];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[2];
    const std::uint32_t n = formatParams(&b, d->maxFps, true, params);
    // Shared memory is mapped by PipeWire; a DMA-BUF is mapped here (onAddBuffer).
    const int connected = pw_stream_connect(
        d->stream, PW_DIRECTION_INPUT, node,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, n);
    pw_thread_loop_unlock(d->loop);
    if (connected < 0)
        return refuse("PipeWire: the shared screen's node refused the stream");
    // Moving the unique_ptr leaves Impl at the same address, so the pointers given to the
    // listeners stay valid.
    return std::unique_ptr<PipeWireStream>(new PipeWireStream(std::move(d)));
}

PipeWireStream::~PipeWireStream() {
    // Ends the stream's thread before the members it uses are destroyed.
    d->teardown();
}

#else

std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, std::uint32_t node, int maxFps,
                                                     AreaFor area, std::string *error) {
    return open(fd, node, maxFps, std::move(area), Pointer::asSent, error);
}

// Closes the descriptor although nothing reads it, so the caller hands it over in the same way in
// either build.
std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, std::uint32_t, int, AreaFor, Pointer,
                                                     std::string *error) {
    ::close(fd);
    if (error)
        *error = "this build of Pictavo has no PipeWire (libpipewire-0.3) to read a shared screen";
    return nullptr;
}

PipeWireStream::~PipeWireStream() = default;

#endif

PipeWireStream::PipeWireStream(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// Waits for the first picture only; after that it returns at once with the latest, which may be
// one the caller already had. Its sequence tells them apart.
std::optional<PipeWireStream::Frame> PipeWireStream::newest(std::chrono::milliseconds wait,
                                                            std::string *error) {
    std::unique_lock lock(d->mutex);
    d->arrived.wait_for(lock, wait, [this] { return d->failed || d->latest.sequence > 0; });
    // A failure goes before a picture: once the stream has failed, the last picture is no longer
    // handed out.
    if (d->failed) {
        if (error)
            *error = d->failure;
        return std::nullopt;
    }
    if (d->latest.sequence == 0) {
        if (error)
            *error =
                "the shared screen sent no picture within " + std::to_string(wait.count()) + " ms";
        return std::nullopt;
    }
    return d->latest;
}

std::uint64_t PipeWireStream::received() const {
    return d->received;
}

// 0 x 0 until a format is agreed; this is the whole stream, not the cut.
QSize PipeWireStream::streamSize() const {
    return QSize(d->width, d->height);
}

bool PipeWireStream::readsDmaBuf() const {
    return d->dmaBuf;
}

// Offers a picture to readers until the screen sends its first. It is refused once a picture is
// there or the stream has failed, so it cannot cover a real one.
bool PipeWireStream::seed(const QImage &picture) {
    if (picture.isNull())
        return false;
    // Converted and scaled before the lock is taken, so the stream's thread does not wait for it.
    // While the cut is unknown the picture keeps its own size.
    QImage stand = picture.convertToFormat(QImage::Format_RGB32);
    const QSize cut(d->cutWidth, d->cutHeight);
    if (!cut.isEmpty() && stand.size() != cut)
        stand = stand.scaled(cut, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        std::lock_guard lock(d->mutex);
        // Tested under the lock, as a real picture may have arrived during the scaling. A seed
        // takes number 1, and the first real picture then gets 2.
        if (d->failed || d->latest.sequence > 0)
            return false;
        d->latest.image = std::move(stand);
        d->latest.ptsNs = 0;
        d->latest.sequence = ++d->published;
    }
    d->arrived.notify_all();
    return true;
}

} // namespace pictavo
