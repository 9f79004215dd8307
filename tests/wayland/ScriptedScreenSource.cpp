/*
 * Runs a PipeWire output stream that drives itself with a timer and allocates its own buffers. The
 * constructor offers the formats and connects; the agreed format reaches onParamChanged, which
 * settles buffers and metadata, and onAddBuffer then backs each buffer with memory. While the
 * stream runs, each timer tick triggers onProcess, which fills and queues one buffer. The script
 * is fixed before the stream begins and only read afterwards; what the test changes or reads while
 * it runs passes through atomics in Impl.
 */
#include "ScriptedScreenSource.h"

#include "PipeWireSourceLoop.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/mman.h>
#include <unistd.h>

struct ScriptedScreenSource::Impl {
    Script script;
    PipeWireSourceLoop pw;
    std::atomic<std::uint64_t> sent{0}, pictures{0};
    std::atomic<std::uint32_t> bufferType{0};
    std::atomic<bool> still{false};
    std::atomic<int> pointerX{0}, pointerY{0};
    // The loop's own.
    bool dmaBufFormat = false;
    // Differs from the pointer's starting point (0, 0), so a source that stands still from the
    // start still sends its pointer once.
    QPoint pointerSent{-1, -1};

    // Four bytes a pixel plus the padding: 100 pixels with 16 bytes of padding give 416, and 50
    // such rows make bytes() 20800.
    int stride() const { return script.screen.width() * 4 + script.padding; }
    std::size_t bytes() const { return std::size_t(stride()) * script.screen.height(); }
    // Depends on the agreed format, not on the script alone: once the format without a modifier is
    // agreed, the same script gets full-sized, painted buffers.
    bool unmappable() const {
        return dmaBufFormat && script.buffers == Buffers::unmappableDmaBufThenSharedMemory;
    }
};

namespace {

// Room for both headers and 64 × 64 RGBA pixels (16384 bytes). pointerShape must fit in that, as
// writePointer copies it whole.
constexpr int kCursorMetaSize =
    int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + 64 * 64 * 4;

// The buffer's own mapping on this side.
struct Mapping {
    // Kept apart from plane.data, which stays null for unmappable buffers although their mapping
    // still has to be undone.
    void *data = nullptr;
    std::size_t length = 0;
};

void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error) {
    static_cast<ScriptedScreenSource::Impl *>(data)->pw.stateChanged(state, error);
}

void onParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto *d = static_cast<ScriptedScreenSource::Impl *>(data);
    // A null param means the format was cleared, which leaves nothing to answer.
    if (id != SPA_PARAM_Format || !param)
        return;
    spa_video_info_raw raw{};
    spa_format_video_raw_parse(param, &raw);
    // The flag is set when the agreed format carries a modifier, which only the DMA-BUF offer
    // does; this tells which of the two offers was taken.
    d->dmaBufFormat = raw.flags & SPA_VIDEO_FLAG_MODIFIER;
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[3];
    std::uint32_t n = 0;
    // Four buffers by preference, two to eight accepted. dataType is a mask of bits, hence the
    // shift; a single bit leaves the reader no other type to choose.
    params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(int(d->bytes())), SPA_PARAM_BUFFERS_stride,
        SPA_POD_Int(d->stride()), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << (d->dmaBufFormat ? SPA_DATA_DmaBuf : SPA_DATA_MemFd))));
    params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    if (d->script.pointer)
        params[n++] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(kCursorMetaSize)));
    pw_stream_update_params(d->pw.stream, params, n);
}

