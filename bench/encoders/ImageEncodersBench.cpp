// The save menu's JPEG (quality 90, 4:2:0, baseline) and WebP (lossy, quality 90) encoders on
// the premultiplied 3840 × 2160 picture the export renders, beside the command-line encoders of
// the same libraries on the same pixels: `cjpeg -quality 90` reading them as PPM (over white,
// as the JPEG shows them) and `cwebp -q 90` reading them as PPM or PAM, single-threaded as it
// runs by default and with `-mt`. Beside them too, what the save menu did before: Qt's JPEG
// writer over a copy put on white, and libwebp's one-call encoder over a straight RGBA copy.
// Two pictures: an opaque capture, and the same capture as a card with transparent margins
// (what a framed export with a clear background holds).
//
// Each benchmark is interleaved rounds (bench/shared/InterleavedRounds.h): per contender its
// median time (`<name>_ms`), per peer the median of our time over its time per round
// (`<peer>_ratio`) with the quartiles; `bytes` ours and `<peer>_bytes`.
//   ./bench_image_encoders [--benchmark_filter=Jpeg]
#include "editor/ScreenshotPicture.h"
#include "shared/InterleavedRounds.h"
#include "shared/PamFile.h"

#include "platform/JpegEncoder.h"
#include "platform/WebPEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <webp/encode.h>

namespace {

using namespace pictavo;
using bench::InterleavedRounds;

constexpr int kWidth = 3840, kHeight = 2160, kRounds = 15;

// The export's pixels: premultiplied ARGB. `card`: the capture inset on a transparent canvas
// with rounded corners.
QImage exportPicture(bool card) {
    const QImage capture = bench::screenshotPicture(kWidth, kHeight)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!card)
        return capture;
    QImage out(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    const QRectF inset(160, 160, kWidth - 320, kHeight - 320);
    rounded.addRoundedRect(inset, 48, 48);
    p.setClipPath(rounded);
    p.drawImage(inset, capture);
    return out;
}

// The same pixels for the command-line peers: PPM over white (what a JPEG shows), and PAM with
// straight alpha (what cwebp reads with transparency) or PPM for an opaque picture.
void writePeerFiles(const QImage &image, const QString &ppm, const QString &pam) {
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter(&white).drawImage(0, 0, image);
    white.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
    QFile f(pam);
    if (f.open(QIODevice::WriteOnly))
        f.write(pictavo::bench::pamFile(image));
}

struct Inputs {
    QTemporaryDir dir;
    QImage image;
    std::string ppm, pam;
    explicit Inputs(bool card) : image(exportPicture(card)) {
        ppm = dir.filePath("in.ppm").toStdString();
        pam = dir.filePath("in.pam").toStdString();
        writePeerFiles(image, QString::fromStdString(ppm), QString::fromStdString(pam));
    }
    std::string out(const char *name) const { return dir.filePath(name).toStdString(); }
};

Inputs &inputs(bool card) {
    static Inputs opaque(false), translucent(true);
    return card ? translucent : opaque;
}

double fileSize(const std::string &path) {
    return double(QFile(QString::fromStdString(path)).size());
}

// range(0): 1 = the card with transparent margins.
void BM_Jpeg(benchmark::State &state) {
    const Inputs &in = inputs(state.range(0) == 1);
    QByteArray ours, before;
    const std::string out = in.out("cjpeg.jpg");
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        const auto bytes =
            JpegEncoder::encode(in.image, {90, JpegEncoder::Chroma::quarter, false}, &error);
        ours = bytes.value_or(QByteArray());
        return bytes.has_value();
    });
    rounds.add("cjpeg", [&](std::string &error) {
        return InterleavedRounds::runProgram({"cjpeg", "-quality", "90", "-outfile", out, in.ppm},
                                             error);
    });
    rounds.add("qt_before", [&](std::string &error) {
        QImage flat(in.image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, in.image);
        before.clear();
        QBuffer buffer(&before);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        error = "Qt's JPEG writer failed";
        return writer.write(flat);
    });
    rounds.run(state);
    state.counters["bytes"] = double(ours.size());
    state.counters["cjpeg_bytes"] = fileSize(out);
    state.counters["qt_before_bytes"] = double(before.size());
}
BENCHMARK(BM_Jpeg)->Arg(0)->Arg(1)->ArgName("card")->Iterations(kRounds)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_WebP(benchmark::State &state) {
    const bool card = state.range(0) == 1;
    const Inputs &in = inputs(card);
    const std::string &source = card ? in.pam : in.ppm;
    QByteArray ours, before;
    const std::string out = in.out("cwebp.webp"), outMt = in.out("cwebp-mt.webp");
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        const auto bytes = WebPEncoder::encode(in.image, 90.f, &error);
        ours = bytes.value_or(QByteArray());
        return bytes.has_value();
    });
    rounds.add("cwebp", [&](std::string &error) {
        return InterleavedRounds::runProgram({"cwebp", "-quiet", "-q", "90", source, "-o", out},
                                             error);
    });
    rounds.add("cwebp_mt", [&](std::string &error) {
        return InterleavedRounds::runProgram(
            {"cwebp", "-quiet", "-mt", "-q", "90", source, "-o", outMt}, error);
    });
    rounds.add("one_call_before", [&](std::string &error) {
        const QImage rgba = in.image.convertToFormat(QImage::Format_RGBA8888);
        std::uint8_t *data = nullptr;
        const std::size_t size = WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                int(rgba.bytesPerLine()), 90.f, &data);
        before = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        WebPFree(data);
        error = "WebPEncodeRGBA failed";
        return size > 0;
    });
    rounds.run(state);
    state.counters["bytes"] = double(ours.size());
    state.counters["cwebp_bytes"] = fileSize(out);
    state.counters["one_call_before_bytes"] = double(before.size());
}
BENCHMARK(BM_WebP)->Arg(0)->Arg(1)->ArgName("card")->Iterations(kRounds)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv); // fonts and the image plugins (Qt's JPEG writer)
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
