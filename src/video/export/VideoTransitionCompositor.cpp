/*
 * Blends the pictures on both sides of a cut in the base video. frameForSourceTime asks window
 * whether a source time lies near a cut, fetches the two pictures it names and hands them to
 * compose, which paints the blend; debugSample calls compose directly on two plain colours.
 * Nothing is kept between calls. Within compose two switches work as a pair: the first picks what
 * lies underneath, the second paints over it, so a type must be handled consistently in both.
 */
#include "video/export/VideoTransitionCompositor.h"

#include "video/export/YUpFrame.h"
#include "video/playback/TrackTimeline.h"

#include <QPainter>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pictavo::VideoTransitionCompositor {

namespace {

// Draws `image` stretched over `target` (painter coordinates). Scaled or turned drawings sample
// between pixels; a plain move keeps whole pixels, as the context's low interpolation does.
void drawInto(QPainter &p, const QRectF &target, const QImage &image, bool turned = false) {
    if (image.isNull())
        return;
    // The tolerance absorbs rounding in computed sizes, so an unscaled picture is not needlessly
    // smoothed.
    const bool scaled = std::abs(target.width() - image.width()) > 1e-9 ||
                        std::abs(target.height() - image.height()) > 1e-9;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled || turned);
    p.drawImage(target, image, QRectF(image.rect()));
}

// The canvas a blend starts from when its first step draws one picture over the empty context:
// that picture itself (a copy the painter detaches from) when it already has the size, since
// drawing a picture over nothing leaves exactly its pixels.
QImage startingWith(const QImage &image, QSize size) {
    if (image.size() == size) {
        QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!copy.isNull())
            return copy;
    }
    // Reached for a different size or a failed conversion. A null image is passed on for compose
    // to check.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    drawInto(p, QRectF(QPointF(0, 0), QSizeF(size)), image);
    return canvas;
}

} // namespace

std::optional<Window> window(const std::vector<removedranges::Range> &removedRanges,
                             const std::vector<VideoTransition> &transitions, double t) {
    if (removedRanges.empty() || transitions.empty() || !std::isfinite(t))
        return std::nullopt;
    for (const VideoTransition &tr : transitions) {
        // Written as a negated comparison so that a NaN duration is rejected too. The sign of the
        // boundary is checked before it is cast to an unsigned index.
        if (tr.type == VideoTransitionType::none || !(tr.duration > 0.01) ||
            !std::isfinite(tr.duration) || tr.boundary < 0 ||
            tr.boundary >= std::int64_t(removedRanges.size()))
            continue;
        const auto [a, b] = removedRanges[std::size_t(tr.boundary)];
        const double h = tr.duration * 0.5;
        // For a removed range 4 … 6 and a duration of 1, h is 0.5. Time 3.75 is outgoing, its
        // partner is 6 - 0.25 = 5.75 and the progress 0.25.
        if (a - h <= t && t < a)
            return Window{tr.type, t, b + (t - a), (t - (a - h)) * 0.5 / h};
        // In the same example time 6.25 is incoming, its partner is 4.25 and the progress 0.75.
        // The progress meets at 0.5 across the cut, and times inside the removed range itself
        // match neither half.
        if (b <= t && t < b + h)
            return Window{tr.type, a + (t - b), t, (t - b) * 0.5 / h + 0.5};
    }
    return std::nullopt;
}

std::optional<QImage> frameForSourceTime(const TrackTimeline &timeline, const FrameFetch &fetch,
                                         const std::vector<VideoTransition> &transitions,
                                         double sourceTime) {
    const std::optional<Window> w = window(timeline.removedRanges, transitions, sourceTime);
    if (!w || !fetch)
        return std::nullopt;
    const double end = timeline.durationSafe();
    // Keeps a window that reaches past either end of the video from asking for a picture that does
    // not exist.
    const auto held = [end](double s) { return std::min(end, std::max(0.0, s)); };
    const std::optional<QImage> outgoing = fetch(held(w->outgoingTime));
    // Leaves before the second fetch, so no decoding is spent on a blend that cannot be made.
    if (!outgoing || outgoing->isNull())
        return std::nullopt;
    const std::optional<QImage> incoming = fetch(held(w->incomingTime));
    if (!incoming || incoming->isNull())
        return std::nullopt;
    return compose(*outgoing, *incoming, w->type, w->progress);
}

