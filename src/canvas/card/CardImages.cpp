/*
 * Derives the pictures a card is painted from and keeps each one until its key changes or a drop
 * call clears it. The capture is first cropped or extended onto a filled background, then graded,
 * then screened with the halftone, and the inset matte takes its size from that result and its
 * colour from strips along the capture's edges. Backdrops and blurred sources skip this chain and
 * start from the raw capture or a picture looked up by index. Several cache keys leave out part of
 * what the picture was made from, so whoever changes the crop, the balance or a background picture
 * must also make the matching drop call. The lookups change members even on a hit, so two threads
 * must not use one object at once.
 */
#include "canvas/card/CardImages.h"

#include "canvas/painters/HalftoneStylize.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/HalftoneSpec.h"
#include "document/library/FrameSourceProvider.h"
#include "imaging/ClipColorGrade.h"
#include "imaging/ColorControls.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ZeroedImage.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pictavo {

namespace {

// Per thread, so screening done by another thread meanwhile does not enter a caller's
// before-and-after difference.
thread_local std::uint64_t halftonePixelsHere = 0;

// Rounds before limiting: 254.5 gives 255 and -3.2 gives 0. The limit matters because a fitted
// plane can leave 0-255 away from its samples.
int clampByte(double v) {
    return int(std::clamp<long>(std::lround(v), 0, 255));
}

bool hasCrop(const CanvasFraming &f) {
    return f.bgCropTop > 0.001 || f.bgCropBottom > 0.001 || f.bgCropLeft > 0.001 ||
           f.bgCropRight > 0.001;
}

} // namespace

// Needs at least one value, since an empty list has no element at index 0. Taken by value so that
// sorting leaves the caller's order alone. For 10, 20, 30, 40 the index is 2, which gives 30 /
// 255.
double edgeMedian(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] / 255.0;
}

// The detected background in balancedBG and balancedPlane stays, so the next base build fills from
// it without detecting again. The edge colour stays too, as it comes from the capture alone.
void CardImages::dropBalance() {
    baseCache_.reset();
    baseRect_.reset();
    colorCache_.reset();
    strips_.reset();
    matte_.reset();
}

// The strips survive because they are sampled from the whole capture, which a crop does not
// change. The matte has to go: its own check compares the gap and the balance switch, not the
// crop.
void CardImages::dropCrop() {
    baseCache_.reset();
    baseRect_.reset();
    colorCache_.reset();
    matte_.reset();
}

// Gives the capture itself when the content rectangle is exactly its area; otherwise a new bitmap
// of the content rectangle, filled with background and with the capture drawn over it.
QImage CardImages::effectiveImageBase(const CanvasDocument &doc, const CanvasViewState &view) {
    // An override frame is returned as it is, ahead of the cache and without crop or fill.
    if (doc.videoTime && view.videoFrameOverride)
        return *view.videoFrameOverride;
    const QImage &shot = doc.image().cgImage;
    const QSizeF P = doc.image().pointSize;
    const QRectF C = doc.effectiveContentRect();
    if (C == QRectF(QPointF(0, 0), P))
        return shot;
    // One slot, keyed by the content rectangle only. A change of fill under the same rectangle is
    // not noticed here and needs dropBalance.
    if (baseCache_ && baseRect_ == C)
        return *baseCache_;
    // Pixels per point, taken from the width and used for both axes. A capture 2880 pixels and
    // 1440 points wide gives 2, so a content rectangle of 1500 x 900 points becomes 3000 x 1800
    // pixels.
    const double t = shot.width() / std::max(P.width(), 1.0);
    const int w = std::max(1, int(std::lround(C.width() * t)));
    const int h = std::max(1, int(std::lround(C.height() * t)));
    QImage bmp(w, h, QImage::Format_ARGB32_Premultiplied);
    // Without memory for the bitmap the whole capture stands in. It is not cached, so the next
    // call tries again.
    if (bmp.isNull())
        return shot;
    // Where the capture's top left corner lands in the bitmap. At 2 pixels per point a content x
    // of -20 puts it 40 pixels in, leaving a margin to fill; a content x of 20 puts it at -40,
    // which cuts 40 pixels off.
    const double A = -C.x() * t, B = -C.y() * t;
    if (!balancedPlane && !balancedBG && doc.framing.bgAutoBalance) {
        // A cache set of its own (an export's) has not seen the canvas's detection: the
        // background estimate comes from the same detection, run here once.
        const ContentDetect::Balance b = ContentDetect::computeBalancedRect(shot, P);
        balancedBG = b.bg;
        balancedPlane = b.plane;
    }
    if (balancedPlane) {
        // The plane is evaluated in the capture's own coordinates, 0 at its first pixel and 1 at
        // its last, so margin pixels fall outside 0-1 and continue the gradient. The minimum of 1
        // avoids dividing by zero for a capture one pixel wide or high.
        const double du = std::max(shot.width() - 1, 1), dv = std::max(shot.height() - 1, 1);
        for (int i = 0; i < h; ++i) {
            auto *row = reinterpret_cast<QRgb *>(bmp.scanLine(i));
            for (int j = 0; j < w; ++j) {
                const auto c = ContentDetect::evalPlane(*balancedPlane, (j - A) / du, (i - B) / dv);
                row[j] = qRgba(clampByte(c[0]), clampByte(c[1]), clampByte(c[2]), 255);
            }
        }
    } else if (balancedBG) {
        bmp.fill(QColor((*balancedBG)[0], (*balancedBG)[1], (*balancedBG)[2]));
    } else {
        bmp.fill(Qt::white);
    }
    {
        // The block ends the painter before the bitmap is shared with the cache, because QImage
        // makes a full copy of an image that is still being painted on.
        QPainter p(&bmp);
        // The offset is rarely a whole number of pixels, so the capture may be resampled.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QPointF(A, B), shot);
    }
    ++baseBuilds_;
    baseCache_ = bmp;
    baseRect_ = C;
    return bmp;
}