// The source allocates its buffers itself: memfd in every case, typed as DMA-BUF where that
// format was agreed.
void onAddBuffer(void *data, pw_buffer *b) {
    auto *d = static_cast<ScriptedScreenSource::Impl *>(data);
    spa_data &plane = b->buffer->datas[0];
    const std::size_t bytes = d->bytes();
    const int fd = memfd_create("scripted-screen", MFD_CLOEXEC);
    // The short file holds 4096 bytes while maxsize below still announces the full size, 1228800
    // for 640 × 480 without padding.
    const std::size_t held = d->unmappable() ? 4096 : bytes;
    if (fd < 0 || ftruncate(fd, off_t(held)) != 0)
        return;
    void *mapped = mmap(nullptr, held, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    plane.type = d->dmaBufFormat ? SPA_DATA_DmaBuf : SPA_DATA_MemFd;
    plane.fd = fd;
    plane.flags = SPA_DATA_FLAG_READWRITE;
    plane.mapoffset = 0;
    plane.maxsize = std::uint32_t(bytes);
    // A descriptor too short for its buffer is never painted.
    plane.data = mapped == MAP_FAILED || d->unmappable() ? nullptr : mapped;
    // Owned by the buffer until onRemoveBuffer deletes it; the length is what was mapped, not
    // maxsize.
    b->user_data = new Mapping{mapped == MAP_FAILED ? nullptr : mapped, held};
    d->bufferType = plane.type;
}

void onRemoveBuffer(void *, pw_buffer *b) {
    spa_data &plane = b->buffer->datas[0];
    // Null when onAddBuffer gave up early.
    if (auto *m = static_cast<Mapping *>(b->user_data)) {
        if (m->data)
            munmap(m->data, m->length);
        delete m;
        b->user_data = nullptr;
    }
    // The stream was connected with ALLOC_BUFFERS, so closing the descriptor falls to this side.
    if (plane.fd >= 0)
        close(int(plane.fd));
    plane.fd = -1;
    plane.data = nullptr;
}

void writePointer(ScriptedScreenSource::Impl *d, spa_buffer *buf, QPoint at, bool withShape) {
    auto *cursor = static_cast<spa_meta_cursor *>(
        spa_buffer_find_meta_data(buf, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (!cursor)
        return;
    cursor->id = 1;
    cursor->flags = 0;
    cursor->position = SPA_POINT(at.x(), at.y());
    cursor->hotspot = SPA_POINT(d->script.hotspot.x(), d->script.hotspot.y());
    // Zero says that no shape comes with this position; it is replaced below when one does.
    cursor->bitmap_offset = 0;
    const QImage &shape = d->script.pointerShape;
    if (!withShape || shape.isNull())
        return;
    // The layout is cursor header, bitmap header, pixels. bitmap_offset counts from the cursor
    // header, bitmap->offset from the bitmap header.
    cursor->bitmap_offset = sizeof(spa_meta_cursor);
    auto *bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
    bitmap->format = SPA_VIDEO_FORMAT_RGBA;
    bitmap->size = SPA_RECTANGLE(std::uint32_t(shape.width()), std::uint32_t(shape.height()));
    bitmap->stride = shape.width() * 4;
    bitmap->offset = sizeof(spa_meta_bitmap);
    auto *px = SPA_PTROFF(bitmap, bitmap->offset, std::uint8_t);
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x, px += 4) {
            // pixel() gives a packed value, so the channels are written one by one to get the byte
            // order R, G, B, A.
            const QRgb c = shape.pixel(x, y);
            px[0] = std::uint8_t(qRed(c)), px[1] = std::uint8_t(qGreen(c));
            px[2] = std::uint8_t(qBlue(c)), px[3] = std::uint8_t(qAlpha(c));
        }
}

void onProcess(void *data) {
    auto *d = static_cast<ScriptedScreenSource::Impl *>(data);
    // Read once, so that the comparison, the metadata and pointerSent agree even if the test moves
    // the pointer meanwhile.
    const QPoint pointer(d->pointerX, d->pointerY);
    const bool still = d->still;
    if (still && (!d->script.pointer || pointer == d->pointerSent))
        return; // nothing changed: nothing to send
    // Without a free buffer the tick is dropped; pointerSent is unchanged, so a pending move is
    // tried again at the next tick.
    pw_buffer *b = pw_stream_dequeue_buffer(d->pw.stream);
    if (!b)
        return;
    spa_buffer *buf = b->buffer;
    spa_data &plane = buf->datas[0];
    const bool picture = !still && plane.data;
    if (picture) {
        const QImage &screen = d->script.screen;
        // Row by row, because the stride may include padding that the image lacks.
        for (int y = 0; y < screen.height(); ++y)
            std::memcpy(static_cast<std::uint8_t *>(plane.data) + std::size_t(d->stride()) * y,
                        screen.constScanLine(y), std::size_t(screen.width()) * 4);
    }
    plane.chunk->offset = 0;
    // A size of zero marks a buffer without a picture.
    plane.chunk->size = picture ? std::uint32_t(d->bytes()) : 0;
    plane.chunk->stride = d->stride();
    plane.chunk->flags = 0;
    if (auto *h = static_cast<spa_meta_header *>(
            spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)))) {
        h->pts = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
        h->flags = 0;
        // Taken before the counter rises, so the first frame is number 0.
        h->seq = d->sent;
    }
    if (d->script.pointer) {
        writePointer(d, buf, pointer, picture);
        d->pointerSent = pointer;
    }
    ++d->sent;
    if (picture)
        ++d->pictures;
    pw_stream_queue_buffer(d->pw.stream, b);
}

