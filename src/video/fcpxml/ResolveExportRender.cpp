#include "video/fcpxml/ResolveExport.h"

#include "canvas/CanvasView.h"
#include "document/payload/PngEncode.h"
#include "foundation/Localization.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"
#include "video/export/VideoObjectCompositor.h"
#include "video/fcpxml/VideoObjectInfos.h"
#include "video/playback/VideoTrack.h"

#include <QPainter>
#include <cmath>
#include <system_error>

namespace pictavo {

namespace {

// The canvas lent to a renderer: its annotations replaced and its export flags set while the
// loan lives; everything put back when it ends, whichever way the renderer leaves.
class CanvasLoan {
public:
    CanvasLoan(CanvasView &canvas, std::vector<Annotation> subset, bool overlayOnly)
        : canvas_(canvas), saved_(canvas.document().annotations()),
          selection_(canvas.document().selection()) {
        CanvasDocument &doc = canvas_.document();
        doc.mcpDrivenChange = true;
        doc.setAnnotations(std::move(subset));
        canvas_.viewState().overlayExportMode = overlayOnly;
    }
    ~CanvasLoan() {
        CanvasDocument &doc = canvas_.document();
        canvas_.viewState().overlayExportMode = false;
        canvas_.viewState().videoObjectFrames.clear();
        doc.setAnnotations(std::move(saved_));
        doc.setSelection(std::move(selection_));
        doc.mcpDrivenChange = false;
    }
    CanvasLoan(const CanvasLoan &) = delete;
    CanvasLoan &operator=(const CanvasLoan &) = delete;

private:
    CanvasView &canvas_;
    std::vector<Annotation> saved_;
    std::set<std::int64_t> selection_;
};

QString fileNameOf(const std::filesystem::path &p) {
    return QString::fromStdString(p.filename().string());
}

// The canvas drawn over a transparent frame, exactly width × height.
std::optional<QImage> renderOver(CanvasView &canvas, const QImage &clear, double at, int width,
                                 int height) {
    const std::optional<QImage> image = canvas.renderVideoFrame(at, clear);
    if (!image)
        return std::nullopt;
    return ResolveExport::alphaPixelBuffer(*image, width, height);
}

void writePng(const QImage &image, const std::filesystem::path &out) {
    const std::optional<QByteArray> png = PngEncode::encode(image);
    if (!png)
        throw ResolveExport::Fail("a decoration did not encode as PNG", LE("装飾の描画に失敗"));
    std::string error;
    if (!writeFileAtomically(out, std::string_view(png->constData(), png->size()), &error))
        throw ResolveExport::Fail("cannot write " + out.string() + ": " + error,
                                  LE("ファイルを書き込めませんでした: %@", fileNameOf(out)));
}

} // namespace

double ResolveExport::baseTime(const Track &track) {
    return track.timeline.baseHidden ? 0 : track.timeline.trimIn;
}

std::optional<QImage> ResolveExport::alphaPixelBuffer(const QImage &image, int width, int height) {
    if (width < 1 || height < 1 || image.isNull())
        return std::nullopt;
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, width, height), image, QRectF(0, 0, image.width(), image.height()));
    p.end();
    return out;
}

bool ResolveExport::renderBackgroundPNG(CanvasView &canvas, const Track &track,
                                        const std::filesystem::path &to, int width, int height) {
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(width, height));
    if (!clear)
        return false;
    std::optional<QImage> image;
    {
        CanvasLoan loan(canvas, {}, false);
        image = renderOver(canvas, *clear, baseTime(track), width, height);
    }
    if (!image)
        return false;
    try {
        writePng(*image, to);
    } catch (const Fail &e) {
        DebugLog::log(std::string("export: fcpxml background not written: ") + e.what());
        return false;
    }
    return true;
}

void ResolveExport::renderStillPNG(CanvasView &canvas, const Annotation &annotation, double at,
                                   int width, int height, const std::filesystem::path &out) {
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(width, height));
    if (!clear)
        throw Fail("no transparent frame of the export's size", LE("フレームを取得できません"));
    std::optional<QImage> image;
    {
        CanvasLoan loan(canvas, {annotation}, true);
        image = renderOver(canvas, *clear, at, width, height);
    }
    if (!image)
        throw Fail("a decoration did not render", LE("装飾の描画に失敗"));
    writePng(*image, out);
}