// Grading comes before the halftone, so the dots are made from graded colours; that is why the
// halftone cache also compares the colour adjustment. Override frames skip the grading and both
// caches.
QImage CardImages::effectiveImage(const CanvasDocument &doc, const CanvasViewState &view) {
    QImage img = effectiveImageBase(doc, view);
    const ColorAdjustment &adj = doc.framing.imageColor;
    const bool videoFrame = doc.videoTime && view.videoFrameOverride;
    if (!videoFrame && !adj.isNeutral()) {
        const QRectF C = doc.effectiveContentRect();
        if (colorCache_ && colorCache_->first == C && colorCacheAdjustment_ == adj) {
            img = colorCache_->second;
        } else {
            img = ClipColorGrade::apply(
                img, {adj.brightness, adj.contrast, adj.saturation, adj.temperature, adj.curve});
            colorCache_ = std::make_pair(C, img);
            colorCacheAdjustment_ = adj;
        }
    }
    const HalftoneSpec &h = doc.framing.bgHalftone;
    if (!h.on)
        return img;
    const std::string key = halftoneKey(h, doc.effectiveContentRect());
    // Video frames differ every time: their halftone is neither kept nor looked up.
    if (!videoFrame && halftoneCache_ && halftoneCache_->first == key &&
        halftoneCacheAdjustment_ == adj)
        return halftoneCache_->second;
    // Counted before the filter runs: a failed screening counts, a cache hit does not.
    halftonePixelsHere += std::uint64_t(img.width()) * std::uint64_t(img.height());
    const auto screened =
        applyHalftoneFilter(img, HalftoneStylize::settings(h), /*maskToAlpha=*/true,
                            /*keepColorMono=*/true);
    // A failed screening gives the unscreened picture and keeps nothing, so the next draw tries
    // again.
    if (!screened)
        return img;
    if (!videoFrame) {
        halftoneCache_ = std::make_pair(key, *screened);
        halftoneCacheAdjustment_ = adj;
    }
    return *screened;
}

std::uint64_t CardImages::halftonePixelsOnThisThread() {
    return halftonePixelsHere;
}

std::string CardImages::halftoneKey(const HalftoneSpec &h, const QRectF &content) {
    // 17 significant digits tell any two different doubles apart, so rectangles that differ only
    // slightly do not share a key.
    const auto number = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    return HalftoneStylize::settingsKey(HalftoneStylize::settings(h)) + "|" + number(content.x()) +
           "," + number(content.y()) + "," + number(content.width()) + "," +
           number(content.height());
}

std::optional<QImage> CardImages::cached(const std::string &key) {
    for (auto it = backdrops_.begin(); it != backdrops_.end(); ++it)
        if (it->first == key) {
            // Relinks the found entry to the front without copying it, which leaves the least
            // recently used entry at the back for store to drop.
            backdrops_.splice(backdrops_.begin(), backdrops_, it);
            return backdrops_.front().second;
        }
    return std::nullopt;
}

