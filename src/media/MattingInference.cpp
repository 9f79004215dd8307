/*
 * Runs a matting model on a picture and cuts the picture out with the resulting mask. applyMatting
 * takes a runner from MattingModels::shared(), turns its float mask into a grey image through
 * maskImageOf and maskByte, and hands that to composite. The QByteArray form sends the same path
 * through throughPng. A failure at any of these steps gives nullopt.
 */
#include "media/MattingStore.h"

#include "media/MattingModels.h"
#include "media/PngRoundTrip.h"
#include "platform/DebugLog.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace pictavo::MattingStore {

unsigned char maskByte(float v) {
    // NaN needs its own test: it compares false with everything, so it would reach the cast below,
    // where converting it is undefined. In between, 0.5 gives 127.5 + 0.5 = 128.
    if (std::isnan(v) || v >= 1.0f)
        return 255;
    if (v < 0.0f)
        return 0;
    return static_cast<unsigned char>(std::floor(v * 255.0f + 0.5f));
}

std::optional<QImage> composite(const QImage &image, const QImage &mask, bool invert) {
    const int w = image.width(), h = image.height();
    if (image.isNull() || w <= 0 || h <= 0 || mask.isNull())
        return std::nullopt;
    QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage m = mask.convertToFormat(QImage::Format_Grayscale8);
    // The loop reads the mask at the picture's own x and y, so both must have one size.
    if (m.size() != out.size())
        m = m.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull() || m.isNull() || m.size() != out.size())
        return std::nullopt;
    for (int y = 0; y < h; ++y) {
        uchar *px = out.scanLine(y);
        const uchar *row = m.constScanLine(y);
        for (int x = 0; x < w; ++x, px += 4) {
            const unsigned k = invert ? 255u - row[x] : row[x];
            // Alpha shrinks with the colours, which keeps each colour at or below alpha as
            // premultiplied pixels require: (200, 100, 50, 255) with k = 128 becomes (100, 50, 25,
            // 128).
            for (int c = 0; c < 4; ++c)
                px[c] = uchar(unsigned(px[c]) * k / 255u);
        }
    }
    return out;
}

namespace {

QImage maskImageOf(const ModelRunner::Mask &mask) {
    QImage grey(mask.width, mask.height, QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    for (int y = 0; y < mask.height; ++y) {
        uchar *row = grey.scanLine(y);
        // The floats are packed row by row, width × height of them, while QImage pads its rows to
        // 4 bytes; hence an offset here and scanLine there.
        const float *src = mask.values.data() + std::size_t(y) * std::size_t(mask.width);
        for (int x = 0; x < mask.width; ++x)
            row[x] = maskByte(src[x]);
    }
    return grey;
}

// PICTAVO_MATTING_DEBUG: every mask also goes to /tmp/matting_test/mask_<id>.png when that
// folder exists (it is never created here).
void writeDebugMask(const std::string &id, const ModelRunner::Mask &mask, const QImage &grey) {
    if (!std::getenv("PICTAVO_MATTING_DEBUG"))
        return;
    DebugLog::log("MattingStore DEBUG: maskSize=" + std::to_string(mask.width) + "x" +
                  std::to_string(mask.height) + " obsFeature=" + mask.outputName);
    std::error_code ec;
    if (!std::filesystem::is_directory("/tmp/matting_test", ec))
        return;
    grey.save(QString::fromStdString("/tmp/matting_test/mask_" + id + ".png"), "PNG");
}

} // namespace

std::optional<QImage> applyMatting(const QImage &image, const std::string &id, bool invert) {
    const Entry *e = entry(id);
    if (!e || e->isVision || image.isNull())
        return std::nullopt;
    // This shared pointer keeps the model alive through run(), even if the cache drops it
    // meanwhile.
    const MattingModels::Runner runner = MattingModels::shared().model(id);
    if (!runner)
        return std::nullopt;
    std::string error;
    const ModelRunner::Mask mask = runner->run(image, e->outputName, &error);
    if (mask.values.empty()) {
        DebugLog::log("MattingStore: infer failed (" + id + "): " + error);
        return std::nullopt;
    }
    const QImage grey = maskImageOf(mask);
    if (grey.isNull())
        return std::nullopt;
    // Saved before scaling and inversion, so the file shows the mask as the model gave it.
    writeDebugMask(id, mask, grey);
    return composite(image, grey, invert);
}

std::optional<QByteArray> applyMatting(const QByteArray &imageData, const std::string &id,
                                       bool invert) {
    return throughPng(imageData,
                      [&](const QImage &image) { return applyMatting(image, id, invert); });
}

std::function<bool()> &anyEditorPlayingHook() {
    static std::function<bool()> hook;
    return hook;
}

bool warmUsedModelsInBackground() {
    return MattingModels::shared().startWarmUp(usedModels());
}

} // namespace pictavo::MattingStore
