/*
 * Draws the canvas over transparent frames and stores the pictures as PNG files or as alpha
 * movies. Background and stills go through renderOver, which renders at a given time and then
 * brings the result to the exact export size. Drawing needs the live canvas inside a CanvasLoan,
 * while the writing functions need just an image or a writer, so a caller can put the two on
 * different threads. A background that cannot be made is reported as false, whereas a failed still
 * or movie throws Fail.
 */
#include "video/fcpxml/ResolveExport.h"

#include "canvas/CanvasView.h"
#include "document/payload/PngEncode.h"
#include "foundation/Localization.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"
#include "video/fcpxml/CanvasLoan.h"
#include "video/fcpxml/OverlayFrames.h"
#include "video/playback/VideoTrack.h"

#include <QPainter>
#include <cmath>
#include <system_error>

namespace pictavo {

namespace {

QString fileNameOf(const std::filesystem::path &p) {
    return QString::fromStdString(p.filename().string());
}

} // namespace

void ResolveExport::writePNG(const QImage &image, const std::filesystem::path &out) {
    const std::optional<QByteArray> png = PngEncode::encode(image);
    if (!png)
        throw ResolveExport::Fail("a decoration did not encode as PNG", LE("装飾の描画に失敗"));
    std::string error;
    if (!writeFileAtomically(out, std::string_view(png->constData(), png->size()), &error))
        throw ResolveExport::Fail("cannot write " + out.string() + ": " + error,
                                  LE("ファイルを書き込めませんでした: %@", fileNameOf(out)));
}

// Expects the caller to hold the CanvasLoan. An empty result means that either the canvas gave no
// frame or the conversion to the export size failed.
std::optional<QImage> ResolveExport::renderOver(CanvasView &canvas, const QImage &clear, double at,
                                                int width, int height) {
    const std::optional<QImage> image = canvas.renderVideoFrame(at, clear);
    if (!image)
        return std::nullopt;
    return alphaPixelBuffer(*image, width, height);
}

double ResolveExport::baseTime(const Track &track) {
    return track.timeline.baseHidden ? 0 : track.timeline.trimIn;
}

// Stretches the whole source over width by height without keeping its proportions: a 100x100 image
// asked for at 200x100 comes out twice as wide.
std::optional<QImage> ResolveExport::alphaPixelBuffer(const QImage &image, int width, int height) {
    if (width < 1 || height < 1 || image.isNull())
        return std::nullopt;
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    // A new QImage has uninitialised pixels, so it is cleared before painting.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode replaces the pixels instead of blending them, which carries the image's own
    // alpha over unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, width, height), image, QRectF(0, 0, image.width(), image.height()));
    p.end();
    return out;
}

std::optional<QImage> ResolveExport::backgroundImage(CanvasView &canvas, const Track &track,
                                                     int width, int height) {
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(width, height));
    if (!clear)
        return std::nullopt;
    // Lends the canvas with an empty annotation list. The return expression is evaluated before
    // the loan is destroyed, so the drawing happens within it.
    CanvasLoan loan(canvas, {}, false);
    return renderOver(canvas, *clear, baseTime(track), width, height);
}

// Folds a failed drawing and a failed write into the same false, so that the background alone does
// not end an export. Exceptions other than Fail still pass through.
bool ResolveExport::writeBackgroundPNG(const std::optional<QImage> &image,
                                       const std::filesystem::path &to) {
    if (!image)
        return false;
    try {
        writePNG(*image, to);
    } catch (const Fail &e) {
        DebugLog::log(std::string("export: fcpxml background not written: ") + e.what());
        return false;
    }
    return true;
}

bool ResolveExport::renderBackgroundPNG(CanvasView &canvas, const Track &track,
                                        const std::filesystem::path &to, int width, int height) {
    return writeBackgroundPNG(backgroundImage(canvas, track, width, height), to);
}

QImage ResolveExport::stillImage(CanvasView &canvas, const Annotation &annotation, double at,
                                 int width, int height) {
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(width, height));
    if (!clear)
        throw Fail("no transparent frame of the export's size", LE("フレームを取得できません"));
    std::optional<QImage> image;
    {
        // The inner scope gives the canvas back before the result is checked, and so before a
        // failure is thrown.
        CanvasLoan loan(canvas, {annotation}, true);
        image = renderOver(canvas, *clear, at, width, height);
    }
    if (!image)
        throw Fail("a decoration did not render", LE("装飾の描画に失敗"));
    return *image;
}

void ResolveExport::renderStillPNG(CanvasView &canvas, const Annotation &annotation, double at,
                                   int width, int height, const std::filesystem::path &out) {
    writePNG(stillImage(canvas, annotation, at, width, height), out);
}