void onTimer(void *data, std::uint64_t) {
    auto *d = static_cast<ScriptedScreenSource::Impl *>(data);
    // As the stream is its graph's driver, no frame is produced without this trigger; a silent
    // script merely withholds it.
    if (d->pw.streaming && !d->script.silent)
        pw_stream_trigger_process(d->pw.stream);
}

const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.add_buffer = onAddBuffer;
    e.remove_buffer = onRemoveBuffer;
    e.process = onProcess;
    return e;
}();

// The pod lives in the builder's buffer, so the result is valid only as long as that buffer.
const spa_pod *format(spa_pod_builder *b, QSize size, int fps, bool linearDmaBuf) {
    spa_rectangle rect = SPA_RECTANGLE(std::uint32_t(size.width()), std::uint32_t(size.height()));
    // A rate of 0/1 means variable; the limit is the range from 1 to fps, so fps must be at least
    // 1.
    spa_fraction rate = SPA_FRACTION(0, 1);
    spa_fraction top = SPA_FRACTION(std::uint32_t(fps), 1), one = SPA_FRACTION(1, 1);
    spa_pod_frame f;
    spa_pod_builder_push_object(b, &f, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                        SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx),
                        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rect), SPA_FORMAT_VIDEO_framerate,
                        SPA_POD_Fraction(&rate), SPA_FORMAT_VIDEO_maxFramerate,
                        SPA_POD_CHOICE_RANGE_Fraction(&top, &one, &top), 0);
    if (linearDmaBuf) {
        // Mandatory keeps a reader that ignores modifiers from agreeing to this offer.
        spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
        spa_pod_builder_long(b, 0); // DRM_FORMAT_MOD_LINEAR
    }
    return static_cast<const spa_pod *>(spa_pod_builder_pop(b, &f));
}

} // namespace

ScriptedScreenSource::ScriptedScreenSource(Script script) : d(std::make_unique<Impl>()) {
    d->script = std::move(script);
    // Has to come before the stream begins: onProcess copies four bytes a pixel straight from the
    // scan lines.
    d->script.screen = d->script.screen.convertToFormat(QImage::Format_RGB32);
    if (!d->pw.begin("scripted-screen", "scripted screen", &kEvents, d.get())) {
        return;
    }
    std::uint8_t buffer[2048];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const QSize size = d->script.screen.size();
    const spa_pod *params[2];
    std::uint32_t n = 0;
    // Offers stand in order of preference, DMA-BUF first. The unmappable script passes both tests
    // and makes two offers, the others one each.
    if (d->script.buffers != Buffers::sharedMemory)
        params[n++] = format(&b, size, d->script.fps, true);
    if (d->script.buffers != Buffers::linearDmaBuf)
        params[n++] = format(&b, size, d->script.fps, false);
    pw_stream_connect(d->pw.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_ALLOC_BUFFERS), params,
                      n);
    d->pw.tick(d->script.fps, onTimer, d.get());
}

ScriptedScreenSource::~ScriptedScreenSource() {
    // Comes while Impl is still whole, since the callbacks and the timer hold a bare pointer to
    // it.
    d->pw.end();
}

std::uint32_t ScriptedScreenSource::node() const {
    return d->pw.node;
}

bool ScriptedScreenSource::streaming() const {
    return d->pw.streaming;
}

std::uint64_t ScriptedScreenSource::framesSent() const {
    return d->sent;
}

std::uint64_t ScriptedScreenSource::picturesSent() const {
    return d->pictures;
}

std::uint32_t ScriptedScreenSource::bufferType() const {
    return d->bufferType;
}

std::string ScriptedScreenSource::error() const {
    return d->pw.error();
}

void ScriptedScreenSource::movePointer(QPoint to) {
    d->pointerX = to.x();
    d->pointerY = to.y();
}

// There is no way back: later ticks send only pointer moves, or nothing at all when the script has
// no pointer.
void ScriptedScreenSource::standStill() {
    d->still = true;
}
