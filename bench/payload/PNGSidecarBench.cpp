// The cost of an editable PNG against a plain one, and of a PNG export. Saving a capture encodes
// its pixels once; an editable save encodes the document with them, and is measured against a plain
// libpng encode of the same pixels ("xPlainEncode"). Reopening finds the document again without the
// pixels, and is measured against a full libpng decode of the plain PNG ("xPlainDecode"). Each peer
// runs in the same iterations as what it is compared with.

#include "document/payload/CapturedImage.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/PngEncode.h"
#include "platform/PngBandDeflate.h"
#include "platform/PngText.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <random>
#include <stdexcept>
#include <vector>

using namespace pictavo;

namespace {

constexpr std::uint32_t kWidth = 5472; // 20 megapixels, the size of a 5K display capture
constexpr std::uint32_t kHeight = 3648;

// Screen-like content: flat panels, a gradient, and a band of photo-like noise.
const std::vector<std::uint8_t> &capturePixels() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
        std::mt19937 rng(7);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                auto *p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                if (y > kHeight / 2 && y < kHeight / 2 + 600) {
                    const std::uint32_t r = rng();
                    p[0] = r & 0xff;
                    p[1] = (r >> 8) & 0xff;
                    p[2] = (r >> 16) & 0xff;
                } else if (x < kWidth / 4) {
                    p[0] = p[1] = p[2] = ((y / 40) % 2) ? 236 : 250;
                } else {
                    p[0] = std::uint8_t(x * 255 / kWidth);
                    p[1] = std::uint8_t(y * 255 / kHeight);
                    p[2] = 180;
                }
                p[3] = 255;
            }
        return rgba;
    }();
    return pixels;
}

std::string plainEncode() {
    auto png = PngText::encodeRgba(capturePixels().data(), kWidth, kHeight, kWidth * 4, {});
    if (!png)
        throw std::runtime_error("plain encode failed");
    return *png;
}

const QByteArray &plainPng() {
    static const QByteArray png = QByteArray::fromStdString(plainEncode());
    return png;
}

const EditablePayload &payload() {
    static const EditablePayload p = [] {
        EditablePayload q;
        q.baseImagePNG = plainPng();
        q.basePointWidth = kWidth / 2.0;
        q.basePointHeight = kHeight / 2.0;
        for (int i = 0; i < 50; ++i)
            q.annotations.emplace_back(Tool::arrow, QPointF(10 * i, 20), QPointF(10 * i + 80, 90),
                                       Color::systemRed());
        return q;
    }();
    return p;
}

// A full libpng decode of `file` into its RGBA rows, as a viewer opening it would do. The
// peer of extracting decodes the plain PNG: what opening the picture costs without a document.
std::size_t plainDecode(const QByteArray &file) {
    struct Source {
        const QByteArray *bytes;
        std::size_t at = 0;
    } source{&file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("plain decode failed");
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
        auto *s = static_cast<Source *>(png_get_io_ptr(p));
        if (s->at + n > std::size_t(s->bytes->size()))
            png_error(p, "read past the end");
        std::memcpy(out, s->bytes->constData() + s->at, n);
        s->at += n;
    });
    png_set_chunk_malloc_max(png, 0); // the Description is far above libpng's default limit
    png_read_info(png, info);         // 8-bit RGBA, as written above: no transformation needed
    const std::size_t stride = png_get_rowbytes(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    pixels.resize(stride * height);
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = pixels.data() + stride * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels.size();
}

const QByteArray &editablePng() {
    static const QByteArray png = PNGSidecar::embedOrThrow(payload(), plainPng());
    return png;
}

template <class F> double secondsOf(F &&work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void plainEncodeOnce() {
    benchmark::DoNotOptimize(plainEncode());
}

void plainDecodeOnce() {
    benchmark::DoNotOptimize(plainDecode(plainPng()));
}

// Runs `work` as the benchmark (its time is the one reported), and `peer` right before it in
// every iteration: on a shared machine both see the same load, and `counter` reports their ratio
// over the whole run.
template <class P, class F>
void paired(benchmark::State &state, const char *counter, P &&peer, F &&work) {
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        theirs += secondsOf(peer);
        const double seconds = secondsOf(work);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters[counter] = ours / theirs;
    state.counters["pngMB"] = plainPng().size() / 1e6;
    state.counters["editableMB"] = editablePng().size() / 1e6;
}

void BM_PlainLibpngEncode(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce, plainEncodeOnce);
}