ResolveExport::FrameCheck ResolveExport::frameIsDynamic(const std::vector<Annotation> &subset,
                                                        double t, double d) {
    FrameCheck check;
    for (std::size_t i = 0; i < subset.size(); ++i) {
        const Annotation &a = subset[i];
        if (!(t >= a.animTIn - 0.000001) || !(a.animTOut < 0 || t <= a.animTOut + 0.000001))
            continue;
        check.signature.push_back(static_cast<std::int64_t>(i));
        const bool keys =
            !a.animKeys.empty() && a.animKeys.front().t - d <= t && t <= a.animKeys.back().t + d;
        // A looping animation keeps changing after its last keyframe.
        const bool loops = a.animLoop && a.animLoop->period > 0;
        if (!a.videoObjectPath.isEmpty() || keys || loops ||
            (a.animFadeIn > 0.001 && t <= a.animTIn + a.animFadeIn + d) ||
            (a.animFadeOut > 0.001 && a.animTOut >= 0 && t >= a.animTOut - a.animFadeOut - d)) {
            check.dynamic = true;
            return check;
        }
    }
    return check;
}

std::int64_t ResolveExport::renderOverlay(const Track &track, CanvasView &canvas,
                                          const std::vector<Annotation> &subset, double startAt,
                                          double duration, int width, int height,
                                          const std::filesystem::path &out,
                                          const std::function<void(double)> &progress,
                                          const std::function<bool()> &cancelled) {
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    MovieWriter::Options options;
    options.width = width;
    options.height = height;
    options.fps = 30;
    options.codec = MovieWriter::Codec::prores4444;
    std::string error;
    std::unique_ptr<MovieWriter> writer = MovieWriter::open(out, options, &error);
    if (!writer)
        throw Fail("cannot open the decoration movie: " + error, LE("書き出しの初期化に失敗"));
    // A movie that is not finished is of no use to anyone: it goes on every way out but success.
    struct PartialFile {
        const std::filesystem::path &path;
        bool keep = false;
        ~PartialFile() {
            if (!keep) {
                std::error_code e;
                std::filesystem::remove(path, e);
            }
        }
    } partial{out};

    CanvasLoan loan(canvas, subset, true);
    std::unique_ptr<VideoObjectCompositor> compositor =
        VideoObjectCompositor::prepare(videoObjectInfos(subset));
    const std::optional<QImage> clear = VideoTrack::clearFrame(QSizeF(width, height));
    if (!clear) {
        writer.reset();
        throw Fail("no transparent frame of the export's size", LE("フレームを取得できません"));
    }

    const double frames = duration * 30;
    const std::int64_t n =
        std::isfinite(frames) && frames >= 1 ? static_cast<std::int64_t>(frames) : 1;
    const double base = baseTime(track);
    std::optional<QImage> previous;
    std::optional<std::vector<std::int64_t>> previousSignature;
    std::int64_t rendered = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        if (cancelled && cancelled()) {
            writer.reset();
            throw Cancelled();
        }
        const double t = base + startAt + double(i) / 30;
        FrameCheck check = frameIsDynamic(subset, t, 1.0 / 30);
        if (!check.dynamic && previous && previousSignature == check.signature) {
            writer->writeFrame(*previous, i, &error);
        } else {
            if (compositor)
                compositor->setFrames(canvas, double(i) / 30, t);
            std::optional<QImage> image = renderOver(canvas, *clear, t, width, height);
            if (image) {
                ++rendered;
                if (!writer->writeFrame(*image, i, &error) && !error.empty())
                    DebugLog::log("export: fcpxml frame not written: " + error);
                previous = std::move(image);
                if (check.dynamic)
                    previousSignature.reset();
                else
                    previousSignature = std::move(check.signature);
            }
        }
        if (i % 4 == 0 && progress)
            progress(double(i) / double(n));
    }
    if (!writer->finish(&error))
        throw Fail("the decoration movie did not finish: " + error,
                   LE("書き出しに失敗: %@", QString::fromStdString(error)));
    partial.keep = true;
    return rendered;
}

} // namespace pictavo
