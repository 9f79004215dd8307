#include "canvas/painters/GlyphRingField.h"

#include "canvas/painters/DeviceTextOutline.h"
#include "canvas/painters/ImageObjectPainter.h"
#include "imaging/DistanceTransform.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace pictavo::GlyphRingField {

namespace {

// The cache's limit.
constexpr std::size_t budgetBytes = 64 << 20;

thread_local std::uint64_t picturePixelsHere = 0, maskPixelsCutHere = 0;

struct Entry {
    QPainterPath glyphs;
    double pad;
    std::shared_ptr<const Field> field;
};

struct Cache {
    std::mutex mutex;
    std::vector<Entry> entries; // under mutex
    std::size_t bytes = 0;      // under mutex
    std::int64_t computed = 0;  // under mutex
};

Cache &cache() {
    static Cache c;
    return c;
}

std::size_t bytesOf(const Field &f) {
    return f.coverage.size() + (f.outside.size() + f.inside.size()) * sizeof(float);
}

std::unique_ptr<Field> compute(const QPainterPath &glyphs, const QRectF &rect, double t) {
    const int w = int(std::max(std::ceil(rect.width() * t), 1.0));
    const int h = int(std::max(std::ceil(rect.height() * t), 1.0));
    picturePixelsHere += std::uint64_t(w) * std::uint64_t(h);
    // Glyph pixels are those at least half covered; the outside ones the rest, so the two
    // fields meet at the same edge.
    auto drawn = DeviceTextOutline::buildDeviceCoverageAndField(
        glyphs, QTransform().scale(t, t).translate(-rect.left(), -rect.top()), w, h);
    if (!drawn)
        return nullptr;
    auto f = std::make_unique<Field>();
    f->rect = rect;
    f->scale = t;
    f->width = w;
    f->height = h;
    f->coverage = std::move(drawn->g);
    f->outside = std::move(drawn->field);
    std::vector<std::uint8_t> outsidePixels(f->coverage.size());
    for (std::size_t i = 0; i < outsidePixels.size(); ++i)
        outsidePixels[i] = std::uint8_t(255 - f->coverage[i]);
    f->inside = DistanceTransform::squaredFromAlpha(outsidePixels.data(), w, h, 128);
    return f;
}

// 0 … 255 for a band reaching `widthPoints` from the edge: the field's distances run from the
// centres of the pixels on the far side of the edge, which lie about half a pixel from it.
// The plain cases (wholly in, wholly out) are told by thresholds worked out once per mask:
// they give what ringCoverage gives, which is asked for the edge pixels alone.
class Band {
public:
    Band(double widthPoints, double scale) : radius_(widthPoints * scale + 0.5) {
        const double inner = std::max(radius_ - 0.75, 0.0);
        full_ = inner * inner;
        none_ = (radius_ + 0.75) * (radius_ + 0.75);
    }
    int operator()(float squared) const {
        if (squared <= full_)
            return 255;
        if (squared >= none_)
            return 0;
        return ImageObjectPainter::ringCoverage(squared, radius_);
    }

private:
    double radius_, full_ = 0, none_ = 0;
};

} // namespace