// Saving an editable PNG in one pass: the pixels encoded with the document.
void BM_SaveOnePass(benchmark::State &state) {
    const QImage pixels(capturePixels().data(), kWidth, kHeight, kWidth * 4,
                        QImage::Format_RGBA8888);
    paired(state, "xPlainEncode", plainEncodeOnce,
           [&] { benchmark::DoNotOptimize(PNGSidecar::encodeOrThrow(payload(), pixels)); });
}

// Saving in two passes: the pixels encoded, then the document put into that PNG (which checks
// that the PNG's pixels decode).
void BM_SaveEncodeThenEmbed(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce, [] {
        const QByteArray png = QByteArray::fromStdString(plainEncode());
        benchmark::DoNotOptimize(PNGSidecar::embedOrThrow(payload(), png));
    });
}

// Putting the document into a PNG that already exists.
void BM_EmbedIntoPng(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce,
           [] { benchmark::DoNotOptimize(PNGSidecar::embedOrThrow(payload(), plainPng())); });
}

void BM_PlainLibpngDecode(benchmark::State &state) {
    paired(state, "xPlainDecode", plainDecodeOnce, plainDecodeOnce);
}

void BM_Extract(benchmark::State &state) {
    paired(state, "xPlainDecode", plainDecodeOnce, [] {
        auto p = PNGSidecar::extract(editablePng());
        if (!p)
            throw std::runtime_error("extract failed");
        benchmark::DoNotOptimize(p);
    });
}

// The same capture as Qt writes an opaque image: 8-bit RGB, as most screenshots are stored.
const QByteArray &rgbPng() {
    static const QByteArray png = [] {
        const QImage rgb =
            QImage(capturePixels().data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBA8888)
                .convertToFormat(QImage::Format_RGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!rgb.save(&buffer, "PNG"))
            throw std::runtime_error("RGB encode failed");
        return bytes;
    }();
    return png;
}

const QByteArray &pngOf(const benchmark::State &state) {
    return state.range(0) == 3 ? rgbPng() : plainPng();
}

// Opening a picture file as the editor does (the capture's pixels and point size), and the same
// through Qt's image reader alone (how it was opened before), each beside a full libpng decode
// of the same file; `channels:3` is the RGB file, `channels:4` the RGBA one.
void BM_OpenCapture(benchmark::State &state) {
    const QByteArray &file = pngOf(state);
    paired(state, "xLibpng", [&] { benchmark::DoNotOptimize(plainDecode(file)); }, [&] {
        auto capture = CapturedImage::fromPNGData(file);
        if (!capture)
            throw std::runtime_error("open failed");
        benchmark::DoNotOptimize(capture);
    });
}
void BM_QtReaderDecode(benchmark::State &state) {
    const QByteArray &file = pngOf(state);
    paired(state, "xLibpng", [&] { benchmark::DoNotOptimize(plainDecode(file)); },
           [&] { benchmark::DoNotOptimize(QImage::fromData(file, "PNG")); });
}

} // namespace

// An export of the same pixels as the canvas hands them over (premultiplied), kept and
// transient, and Qt's own PNG writer on them, each against the plain libpng encode.
const QImage &exportPixels() {
    static const QImage image =
        QImage(capturePixels().data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBA8888)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_ExportKept(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce, [] {
        benchmark::DoNotOptimize(PngEncode::encode(exportPixels(), PngEncode::Use::kept));
    });
    state.counters["exportMB"] = PngEncode::encode(exportPixels())->size() / 1e6;
}

void BM_ExportTransient(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce, [] {
        benchmark::DoNotOptimize(PngEncode::encode(exportPixels(), PngEncode::Use::transient));
    });
    state.counters["exportMB"] =
        PngEncode::encode(exportPixels(), PngEncode::Use::transient)->size() / 1e6;
}

void BM_ExportQtWriter(benchmark::State &state) {
    paired(state, "xPlainEncode", plainEncodeOnce, [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        exportPixels().save(&buffer, "PNG");
        benchmark::DoNotOptimize(png);
    });
}

// The image data alone, compressed in range(0) bands (one per thread) at libpng's default level,
// against the plain libpng encode: how much the bands save on this machine's free cores.
void BM_BandDeflate(benchmark::State &state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    paired(state, "xPlainEncode", plainEncodeOnce, [threads] {
        benchmark::DoNotOptimize(PngBandDeflate::upFilteredStream(
            capturePixels().data(), kWidth, kHeight, kWidth * 4, -1, threads));
    });
}

BENCHMARK(BM_BandDeflate)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ExportKept)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ExportTransient)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ExportQtWriter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainLibpngEncode)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveOnePass)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveEncodeThenEmbed)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EmbedIntoPng)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainLibpngDecode)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenCapture)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_QtReaderDecode)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
