/*
 * Feeds solid-colour or custom-painted video frames to a PipeWire consumer at a fixed rate. The
 * constructor offers one raw format and starts a timer; once a consumer has agreed on it,
 * `onParamChanged` answers with the buffer layout, and each tick makes the stream call
 * `onProcess`, which fills one buffer and queues it. The callbacks run on the loop's thread while
 * the tests call the public methods from their own, so what they share in `Impl` is atomic,
 * guarded by `painterMutex`, or published by setting an atomic flag last.
 */
#include "ColourScreenStream.h"

#include "PipeWireSourceLoop.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

struct ColourScreenStream::Impl {
    QSize size;
    int fps = 30;
    std::vector<QColor> colours;
    PipeWireSourceLoop pw;
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::int64_t> paintNanoseconds{0};
    std::atomic<bool> clockStarted{false};
    std::atomic<bool> split{false};
    std::atomic<std::uint32_t> rightWord{0};
    std::mutex painterMutex;
    ColourScreenStream::Painter painter;
    std::chrono::steady_clock::time_point t0;

    // Bytes in a row, four to a pixel without padding: 1920 pixels give 7680.
    int stride() const { return size.width() * 4; }

    // Whole seconds since `t0` pick the colour, so 2.9 s still shows colour 2, and the last colour
    // stays once the list runs out. The list must hold at least one colour.
    QColor colourNow() const {
        if (!clockStarted)
            return colours.front();
        const auto since = std::chrono::steady_clock::now() - t0;
        const auto k = std::size_t(std::chrono::duration_cast<std::chrono::seconds>(since).count());
        return colours[std::min(k, colours.size() - 1)];
    }
};

namespace {

// Counts the calling thread's processor time, not elapsed time, so both readings of a difference
// must come from the same thread.
std::int64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void onStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error) {
    static_cast<ColourScreenStream::Impl *>(data)->pw.stateChanged(state, error);
}

void onParamChanged(void *data, std::uint32_t id, const spa_pod *param) {
    auto *d = static_cast<ColourScreenStream::Impl *>(data);
    // A null param means the format was cleared, which leaves no buffers to describe.
    if (id != SPA_PARAM_Format || !param)
        return;
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod *params[2];
    // Asks for four buffers, accepting two to eight, each a single memfd block holding a whole
    // frame.
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_size, SPA_POD_Int(d->stride() * d->size.height()),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(d->stride()), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
    // Requests the header metadata through which `onProcess` passes each frame's time and number.
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(d->pw.stream, params, 2);
}

void onProcess(void *data) {
    auto *d = static_cast<ColourScreenStream::Impl *>(data);
    pw_buffer *b = pw_stream_dequeue_buffer(d->pw.stream);
    if (!b)
        return;
    spa_buffer *buf = b->buffer;
    spa_data &plane = buf->datas[0];
    const std::size_t bytes = std::size_t(d->stride()) * d->size.height();
    // A buffer that is unmapped or too small goes back unpainted and uncounted.
    if (plane.data && plane.maxsize >= bytes) {
        const std::int64_t begun = threadCpuNanoseconds();
        auto *px = static_cast<std::uint32_t *>(plane.data);
        // Held while a custom painter runs, so `paintWith` cannot replace it in the middle of a
        // frame; the colour branch has no use for it and lets go early.
        std::unique_lock painting(d->painterMutex);
        if (d->painter) {
            d->painter(px, d->size);
        } else {
            painting.unlock();
            const QColor c = d->colourNow();
            // Red 220, green 30, blue 30 becomes 0xffdc1e1e.
            const std::uint32_t word = 0xff000000u | std::uint32_t(c.red()) << 16 |
                                       std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue());
            std::fill(px, px + bytes / 4, word); // BGRx in memory on a little-endian machine
            if (d->split) {
                // With an odd width the right part gets the extra column: at 5 pixels, columns 2
                // to 4.
                const int w = d->size.width(), half = w / 2;
                for (int y = 0; y < d->size.height(); ++y)
                    std::fill(px + std::size_t(y) * w + half, px + std::size_t(y + 1) * w,
                              d->rightWord.load());
            }
        }
        plane.chunk->offset = 0;
        plane.chunk->size = std::uint32_t(bytes);
        plane.chunk->stride = d->stride();
        // The lookup gives null when the header was not negotiated, and the frame then goes out
        // without a time.
        if (auto *h = static_cast<spa_meta_header *>(
                spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)))) {
            h->pts = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
            h->flags = 0;
            // Taken before the count goes up, so the first frame is number 0.
            h->seq = d->sent;
        }
        ++d->sent;
        d->paintNanoseconds += threadCpuNanoseconds() - begun;
    }
    // Every dequeued buffer is handed back, painted or not; keeping one would drain the pool.
    pw_stream_queue_buffer(d->pw.stream, b);
}