std::optional<QImage> compose(const QImage &from, const QImage &to, VideoTransitionType type,
                              double progress) {
    // std::clamp would pass a NaN through, so it is turned into 0 first.
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    const int width = from.width(), height = from.height();
    if (width < 1 || height < 1)
        return std::nullopt;
    const double w = width, h = height;
    const QSize size(width, height);
    const YUpFrame up{h};
    const QRectF full(0, 0, w, h);

    using T = VideoTransitionType;
    QImage out;
    switch (type) {
    // The incoming picture lies underneath at full strength and the outgoing one is painted over
    // it at 1 - p. Opaque pictures thus stay opaque; fading both over an empty canvas would let it
    // show through halfway.
    case T::dissolve:
        out = startingWith(to, size);
        break;
    case T::fade: {
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!out.isNull())
            out.fill(Qt::black);
        break;
    }
    // Both pictures are painted later and together cover the frame, so the canvas starts empty.
    case T::slideLeft:
    case T::slideRight:
    case T::slideUp:
    case T::slideDown:
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!out.isNull())
            out.fill(Qt::transparent);
        break;
    // Wipes, zoom and rotate paint the incoming picture over the outgoing one; for none this is
    // already the result.
    default:
        out = startingWith(from, size);
        break;
    }
    if (out.isNull())
        return std::nullopt;
    if (type == T::none)
        return out;

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Uncovers the incoming picture in place: the rectangle only clips, the picture is neither
    // moved nor squeezed. The restore removes the clip again.
    const auto wipe = [&](const QRectF &yUp) {
        painter.save();
        painter.setClipRect(up.rect(yUp));
        drawInto(painter, full, to);
        painter.restore();
    };
    // Moves both pictures by y-up offsets. The callers' two offsets differ by exactly one width or
    // height, so the pictures stay edge to edge.
    const auto slide = [&](QPointF fromBy, QPointF toBy) {
        drawInto(painter, full.translated(up.offset(fromBy)), from);
        drawInto(painter, full.translated(up.offset(toBy)), to);
    };
    switch (type) {
    case T::none:
        break;
    case T::fade:
        // Through black: the old picture fades out over the first half, the new one in.
        painter.setOpacity(p < 0.5 ? 1 - 2 * p : 2 * p - 1);
        drawInto(painter, full, p < 0.5 ? from : to);
        break;
    case T::dissolve:
        painter.setOpacity(1 - p);
        drawInto(painter, full, from);
        break;
    case T::wipeLeft:
        // The strip grows from the right edge: for a width of 100 and p 0.25 it covers 75 … 100.
        wipe(QRectF(w * (1 - p), 0, w * p, h));
        break;
    case T::wipeRight:
        wipe(QRectF(0, 0, w * p, h));
        break;
    case T::wipeUp:
        // Zero is the bottom in these coordinates, so the strip grows upwards from the lower edge.
        wipe(QRectF(0, 0, w, h * p));
        break;
    case T::wipeDown:
        wipe(QRectF(0, h * (1 - p), w, h * p));
        break;
    case T::slideLeft:
        slide({-w * p, 0}, {w * (1 - p), 0});
        break;
    case T::slideRight:
        slide({w * p, 0}, {-w * (1 - p), 0});
        break;
    case T::slideUp:
        slide({0, h * p}, {0, -h * (1 - p)});
        break;
    case T::slideDown:
        slide({0, -h * p}, {0, h * (1 - p)});
        break;
    case T::zoom: {
        // Grows from 0.4 of the size to the whole while fading in: at 0.5 the scale is 0.7, and a
        // width of 100 gives a centred 70 starting at 15.
        const double s = 0.6 * p + 0.4;
        painter.setOpacity(p);
        drawInto(painter, up.rect(QRectF((w - s * w) / 2, (h - s * h) / 2, s * w, s * h)), to);
        break;
    }
    case T::rotate:
        painter.save();
        // Starts a quarter turn counter-clockwise at half size and ends upright at full size; at
        // 0.5 it is 45° and 0.75.
        painter.setTransform(
            up.turn({w / 2, h / 2}, (1 - p) * std::numbers::pi / 2, 0.5 * p + 0.5));
        painter.setOpacity(p);
        // The transform has put the origin at the centre, hence the negative corner. The target
        // has the picture's own size when both sizes match, so smoothing must be asked for
        // explicitly.
        drawInto(painter, QRectF(-w / 2, -h / 2, w, h), to, true);
        painter.restore();
        break;
    }
    // The painter has to let go of the image before it is returned.
    painter.end();
    return out;
}

// A wipeLeft at 0.5 reads red at "left" and blue at "center" and "right", since the strip covers
// columns 32 … 63.
nlohmann::ordered_json debugSample(VideoTransitionType type, double progress) {
    QImage red(64, 64, QImage::Format_ARGB32_Premultiplied);
    QImage blue(64, 64, QImage::Format_ARGB32_Premultiplied);
    if (red.isNull() || blue.isNull())
        return {{"ok", false}, {"error", "compose failed"}};
    red.fill(QColor(255, 0, 0));
    blue.fill(QColor(0, 0, 255));
    const std::optional<QImage> blended = compose(red, blue, type, progress);
    if (!blended || blended->size() != QSize(64, 64))
        return {{"ok", false}, {"error", "compose failed"}};
    // This format fixes the byte order in memory as R, G, B, A on any machine, which the indexing
    // below relies on; ARGB32 depends on the byte order of the processor.
    const QImage sample = blended->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (sample.isNull())
        return {{"ok", false}, {"error", "sample ctx failed"}};
    // The progress is echoed as given, even where compose held it to 0 … 1.
    nlohmann::ordered_json reply = {
        {"ok", true}, {"type", std::string(VideoTransitionTypeInfo::rawValue(type))}, {"progress", progress}};
    const std::pair<const char *, QPoint> points[] = {
        {"left", {8, 32}}, {"center", {32, 32}}, {"right", {56, 32}},
        {"top", {32, 8}}, {"bottom", {32, 56}}};
    for (const auto &[key, at] : points) {
        const uchar *px = sample.constScanLine(at.y()) + 4 * at.x();
        reply[key] = {int(px[0]), int(px[1]), int(px[2])};
    }
    return reply;
}

} // namespace pictavo::VideoTransitionCompositor