// Does not look for an entry with the same key; the caller stores only after a miss. A fifth entry
// pushes out the last of the four.
void CardImages::store(const std::string &key, const QImage &image) {
    backdrops_.emplace_front(key, image);
    while (backdrops_.size() > backdropCacheLimit)
        backdrops_.pop_back();
}

std::optional<QImage> CardImages::backgroundImage(const CanvasDocument &doc,
                                                  const SourceLookup &lookup) {
    const CanvasFraming &f = doc.framing;
    // Blur is cut to a whole number and brightness to whole hundredths. Blurs of 12.0 and 12.9
    // share a key, as do brightnesses of 0.251 and 0.257, and the one rendered first serves both.
    const std::string key = std::to_string(f.bgWallpaper) + "@" +
                            std::to_string(std::int64_t(f.bgBlur)) + "@" +
                            std::to_string(std::int64_t(100 * f.bgBrightness));
    if (auto hit = cached(key))
        return hit;
    QImage src;
    double scale = 1;
    if (f.bgWallpaper == -1) {
        src = doc.image().cgImage;
        const int longer = std::max(src.width(), src.height());
        if (longer > 1400) {
            scale = 1400.0 / longer;
            src = src.scaled(std::max(1, int(std::lround(src.width() * scale))),
                             std::max(1, int(std::lround(src.height() * scale))),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else if (lookup) {
        if (auto s = lookup(f.bgWallpaper, scale))
            src = *s;
    }
    // Nothing is stored when there is no picture, so one that arrives later is found by the next
    // draw.
    if (src.isNull())
        return std::nullopt;
    QImage out = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The blur shrinks with the picture so that it looks equally strong. A capture 2800 pixels
    // wide is reduced to 1400 with scale 0.5, and a blur of 40 runs at 20.
    if (f.bgBlur > 0.5)
        out = GaussianBlur::apply(out, std::max(scale * f.bgBlur, 0.1), EdgeMode::extend);
    if (std::abs(f.bgBrightness) > 0.001)
        out = ColorControls::apply(out, {1.0, f.bgBrightness, 1.0});
    ++backdropRenders_;
    store(key, out);
    return out;
}

std::optional<QImage> CardImages::blurredSource(const CanvasDocument &doc, std::int64_t index,
                                                double blur) {
    std::optional<QImage> src;
    if (index == -1)
        src = doc.image().cgImage;
    else if (sources.full)
        src = sources.full(index);
    if (!src || src->isNull())
        return std::nullopt;
    // Written as a negation so that a NaN blur also returns the source unblurred.
    if (!(blur > 0.5))
        return src;
    // The capture belongs to the document: a canvas handed another capture must not see the
    // old one's blur.
    const double radius = std::min(blur, GaussianBlur::maxSigma);
    // The capture's cacheKey tells one capture from another. Other indexes carry 0 here, so a
    // picture replaced under the same index needs dropBlurredSources. The radius is capped before
    // it enters the key, so blurs above the cap share one entry.
    const std::string key = "blur@" + std::to_string(index) + "@" +
                            std::to_string(std::int64_t(radius)) + "@" +
                            std::to_string(index == -1 ? src->cacheKey() : 0);
    if (const std::optional<ShadowCache::Entry> hit = blurred_.find(key))
        return hit->images.front();
    const QImage out = GaussianBlur::apply(
        src->convertToFormat(QImage::Format_ARGB32_Premultiplied), radius, EdgeMode::extend);
    // A failed blur falls back to the sharp source and is not kept.
    if (out.isNull())
        return src;
    blurred_.noteRender();
    blurred_.insert(key, ShadowCache::Entry{{out}, QSizeF(out.size())});
    return out;
}

CardImages::Sources CardImages::providerSources(std::function<void()> onArrived) {
    return providerSources(FrameSourceProvider::shared(), std::move(onArrived));
}

// The returned functions hold the provider by reference, so it must outlive them. They hold their
// own copies of onArrived.
CardImages::Sources CardImages::providerSources(FrameSourceProvider &provider,
                                                std::function<void()> onArrived) {
    // Refuses negative indexes and those too large for int, which a plain cast would turn into
    // another index.
    const auto asIndex = [](std::int64_t index) -> std::optional<int> {
        if (index < 0 || index > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(index);
    };
    // A widget's draw never waits for a picture file: it draws without the picture and again
    // once the picture arrived. An export (no arrival) must have the pixels: it reads them.
    const auto fetch = [onArrived] {
        return onArrived ? FrameSourceProvider::Fetch::later(onArrived)
                         : FrameSourceProvider::Fetch::wait();
    };
    // The desktop wallpaper is found off the main thread; until then its index has no picture.
    const auto askForDesktop = [onArrived, &provider](int index) {
        // Starts a search only for index 0, only when someone waits for the arrival, and only if
        // none is running, so repeated draws do not start a second one.
        if (onArrived && index == 0 && !provider.desktopWallpaper() &&
            !provider.desktopRequesting())
            provider.requestDesktopWallpaper(onArrived);
    };
    Sources s;
    s.backdrop = [asIndex, fetch, askForDesktop,
                  &provider](std::int64_t index, double &scale) -> std::optional<QImage> {
        const auto i = asIndex(index);
        if (!i)
            return std::nullopt;
        auto base = provider.baseCI(*i, fetch());
        if (!base) {
            askForDesktop(*i);
            return std::nullopt;
        }
        // Written only when there is a picture; on a miss the caller's scale keeps its value.
        scale = base->scale;
        return base->image;
    };
    s.full = [asIndex, fetch, askForDesktop,
              &provider](std::int64_t index) -> std::optional<QImage> {
        const auto i = asIndex(index);
        if (!i)
            return std::nullopt;
        auto image = provider.fullImage(*i, fetch());
        if (!image)
            askForDesktop(*i);
        return image;
    };
    return s;
}

// Averages a thin band along each edge into one colour per row or column, then fits one colour
// plane to all four bands. Kept until dropBalance.
std::optional<EdgeStrips> CardImages::edgeStrips(const CanvasDocument &doc) {
    if (strips_)
        return strips_;
    // Premultiplied pixels in the capture's own format: no whole-image conversion for a few
    // bands along the edges.
    const QImage bmp = doc.image().cgImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = bmp.width(), H = bmp.height();
    // Also ends a null capture, whose size is 0. Past this point W - 1 and H - 1 are at least 4,
    // so the divisions below are defined.
    if (W < 5 || H < 5)
        return std::nullopt;
    const int m = std::min(W, H);
    // Band depth in pixels, growing with the shorter side: 2 below 400, still 2 at 400 (50 / 25),
    // 4 at 800 (100 / 25), 5 at 1199 and 6 from 1200 on.
    const int k = m < 400 ? 2 : m < 1200 ? (m / 8) / 25 : 6;
    // Mean colour over half-open ranges, counting only pixels with alpha above 31. The result's
    // alpha is a flag: 255 when at least one pixel counted, 0 when none did.
    const auto avg = [&](int x0, int x1, int y0, int y1) -> FrameHelpers::Pixel {
        std::int64_t r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(bmp.constScanLine(y));
            for (int x = x0; x < x1; ++x) {
                const QRgb q = row[x];
                if (qAlpha(q) > 31) {
                    r += qRed(q);
                    g += qGreen(q);
                    b += qBlue(q);
                    ++n;
                }
            }
        }
        if (n == 0)
            return {0, 0, 0, 0};
        return {std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n), 255};
    };
    EdgeStrips s;
    s.w = W;
    s.h = H;
    for (int y = 0; y < H; ++y) {
        s.left.push_back(avg(0, k, y, y + 1));
        s.right.push_back(avg(W - k, W, y, y + 1));
    }
    for (int x = 0; x < W; ++x) {
        s.top.push_back(avg(x, x + 1, 0, k));
        s.bottom.push_back(avg(x, x + 1, H - k, H));
    }
    std::vector<double> u, v, r, g, b;
    // Feeds the fit with positions from 0 to 1 across the capture. Samples without colour are left
    // out, so transparent corners do not pull the plane towards black.
    const auto add = [&](const FrameHelpers::Pixel &px, double uu, double vv) {
        if (px[3] <= 31)
            return;
        u.push_back(uu);
        v.push_back(vv);
        r.push_back(px[0]);
        g.push_back(px[1]);
        b.push_back(px[2]);
    };
    for (int x = 0; x < W; ++x)
        add(s.top[std::size_t(x)], double(x) / (W - 1), 0);
    for (int x = 0; x < W; ++x)
        add(s.bottom[std::size_t(x)], double(x) / (W - 1), 1);
    for (int y = 0; y < H; ++y)
        add(s.left[std::size_t(y)], 0, double(y) / (H - 1));
    for (int y = 0; y < H; ++y)
        add(s.right[std::size_t(y)], 1, double(y) / (H - 1));
    const auto plane = ContentDetect::fitBGPlane(u, v, r, g, b);
    // Each channel holds a constant, a slope along u and a slope along v, the order in which
    // insetMatteImage evaluates them.
    s.pr = {plane[0], plane[1], plane[2]};
    s.pg = {plane[3], plane[4], plane[5]};
    s.pb = {plane[6], plane[7], plane[8]};
    s.cTL = avg(0, k, 0, k);
    s.cTR = avg(W - k, W, 0, k);
    s.cBL = avg(0, k, H - k, H);
    s.cBR = avg(W - k, W, H - k, H);
    strips_ = s;
    return s;
}

// Builds a ring around the screenshot. The strips and corners decide only how opaque each ring
// pixel is; its colour comes from the fitted plane.
std::optional<QImage> CardImages::insetMatteImage(const CanvasDocument &doc,
                                                  const CanvasViewState &view) {
    const auto strips = edgeStrips(doc);
    if (!strips)
        return std::nullopt;
    const CanvasFraming &f = doc.framing;
    QImage src;
    QSizeF S;
    if (f.bgAutoBalance || hasCrop(f)) {
        src = effectiveImage(doc, view);
        if (src.isNull())
            src = doc.image().cgImage;
        S = doc.effectiveContentRect().size();
    } else {
        src = doc.image().cgImage;
        S = doc.image().pointSize;
    }
    const int W = src.width(), H = src.height();
    // The inset in picture pixels, at least 1. A picture 3000 pixels wide for 1500 points with an
    // inset of 20 gives a gap of 40.
    const int g = std::max(1, int(std::lround(W / std::max(S.width(), 1.0) * f.bgInset)));
    // Compares only the gap and the balance switch; a changed crop has to arrive through dropCrop.
    if (matte_ && matteInsetPx_ == g && matteAB_ && *matteAB_ == f.bgAutoBalance)
        return matte_;
    // Computed in 64 bits so that the product does not overflow before the limit is checked. 8000
    // x 7000 passes, 8000 x 7500 gives no matte.
    const std::int64_t mw = std::int64_t(W) + 2 * g, mh = std::int64_t(H) + 2 * g;
    if (mw < 1 || mh < 1 || mw * mh > 59'999'999)
        return std::nullopt;
    // Mostly its transparent centre, which is then never written: zeroed memory, not a fill.
    QImage matte = zeroedImage(QSize(int(mw), int(mh)));
    if (matte.isNull())
        return std::nullopt;
    // The strips have the capture's length, while the picture may be cropped or extended; resized,
    // they can be indexed by its own pixels.
    const auto top = FrameHelpers::resizeStrip(strips->top, W);
    const auto bottom = FrameHelpers::resizeStrip(strips->bottom, W);
    const auto left = FrameHelpers::resizeStrip(strips->left, H);
    const auto right = FrameHelpers::resizeStrip(strips->right, H);
    const double du = std::max(W - 1, 1), dv = std::max(H - 1, 1);
    for (int row = 0; row < int(mh); ++row) {
        const int y = row - g;
        auto *line = reinterpret_cast<QRgb *>(matte.scanLine(row));
        for (int col = 0; col < int(mw); ++col) {
            const int x = col - g;
            int alpha;
            if (y < 0)
                alpha = x < 0 ? strips->cTL[3] : x < W ? top[std::size_t(x)][3] : strips->cTR[3];
            else if (y < H) {
                if (x >= 0 && x < W) {
                    // Jumps to the last centre column, and the loop's increment then lands on the
                    // first ring pixel at the right. With W 100 and g 10, column 10 becomes 109
                    // and the next is 110, where x is 100.
                    col = W + g - 1; // the screenshot covers the centre
                    continue;
                }
                alpha = x < 0 ? left[std::size_t(y)][3] : right[std::size_t(y)][3];
            } else
                alpha = x < 0 ? strips->cBL[3] : x < W ? bottom[std::size_t(x)][3] : strips->cBR[3];
            if (alpha <= 7)
                continue;
            // In the ring u or v lies outside 0-1, so the plane is extended past the edge: with W
            // 101 and a gap of 10, the leftmost column has u = -0.1.
            const double u = x / du, v = y / dv;
            const auto chan = [&](const std::array<double, 3> &pl) {
                // Premultiplies after limiting the channel, so no channel exceeds alpha, as the
                // format requires: 200 at alpha 128 becomes 100.
                return clampByte(pl[0] + pl[1] * u + pl[2] * v) * alpha / 255;
            };
            line[col] = qRgba(chan(strips->pr), chan(strips->pg), chan(strips->pb), alpha);
        }
    }
    matte_ = matte;
    matteInsetPx_ = g;
    matteAB_ = f.bgAutoBalance;
    return matte;
}

// Pictures are reduced, not enlarged, except for the minimum of 8: 2400 x 20 gives 240 x 8, since
// 20 would shrink to 2.
QSize edgeSampleSize(QSize pixels) {
    const double k = std::min(240.0 / std::max(pixels.width(), pixels.height()), 1.0);
    // The integer part: 1001 x 333 samples at 240 x 79.
    return {std::max(8, int(pixels.width() * k)), std::max(8, int(pixels.height() * k))};
}

// Gives 1 for a shorter side of 8, 5 for 79 (39 / 7) and 17 for 240 (120 / 7), so the inner line
// stays inside the sample.
int edgeSampleInset(QSize sample) {
    const int shorter = std::min(sample.width(), sample.height());
    return shorter < 14 ? 1 : (shorter / 2) / 7;
}

QColor CardImages::screenshotEdgeColor(const CanvasDocument &doc) {
    // None of the drop calls clears this, so one object keeps the colour of one capture.
    if (edgeColor_)
        return *edgeColor_;
    const QImage &shot = doc.image().cgImage;
    if (shot.width() < 5 || shot.height() < 5)
        return Qt::white;
    const QSize sample = edgeSampleSize(shot.size());
    const int w = sample.width(), h = sample.height();
    // This format fixes the byte order as red, green, blue, alpha on every platform, which the
    // byte reads below rely on.
    const QImage bmp = shot.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (bmp.isNull())
        return Qt::white;
    const int s = edgeSampleInset(sample);
    std::vector<int> r, g, b;
    const auto take = [&](int x, int y) {
        const uchar *q = bmp.constScanLine(y) + 4 * x;
        r.push_back(q[0]);
        g.push_back(q[1]);
        b.push_back(q[2]);
    };
    // Two lines at each edge, the outermost and one further in, so a thin border line cannot
    // decide the colour alone. A 240 x 79 sample gives 4 * 240 + 4 * 79 = 1276 values per channel.
    for (int y : {0, s, h - 1, h - 1 - s})
        for (int x = 0; x < w; ++x)
            take(x, y);
    for (int x : {0, s, w - 1, w - 1 - s})
        for (int y = 0; y < h; ++y)
            take(x, y);
    // Each channel takes its own median, so a few odd pixels at the border do not tint the result,
    // and the colour may be one that no single pixel has.
    edgeColor_ =
        QColor::fromRgbF(float(edgeMedian(r)), float(edgeMedian(g)), float(edgeMedian(b)), 1);
    return *edgeColor_;
}

bool CardImages::debugHalftoneDump(const CanvasDocument &doc, const CanvasViewState &view,
                                   const QString &debugRoot, const QString &path, int stage) {
    // canonicalPath resolves links and parent steps and is empty for a missing folder, so both the
    // root and the target's folder must already exist.
    const QString root = QDir(debugRoot).canonicalPath();
    if (root.isEmpty())
        return false;
    const QFileInfo target(path);
    const QString parent = QDir(target.absolutePath()).canonicalPath();
    // The added slash keeps a sibling out: with root /tmp/dbg, the folder /tmp/dbg2 also begins
    // with the root's text. A target that is itself a link is refused.
    if (parent.isEmpty() || (parent != root && !parent.startsWith(root + "/")) ||
        target.fileName().isEmpty() || target.isSymLink())
        return false;
    const QImage img = debugHalftoneStage(doc, view, stage);
    if (img.isNull())
        return false;
    // QSaveFile replaces the target only on commit, so a failed encoding leaves an existing file
    // as it was.
    QSaveFile file(parent + "/" + target.fileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!img.save(&file, "PNG"))
        return false;
    return file.commit();
}

QImage CardImages::debugHalftoneStage(const CanvasDocument &doc, const CanvasViewState &view,
                                      int stage) {
    // Stages 1 and 2 screen the ungraded base without checking the halftone's on switch, and touch
    // neither the halftone cache nor the pixel count.
    if (stage == 1 || stage == 2) {
        const auto screened = applyHalftoneFilter(effectiveImageBase(doc, view),
                                                  HalftoneStylize::settings(doc.framing.bgHalftone),
                                                  stage == 2, false);
        return screened ? *screened : QImage();
    }
    return stage == 0 ? effectiveImageBase(doc, view) : effectiveImage(doc, view);
}

} // namespace pictavo