void onTimer(void *data, std::uint64_t) {
    auto *d = static_cast<ColourScreenStream::Impl *>(data);
    // The stream drives its own graph, so without this trigger no frame would be asked for.
    if (d->pw.streaming)
        pw_stream_trigger_process(d->pw.stream);
}

// The listener keeps a pointer to this table, so it must outlive the stream; events not set here
// stay null and are skipped.
const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    return e;
}();

} // namespace

ColourScreenStream::ColourScreenStream(QSize size, int fps, std::vector<QColor> colours)
    : d(std::make_unique<Impl>()) {
    d->size = size;
    d->fps = fps;
    d->colours = std::move(colours);
    // After a failure `node()` stays 0 and `error()` gives the reason. After success the loop is
    // locked until `tick`, so a return in between would leave its thread blocked.
    if (!d->pw.begin("colour-screen", "colour screen", &kEvents, d.get())) {
        return;
    }
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle rect = SPA_RECTANGLE(std::uint32_t(size.width()), std::uint32_t(size.height()));
    // A rate of 0/1 declares a variable frame rate; the maximum below carries the real limit, from
    // 1 to `fps`.
    spa_fraction rate = SPA_FRACTION(0, 1);
    spa_fraction top = SPA_FRACTION(std::uint32_t(fps), 1), one = SPA_FRACTION(1, 1);
    const spa_pod *params[1] = {static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rect),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&top, &one, &top)))};
    // The driver flag lets `onTimer` set the pace, and the mapping flag is what gives `onProcess`
    // a pixel pointer in `plane.data`.
    pw_stream_connect(d->pw.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params,
                      1);
    d->pw.tick(fps, onTimer, d.get());
}

ColourScreenStream::~ColourScreenStream() {
    // Stops the loop's thread before `Impl` is freed, since the callbacks hold a bare pointer to
    // it.
    d->pw.end();
}

std::uint32_t ColourScreenStream::node() const {
    return d->pw.node;
}

bool ColourScreenStream::streaming() const {
    return d->pw.streaming;
}

std::uint64_t ColourScreenStream::framesSent() const {
    return d->sent;
}

double ColourScreenStream::paintSeconds() const {
    return double(d->paintNanoseconds) / 1e9;
}

void ColourScreenStream::startClock() {
    // Written before the flag, so a frame that sees the clock started also sees its start time.
    d->t0 = std::chrono::steady_clock::now();
    d->clockStarted = true;
}

void ColourScreenStream::splitRightHalf(const QColor &c) {
    // Stored before `split` is set, so no frame paints the right half with the initial 0. A custom
    // painter bypasses the split.
    d->rightWord = 0xff000000u | std::uint32_t(c.red()) << 16 | std::uint32_t(c.green()) << 8 |
                   std::uint32_t(c.blue());
    d->split = true;
}

int ColourScreenStream::daemonSocket() {
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero, which the zeroed address already supplies.
    if (fd < 0 || std::size_t(path.size()) >= sizeof(address.sun_path))
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits for a frame being painted by the current painter, so that one is no longer running on
// return. A painter must not call this itself, as the mutex is not recursive. An empty function
// brings the colours back.
void ColourScreenStream::paintWith(Painter paint) {
    std::lock_guard lock(d->painterMutex);
    d->painter = std::move(paint);
}

std::string ColourScreenStream::error() const {
    return d->pw.error();
}
