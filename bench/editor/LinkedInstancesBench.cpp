// A library change with 20 image objects linked to 4K editable PNGs. With the files unchanged
// since the last refresh (same size and modification time) nothing is decoded; with every
// source changed each is decoded and written again. The peer decodes the same 20 files with
// QImageReader alone, the floor of any refresh that reads them.
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/LinkedInstances.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pictavo;

namespace {

constexpr int sources = 20;

// Draws a 4K test pattern in which shade shifts only the red channel, modulo 256. At x = 640,
// shade 21 gives red 10 + 21 = 31 and shade 121 gives 131, so source 3 differs between its two
// versions in every pixel.
QImage screenshot(int shade) {
    QImage image(3840, 2160, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x / 64 + shade) % 256, (y / 48) % 256, ((x + y) / 96) % 2 ? 220 : 40);
    }
    return image;
}

QByteArray png(const QImage &image) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "png").write(image);
    return out;
}

// Holds both versions of each source fully encoded in memory, so switching the files on disk costs
// only the writes. The files live in dir and are removed with it, so the library must outlive each
// document that links to them.
struct Library {
    QTemporaryDir dir;
    std::vector<std::filesystem::path> files;
    // versions[v][i] is the whole file content for files[i]; both lists must keep the same order.
    std::vector<QByteArray> versions[2];

    Library() {
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < sources; ++i) {
                const QImage image = screenshot(i * 7 + v * 100);
                EditablePayload p;
                p.basePointWidth = image.width();
                p.basePointHeight = image.height();
                p.baseImagePNG = png(image);
                versions[v].push_back(PNGSidecar::encodeOrThrow(p, image));
            }
        for (int i = 0; i < sources; ++i)
            files.push_back(std::filesystem::path(dir.path().toStdString()) /
                            ("shot-" + std::to_string(i) + ".png"));
        // Needs versions and files filled first, since it indexes both.
        write(0);
    }
    void write(int version) {
        for (int i = 0; i < sources; ++i) {
            QFile f(QString::fromStdString(files[std::size_t(i)].string()));
            f.open(QIODevice::WriteOnly);
            f.write(versions[version][std::size_t(i)]);
        }
    }
    // Each call builds a fresh document with one object per file, tied to it only by path. The
    // objects share one position, which doesn't matter here because nothing is painted.
    CanvasDocument document() const {
        QImage base(1440, 900, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::white);
        CanvasDocument doc(CapturedImage{base, QSizeF(1440, 900), false});
        std::vector<Annotation> list;
        for (const auto &f : files) {
            Annotation a(Tool::object, {10, 10}, {200, 120}, Color::rgba(1, 1, 1));
            a.linkedSourceURL = QString::fromStdString(f.string());
            list.push_back(a);
        }
        doc.setAnnotations(std::move(list));
        return doc;
    }
};

Library &library() {
    // Built on the first call and then shared, so the 40 encodings happen once, ahead of the timed
    // loops, however often a benchmark function is run again.
    static Library lib;
    return lib;
}

void unchangedSources(benchmark::State &state) {
    Library &lib = library();
    // An earlier benchmark may have left version 1 on disk.
    lib.write(0);
    CanvasDocument doc = lib.document();
    LinkedInstances::SourceReadings readings;
    // Fills readings before timing starts; the loop must pass the same object for the sources to
    // count as unchanged.
    LinkedInstances::refresh(doc, readings, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkedInstances::refresh(doc, readings, {}));
}
BENCHMARK(unchangedSources)->Unit(benchmark::kMillisecond);

void changedSources(benchmark::State &state) {
    Library &lib = library();
    int version = 0;
    lib.write(version);
    CanvasDocument doc = lib.document();
    LinkedInstances::SourceReadings readings;
    LinkedInstances::refresh(doc, readings, {});
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates 1, 0, 1, so each timed refresh meets content other than what the previous one
        // read. The first iteration follows the untimed refresh of version 0.
        version = 1 - version;
        lib.write(version);
        state.ResumeTiming();
        if (!LinkedInstances::refresh(doc, readings, {}))
            state.SkipWithError("nothing refreshed");
    }
}
BENCHMARK(changedSources)->Unit(benchmark::kMillisecond);

void peerQImageReaderDecode(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state)
        for (const auto &f : lib.files) {
            // Works with either version on disk, as both have the same dimensions; one iteration
            // covers all 20 files.
            QImageReader reader(QString::fromStdString(f.string()));
            benchmark::DoNotOptimize(reader.read());
        }
}
BENCHMARK(peerQImageReaderDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