QImage greyPicture(const QRectF &rect, double t, const std::function<void(QPainter &)> &draw) {
    QImage grey(int(std::max(std::ceil(rect.width() * t), 1.0)),
                int(std::max(std::ceil(rect.height() * t), 1.0)), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    picturePixelsHere += std::uint64_t(grey.width()) * std::uint64_t(grey.height());
    grey.fill(0);
    QPainter p(&grey);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(t, t);
    p.translate(-rect.topLeft());
    draw(p);
    return grey;
}

std::shared_ptr<const Field> forGlyphs(const QPainterPath &glyphs, double reach,
                                       double pixelsPerPoint) {
    Cache &c = cache();
    // To the nearest quarter pixel per point: a painter whose scale wobbles by a hair between
    // draws (a layer's rounding) keeps its field, and the mask is resampled onto the device in
    // any case.
    // Below a quarter, down to a power of two: a field for a ring far wider than its glyphs
    // (cut at a low density to keep to the budget) still fits the budget it was sized for.
    const double t = pixelsPerPoint >= 0.25
                         ? std::round(pixelsPerPoint * 4) / 4
                         : std::exp2(std::floor(std::log2(std::max(pixelsPerPoint, 1.0 / 1024))));
    const auto kept = [&]() -> std::shared_ptr<const Field> { // under c.mutex
        for (const Entry &e : c.entries)
            if (e.field->scale == t && e.pad >= reach &&
                e.glyphs.elementCount() == glyphs.elementCount() && e.glyphs == glyphs)
                return e.field;
        return nullptr;
    };
    {
        const std::lock_guard lock(c.mutex);
        if (auto field = kept())
            return field;
    }
    const QRectF bounds = glyphs.boundingRect();
    const auto fits = [&](double pad) {
        const double w = std::ceil((bounds.width() + 2 * (pad + 2)) * t);
        const double h = std::ceil((bounds.height() + 2 * (pad + 2)) * t);
        return w <= DeviceTextOutline::maxSide && h <= DeviceTextOutline::maxSide &&
               w * h <= maxPixels;
    };
    // Padded so that a width moving within the pad keeps the field; a tight one when the
    // padded one would be too big.
    double pad = ImageObjectPainter::outlinePad(reach);
    if (!fits(pad))
        pad = reach;
    if (!fits(pad))
        return nullptr;
    const double m = pad + 2;
    // Worked out unlocked: another thread may work out the same field meanwhile, and the first
    // one kept serves both.
    std::shared_ptr<const Field> field = compute(glyphs, bounds.adjusted(-m, -m, m, m), t);
    if (!field)
        return nullptr;
    const std::size_t size = bytesOf(*field);
    const std::lock_guard lock(c.mutex);
    if (auto first = kept())
        return first;
    if (c.bytes + size > budgetBytes || c.entries.size() >= 32) {
        c.entries.clear();
        c.bytes = 0;
    }
    c.bytes += size;
    ++c.computed;
    c.entries.push_back(Entry{glyphs, pad, field});
    return field;
}

Mask ringMask(const Field &f, double outerW, double innerW, double underlap, const QRectF &rect,
              const QRectF &needed) {
    const double t = f.scale;
    const int x0 = std::clamp(int(std::floor((rect.left() - f.rect.left()) * t)), 0, f.width);
    const int y0 = std::clamp(int(std::floor((rect.top() - f.rect.top()) * t)), 0, f.height);
    const int x1 = std::clamp(int(std::ceil((rect.right() - f.rect.left()) * t)), x0, f.width);
    const int y1 = std::clamp(int(std::ceil((rect.bottom() - f.rect.top()) * t)), y0, f.height);
    // The field's pixels worked out: those covering `needed`, within the mask's.
    int nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    if (!needed.isEmpty()) {
        nx0 = std::clamp(int(std::floor((needed.left() - f.rect.left()) * t)), x0, x1);
        ny0 = std::clamp(int(std::floor((needed.top() - f.rect.top()) * t)), y0, y1);
        nx1 = std::clamp(int(std::ceil((needed.right() - f.rect.left()) * t)), nx0, x1);
        ny1 = std::clamp(int(std::ceil((needed.bottom() - f.rect.top()) * t)), ny0, y1);
    }
    Mask out;
    out.rect = QRectF(f.rect.left() + x0 / t, f.rect.top() + y0 / t, (x1 - x0) / t, (y1 - y0) / t);
    out.image = QImage(std::max(x1 - x0, 1), std::max(y1 - y0, 1), QImage::Format_Alpha8);
    if (out.image.isNull())
        return out;
    out.image.fill(0);
    const bool cut = innerW > 0.5;
    const bool under = underlap > 0.5 && !cut;
    const Band outerBand(outerW, t), innerBand(innerW, t), underBand(underlap, t);
    for (int y = ny0; y < ny1; ++y) {
        std::uint8_t *line = out.image.scanLine(y - y0);
        const std::size_t row = std::size_t(y) * std::size_t(f.width);
        maskPixelsCutHere += std::uint64_t(nx1 - nx0);
        for (int x = nx0; x < nx1; ++x) {
            const std::size_t i = row + std::size_t(x);
            const int cover = f.coverage[i];
            // The band outside the edge, less the glyph itself and the inner cut.
            int v = outerBand(f.outside[i]);
            if (cut && v > 0)
                v = v * (255 - innerBand(f.outside[i])) / 255;
            v = v * (255 - cover) / 255;
            // The underlap reaches into the glyph.
            if (under && cover > 0) {
                const int inner = underBand(f.inside[i]) * cover / 255;
                v += (255 - v) * inner / 255;
            }
            line[x - x0] = std::uint8_t(v);
        }
    }
    return out;
}

std::uint64_t picturePixelsOnThisThread() {
    return picturePixelsHere;
}

std::uint64_t maskPixelsCutOnThisThread() {
    return maskPixelsCutHere;
}

std::int64_t fieldsComputed() {
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    return c.computed;
}

} // namespace pictavo::GlyphRingField
