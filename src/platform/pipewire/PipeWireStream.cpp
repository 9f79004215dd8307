#include "platform/pipewire/PipeWireStream.h"

#include "platform/pipewire/PipeWireFrame.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

#ifdef PICTAVO_HAVE_PIPEWIRE
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>
#endif

namespace pictavo {

struct PipeWireStream::Impl {
    AreaFor area;
    std::mutex mutex;
    std::condition_variable arrived;
    Frame latest;        // under mutex
    bool failed = false; // under mutex
    std::string failure; // under mutex
    std::atomic<std::uint64_t> received{0};
    std::atomic<int> width{0}, height{0};

    void fail(std::string why) {
        {
            std::lock_guard lock(mutex);
            if (failed)
                return;
            failed = true;
            failure = std::move(why);
        }
        arrived.notify_all();
    }

#ifdef PICTAVO_HAVE_PIPEWIRE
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
    bool negotiated = false;
    bool streamed = false;
    // Pictures filled again once no reader holds them any more: a recording keeps a few frames
    // in its queue and encoder at once.
    std::array<QImage, 6> pool;
    std::size_t nextSlot = 0;

    void teardown() {
        if (!loop)
            return;
        pw_thread_loop_lock(loop);
        if (stream) {
            pw_stream_disconnect(stream);
            pw_stream_destroy(stream);
            stream = nullptr;
        }
        if (core) {
            pw_core_disconnect(core);
            core = nullptr;
        }
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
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

const spa_pod *formatParam(spa_pod_builder *b, int maxFps) {
    spa_rectangle defSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                  maxSize = SPA_RECTANGLE(kMaxSide, kMaxSide);
    spa_fraction rate = SPA_FRACTION(0, 1), minRate = SPA_FRACTION(0, 1),
                 maxRate = SPA_FRACTION(1000, 1);
    spa_fraction topRate = SPA_FRACTION(std::uint32_t(maxFps), 1), oneRate = SPA_FRACTION(1, 1);
    return static_cast<const spa_pod *>(spa_pod_builder_add_object(
        b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(7, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
                               SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_xBGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate),
        SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&topRate, &oneRate, &topRate)));
}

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
    if (raw.size.width == 0 || raw.size.height == 0 || raw.size.width > kMaxSide ||
        raw.size.height > kMaxSide)
        return d->fail("the shared screen names an impossible size");
    d->order = *order;
    d->size = QSize(int(raw.size.width), int(raw.size.height));
    d->cut = d->area ? d->area(d->size) : QRect(QPoint(0, 0), d->size);
    if (d->cut.isEmpty())
        return d->fail("the area to record is not on the shared screen");
    d->width = d->size.width();
    d->height = d->size.height();
    d->negotiated = true;

    // Shared memory only: a DMA-BUF would have to be imported and mapped through the GPU.
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[2];
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(d->stream, params, 2);
}

void onProcess(void *data) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    // Only the newest waiting buffer is read: older ones go straight back.
    pw_buffer *newest = nullptr;
    while (pw_buffer *next = pw_stream_dequeue_buffer(d->stream)) {
        if (newest)
            pw_stream_queue_buffer(d->stream, newest);
        newest = next;
    }
    if (!newest)
        return;
    spa_buffer *buf = newest->buffer;
    if (d->negotiated && buf->n_datas >= 1 && buf->datas[0].data && buf->datas[0].chunk &&
        !(buf->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
        const spa_data &plane = buf->datas[0];
        const std::uint32_t offset = std::min(plane.chunk->offset, plane.maxsize);
        const std::size_t length =
            plane.chunk->size ? std::min<std::size_t>(plane.chunk->size, plane.maxsize - offset)
                              : plane.maxsize - offset;
        const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : d->size.width() * 4;
        const auto *header = static_cast<const spa_meta_header *>(
            spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
        // A picture of the pool nobody holds any more is filled again; when every one is still
        // held (frames wait in the recording's queue), the oldest slot takes a new picture and
        // its old one goes with its last holder.
        QImage *into = nullptr;
        for (QImage &p : d->pool)
            if (p.isNull() || p.isDetached()) {
                into = &p;
                break;
            }
        if (!into) {
            into = &d->pool[d->nextSlot];
            d->nextSlot = (d->nextSlot + 1) % d->pool.size();
            *into = QImage();
        }
        if (!(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) &&
            PipeWireFrame::copyArea(static_cast<const std::uint8_t *>(plane.data) + offset, length,
                                    stride, d->size, d->order, d->cut, into)) {
            d->streamed = true;
            const std::uint64_t n = ++d->received;
            {
                std::lock_guard lock(d->mutex);
                d->latest.image = *into;
                d->latest.ptsNs = header ? header->pts : 0;
                d->latest.sequence = n;
            }
            d->arrived.notify_all();
        }
    }
    pw_stream_queue_buffer(d->stream, newest);
}

void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    if (state == PW_STREAM_STATE_ERROR)
        d->fail(std::string("the shared screen's stream failed: ") + (error ? error : "no reason"));
    else if (state == PW_STREAM_STATE_UNCONNECTED && d->streamed)
        d->fail("the desktop stopped sharing the screen");
}

void onCoreError(void *data, std::uint32_t id, int, int res, const char *message) {
    auto *d = static_cast<PipeWireStream::Impl *>(data);
    if (id == PW_ID_CORE)
        d->fail(std::string("PipeWire: ") + (message ? message : spa_strerror(res)));
}

const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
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
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    auto d = std::make_unique<Impl>();
    d->area = std::move(area);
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
    pw_thread_loop_lock(d->loop);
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
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[1] = {formatParam(&b, std::max(1, maxFps))};
    const int connected = pw_stream_connect(
        d->stream, PW_DIRECTION_INPUT, node,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    pw_thread_loop_unlock(d->loop);
    if (connected < 0)
        return refuse("PipeWire: the shared screen's node refused the stream");
    return std::unique_ptr<PipeWireStream>(new PipeWireStream(std::move(d)));
}

PipeWireStream::~PipeWireStream() {
    d->teardown();
}

#else

std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, std::uint32_t, int, AreaFor,
                                                     std::string *error) {
    ::close(fd);
    if (error)
        *error = "this build of Pictavo has no PipeWire (libpipewire-0.3) to read a shared screen";
    return nullptr;
}

PipeWireStream::~PipeWireStream() = default;

#endif

PipeWireStream::PipeWireStream(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

std::optional<PipeWireStream::Frame> PipeWireStream::newest(std::chrono::milliseconds wait,
                                                            std::string *error) {
    std::unique_lock lock(d->mutex);
    d->arrived.wait_for(lock, wait, [this] { return d->failed || d->latest.sequence > 0; });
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

QSize PipeWireStream::streamSize() const {
    return QSize(d->width, d->height);
}

} // namespace pictavo