// Tells whether the picture may be changing at time t, with d as a margin in seconds around each
// change. The signature lists the indices of the annotations visible at t. It is complete only
// when `dynamic` is false, because the search stops at the first changing annotation.
ResolveExport::FrameCheck ResolveExport::frameIsDynamic(const std::vector<Annotation> &subset,
                                                        double t, double d) {
    FrameCheck check;
    for (std::size_t i = 0; i < subset.size(); ++i) {
        const Annotation &a = subset[i];
        // Both ends of the span count as visible, with a tiny tolerance for rounding, and a
        // negative end means no end. A span of 2 to 5 includes t = 5 but not t = 5.1.
        if (!(t >= a.animTIn - 0.000001) || !(a.animTOut < 0 || t <= a.animTOut + 0.000001))
            continue;
        check.signature.push_back(static_cast<std::int64_t>(i));
        // The margin widens the keyed range on both sides. With keys from 1 to 3 and d = 0.03, t =
        // 3.02 still counts as changing and t = 3.1 does not.
        const bool keys =
            !a.animKeys.empty() && a.animKeys.front().t - d <= t && t <= a.animKeys.back().t + d;
        // A looping animation keeps changing after its last keyframe.
        const bool loops = a.animLoop && a.animLoop->period > 0;
        // A video object counts as changing for as long as it is visible. A fade counts only near
        // its own end of the span: for an end at 8, a fade-out of 1 and d = 0.03, from 6.97 on.
        // Without an end there is no fade-out to watch for.
        if (!a.videoObjectPath.isEmpty() || keys || loops ||
            (a.animFadeIn > 0.001 && t <= a.animTIn + a.animFadeIn + d) ||
            (a.animFadeOut > 0.001 && a.animTOut >= 0 && t >= a.animTOut - a.animFadeOut - d)) {
            check.dynamic = true;
            return check;
        }
    }
    return check;
}

std::unique_ptr<MovieWriter> ResolveExport::openOverlayMovie(const std::filesystem::path &out,
                                                             int width, int height) {
    std::error_code ignored;
    // Clears away a file left at this path. A failed removal is ignored here, and opening the
    // movie reports its own error.
    std::filesystem::remove(out, ignored);
    MovieWriter::Options options;
    options.width = width;
    options.height = height;
    options.fps = 30;
    // ProRes 4444 has an alpha channel, which the decorations need in order to lie over the video.
    options.codec = MovieWriter::Codec::prores4444;
    std::string error;
    std::unique_ptr<MovieWriter> writer = MovieWriter::open(out, options, &error);
    if (!writer)
        throw Fail("cannot open the decoration movie: " + error, LE("書き出しの初期化に失敗"));
    return writer;
}

void ResolveExport::finishOverlayMovie(MovieWriter &writer) {
    std::string error;
    if (!writer.finish(&error))
        throw Fail("the decoration movie did not finish: " + error,
                   LE("書き出しに失敗: %@", QString::fromStdString(error)));
}

// A frame that cannot be written does not stop the movie: it is logged if the writer gave a
// reason, and the export goes on.
void ResolveExport::writeOverlayFrame(MovieWriter &writer, const QImage &image,
                                      std::int64_t index) {
    std::string error;
    if (!writer.writeFrame(image, index, &error) && !error.empty())
        DebugLog::log("export: fcpxml frame not written: " + error);
}

std::int64_t ResolveExport::renderOverlay(const Track &track, CanvasView &canvas,
                                          const std::vector<Annotation> &subset, double startAt,
                                          double duration, int width, int height,
                                          const std::filesystem::path &out,
                                          const std::function<void(double)> &progress,
                                          const std::function<bool()> &cancelled) {
    std::unique_ptr<MovieWriter> writer = openOverlayMovie(out, width, height);
    // A movie that is not finished is of no use to anyone: it goes on every way out but success.
    struct PartialFile {
        // Refers to the caller's path, which outlives this guard.
        const std::filesystem::path &path;
        bool keep = false;
        ~PartialFile() {
            if (!keep) {
                std::error_code e;
                std::filesystem::remove(path, e);
            }
        }
    } partial{out};

    // The loan lasts for the whole movie, so `progress` and `cancelled` are called while the
    // canvas is still lent out.
    CanvasLoan loan(canvas, subset, true);
    OverlayFrames frames(track, subset, startAt, duration, width, height);
    if (!frames.usable()) {
        // `partial` was declared after `writer` and is therefore destroyed first. Resetting the
        // writer by hand lets go of the movie before its file is removed, here and on cancel.
        writer.reset();
        throw Fail("no transparent frame of the export's size", LE("フレームを取得できません"));
    }
    while (!frames.done()) {
        if (cancelled && cancelled()) {
            writer.reset();
            throw Cancelled();
        }
        // The index is read before the step so that it names the frame about to be drawn. If the
        // step returns no image, nothing is written for that index.
        const std::int64_t i = frames.next();
        if (const std::optional<QImage> image = frames.step(canvas))
            writeOverlayFrame(*writer, *image, i);
        // Reports on every fourth frame: a movie of 10 frames gives 0, 0.4 and 0.8, and 1 is not
        // reported from here.
        if (i % 4 == 0 && progress)
            progress(double(i) / double(frames.count()));
    }
    finishOverlayMovie(*writer);
    // Set only once finishing has succeeded, since finishOverlayMovie throws otherwise and the
    // guard then removes the file.
    partial.keep = true;
    return frames.rendered();
}

} // namespace pictavo
