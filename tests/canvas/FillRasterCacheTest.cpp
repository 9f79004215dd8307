// Kept fill and stroke pixels: shown in place of the operation, the image comes out byte for byte
// as drawing it does, over a backdrop of every alpha, under clips, opacity and mappings with
// fractions of a pixel; an operation that differs in anything finds nothing kept; pictures are
// kept once an operation shows at two revisions in a row, and within their byte budget.
#include "canvas/painters/FillRasterCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace pictavo;

namespace {

// Premultiplied pixels of every alpha and colour level, different in each row and column.
QImage backdrop(QSize size) {
    // The painting in these tests is done on this premultiplied format, so the values below are
    // written as raw premultiplied pixels: qRgba only packs them.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Taking each colour modulo a + 1 keeps it at or below alpha, as a premultiplied pixel
            // must be. At (10, 5) alpha is 135 and the colours are 50, 15 and 165 % 136 = 29; at
            // alpha 0 the modulus is 1, so all colours are 0.
            const int a = (x * 7 + y * 13) % 256;
            row[x] = qRgba((x * 5) % (a + 1), (y * 3) % (a + 1), ((x + y) * 11) % (a + 1), a);
        }
    }
    return image;
}

QPainterPath rectPath(const QRectF &r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}
QPainterPath ellipsePath(const QRectF &r) {
    QPainterPath path;
    path.addEllipse(r);
    return path;
}
QPainterPath roundedPath(const QRectF &r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}
// A freehand line: curves through a few points, open.
QPainterPath pencilLine() {
    QPainterPath path(QPointF(12.3, 40.1));
    path.cubicTo(QPointF(25, 10.7), QPointF(38.6, 55.2), QPointF(52.1, 30.4));
    path.quadTo(QPointF(60.8, 18.3), QPointF(71.9, 44.6));
    return path;
}
// The area a pencil fills: its line stroked with round ends.
QPainterPath pencilArea() {
    QPainterPathStroker stroker;
    stroker.setWidth(5.5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath area = stroker.createStroke(pencilLine());
    // The outline of a stroke can overlap itself where the line bends; the odd-even rule would
    // leave holes there.
    area.setFillRule(Qt::WindingFill);
    return area;
}

QPen pen(const QColor &colour, double width, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen p(colour, width, Qt::SolidLine, Qt::FlatCap, join);
    p.setMiterLimit(10);
    return p;
}
QPen dashed(const QColor &colour, double width) {
    QPen p(colour, width, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dashes and offset count in pen widths: at width 2 this is 6 on, 4 off, 1 on, 4 off, begun
    // 2.5 units in.
    p.setDashPattern({3, 2, 0.5, 2});
    p.setDashOffset(1.25);
    return p;
}

const QColor kRed(220, 30, 40);
const QColor kTranslucent = QColor::fromRgbF(0.1f, 0.35f, 0.9f, 0.45f);

// One operation and the painter state it is drawn in.
struct Operation {
    // Strokes pass an empty colour, since the pen brings its own.
    Operation(QPainterPath path, std::optional<QPen> pen, QColor colour, QTransform mapping,
              double opacity = 1, QRegion clip = {})
        : path(std::move(path)), pen(std::move(pen)), colour(colour), mapping(mapping),
          opacity(opacity), clip(std::move(clip)) {}
    QPainterPath path;
    std::optional<QPen> pen; // none: a fill
    // Read only for a fill.
    QColor colour;
    QTransform mapping;
    double opacity;
    QRegion clip; // empty: none
};

// Each draw through a cache is of a revision of its own, as a repaint after an edit is, unless
// `sameRevision`.
void draw(QImage &target, const Operation &op, FillRasterCache *cache, bool sameRevision = false) {
    // One counter serves all caches, so revisions only ever rise. Drawing without a cache takes no
    // number, so a reference image drawn between two cached draws does not come between their
    // revisions.
    static std::int64_t revision = 0;
    if (cache && !sameRevision)
        cache->setRevision(++revision);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before the mapping, so the region is in image pixels and does not move or scale with the
    // shape. An empty region stands for no clip and must not be set, as it would hide everything.
    if (!op.clip.isEmpty())
        p.setClipRegion(op.clip);
    p.setTransform(op.mapping);
    p.setOpacity(op.opacity);
    if (op.pen)
        strokePathKept(p, op.path, *op.pen, cache);
    else
        fillPathKept(p, op.path, op.colour, cache);
}

// Starts from a new backdrop each time, so two results can be compared pixel by pixel and nothing
// builds up between sightings.
QImage drawn(const Operation &op, FillRasterCache *cache, QSize size = {320, 240}) {
    QImage image = backdrop(size);
    draw(image, op, cache);
    return image;
}

// Walks the size of the first image, so the second must be at least as large.
int pixelsApart(const QImage &a, const QImage &b) {
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

// Scales first and then moves, so dx and dy are in image pixels whatever the scale: moved(5, 7, 2)
// takes (10, 10) to (25, 27).
QTransform moved(double dx, double dy, double scale = 1) {
    return QTransform(scale, 0, 0, scale, dx, dy);
}

// The second and third rectangles overlap; the region joins them, so no pixel is covered twice.
// The fourth stands apart from the others.
QRegion severalRects() {
    QRegion region(QRect(0, 0, 60, 45));
    region += QRect(70, 10, 50, 80);
    region += QRect(20, 60, 160, 13);
    region += QRect(130, 100, 40, 50);
    return region;
}

} // namespace

TEST(FillRasterCache, KeptPixelsShowExactlyWhatDrawingDoes) {
    // The later calls act on the shape first: its middle (40, 30) goes to the origin, is turned by
    // 30 degrees there and lands at (150.5, 110.25). An 80 by 60 shape so stays well inside the
    // image.
    QTransform turned = moved(150.5, 110.25);
    turned.rotate(30);
    turned.translate(-40, -30);
    struct Case {
        const char *name;
        Operation op;
    };
    // The shapes all lie inside the 320 by 240 image. One that reaches above it is not kept, as a
    // later test checks, and would fail the counts below.
    const Case cases[] = {
        {"rect stroke, mitred, opaque", {rectPath({20, 20, 60, 40}), pen(kRed, 3), {}, moved(45, 47)}},
        {"rect stroke at 2x, translucent",
         {rectPath({10.5, 12, 50, 30.25}), pen(kTranslucent, 2.5), {}, moved(63, 64, 2)}},
        {"ellipse stroke at a fraction of a pixel",
         {ellipsePath({20, 15, 70, 45}), pen(kRed, 4, Qt::RoundJoin), {}, moved(10.3, 6.7)}},
        {"ellipse stroke at 2x and quarter pixels, translucent",
         {ellipsePath({8, 6, 40, 30.5}), pen(kTranslucent, 3), {}, moved(77.25, 71.75, 2)}},
        {"rounded rect stroke, painter opacity",
         {roundedPath({15, 18, 90, 60}, 12), pen(kRed, 5, Qt::RoundJoin), {}, moved(2.5, 3.5),
          0.6}},
        {"dashed rect stroke", {rectPath({12, 14, 100, 70}), dashed(kRed, 2), {}, moved(8.4, 9.9)}},
        {"dashed ellipse at 2x, translucent, opacity",
         {ellipsePath({6, 5, 60, 40}), dashed(kTranslucent, 1.5), {}, moved(4.5, 2, 2), 0.7}},
        {"pencil line stroke", {pencilLine(), pen(kRed, 4.5, Qt::RoundJoin), {}, moved(30.6, 12.2)}},
        {"pencil area fill, translucent",
         {pencilArea(), std::nullopt, kTranslucent, moved(40.125, 20.875)}},
        {"pencil area fill at 2x", {pencilArea(), std::nullopt, kRed, moved(5.5, 9.25, 2)}},
        {"rounded rect fill, opacity",
         {roundedPath({20, 20, 80, 50}, 9), std::nullopt, kTranslucent, moved(11.1, 13.9), 0.55}},
        {"turned rect stroke", {rectPath({0, 0, 80, 60}), pen(kRed, 3), {}, turned}},
        {"turned ellipse fill, translucent",
         {ellipsePath({0, 0, 80, 60}), std::nullopt, kTranslucent, turned}},
        {"stroke under a clip of several rects",
         {ellipsePath({20, 15, 120, 90}), pen(kRed, 6, Qt::RoundJoin), {}, moved(9.7, 8.3), 1,
          severalRects()}},
        {"translucent fill under a clip of several rects, opacity",
         {roundedPath({10, 10, 150, 110}, 20), std::nullopt, kTranslucent, moved(6.2, 4.6), 0.8,
          severalRects()}},
        {"stroke under a band's clip",
         {rectPath({20, 20, 120, 100}), pen(kTranslucent, 4), {}, moved(52.5, 53.5), 1,
          QRegion(0, 80, 320, 37)}},
    };
    for (const Case &c : cases) {
        // Drawn without a cache, this is the reference for all three sightings.
        const QImage expected = drawn(c.op, nullptr);
        FillRasterCache cache;
        const char *sightings[] = {"first sighting", "second (kept)", "third (shown from kept)"};
        for (const char *sighting : sightings)
            EXPECT_EQ(pixelsApart(drawn(c.op, &cache), expected), 0) << c.name << ", " << sighting;
        // Only the second sighting keeps a picture; the third finds it there and does not keep
        // another.
        EXPECT_EQ(cache.kept(), 1u) << c.name;
        // The sighting that keeps a picture still draws and is no hit, so only the third counts.
        EXPECT_EQ(cache.hits(), 1u) << c.name;
    }
}

TEST(FillRasterCache, AnOperationThatDiffersInAnythingFindsNothingKept) {
    const Operation base{ellipsePath({20, 15, 70, 45}), pen(kRed, 4), {}, moved(50.25, 46.5)};
    struct Case {
        const char *name;
        std::function<void(Operation &)> change;
        // Whether drawing the changed operation should count one hit on the base's picture.
        bool shownFromKept;
    };
    // Only a move by whole pixels can reuse the picture: from (50.25, 46.5) to (77.25, 59.5) is 27
    // across and 13 down, and the fractions .25 and .5 stay. At (50.5, 46.5) the edges fall
    // differently within their pixels, so antialiasing gives other values.
    const Case cases[] = {
        {"moved by whole pixels", [](Operation &o) { o.mapping = moved(77.25, 59.5); }, true},
        {"moved by a fraction", [](Operation &o) { o.mapping = moved(50.5, 46.5); }, false},
        {"scaled", [](Operation &o) { o.mapping = moved(50.25, 46.5, 1.5); }, false},
        {"turned", [](Operation &o) { o.mapping.rotate(3); }, false},
        {"another colour", [](Operation &o) { o.pen->setColor(QColor(20, 200, 40)); }, false},
        {"translucent", [](Operation &o) { o.pen->setColor(kTranslucent); }, false},
        {"wider", [](Operation &o) { o.pen->setWidthF(4.5); }, false},
        {"round caps and joins",
         [](Operation &o) {
             o.pen->setCapStyle(Qt::RoundCap);
             o.pen->setJoinStyle(Qt::RoundJoin);
         },
         false},
        {"dashed", [](Operation &o) { o.pen->setDashPattern({4, 2}); }, false},
        {"cosmetic", [](Operation &o) { o.pen->setCosmetic(true); }, false},
        {"painter opacity", [](Operation &o) { o.opacity = 0.5; }, false},
        {"a point moved",
         [](Operation &o) {
             o.path = ellipsePath({20, 15, 70.5, 45});
         },
         false},
        {"filled instead", [](Operation &o) { o.pen.reset(), o.colour = kRed; }, false},
    };
    for (const Case &c : cases) {
        FillRasterCache cache;
        drawn(base, &cache);
        drawn(base, &cache); // kept
        Operation other = base;
        c.change(other);
        // Read after the base is kept, so the difference below belongs to the changed operation
        // alone.
        const std::uint64_t hitsBefore = cache.hits();
        EXPECT_EQ(pixelsApart(drawn(other, &cache), drawn(other, nullptr)), 0) << c.name;
        EXPECT_EQ(cache.hits() - hitsBefore, c.shownFromKept ? 1u : 0u) << c.name;
    }
    // A dashed stroke kept, then drawn from another place in its dashes.
    FillRasterCache cache;
    Operation d = base;
    d.pen = dashed(kRed, 2);
    drawn(d, &cache);
    drawn(d, &cache);
    // The pattern, width and path stay as they were; only the start within the dashes changes,
    // which has to be enough to miss the kept picture.
    d.pen->setDashOffset(2.5);
    EXPECT_EQ(pixelsApart(drawn(d, &cache), drawn(d, nullptr)), 0) << "another dash offset";
    EXPECT_EQ(cache.hits(), 0u);
}

TEST(FillRasterCache, KeysAreComparedWholeNotByTheirHashAlone) {
    // Every key hashes alike: only comparing them tells the operations apart.
    FillRasterCache cache([](const std::vector<double> &) { return std::uint64_t(7); });
    const Operation a{rectPath({20, 20, 60, 40}), pen(kRed, 3), {}, moved(45, 47)};
    // Differs from the first in both colour and outline, so showing the wrong picture would be
    // sure to change pixels.
    Operation b = a;
    b.pen->setColor(kTranslucent);
    b.path = ellipsePath({30, 10, 50, 70});
    // Three sightings of each take it through drawn, kept and shown. The last one returns to the
    // first operation, to see that keeping another under the same hash has not put the wrong
    // picture in its place.
    const Operation *order[] = {&a, &a, &a, &b, &b, &b, &a};
    for (const Operation *op : order)
        EXPECT_EQ(pixelsApart(drawn(*op, &cache), drawn(*op, nullptr)), 0);
    // Both stay, although they share a hash.
    EXPECT_EQ(cache.size(), 2u);
}

TEST(FillRasterCache, APictureIsKeptWhenItsOperationShowsAtTwoRevisionsInARow) {
    FillRasterCache cache;
    const Operation op{roundedPath({20, 20, 80, 50}, 9), std::nullopt, kRed, moved(3, 4)};
    QImage image = backdrop({320, 240});
    // Drawn by several bands of one repaint: what is edited changes at the next revision.
    for (int band = 0; band < 3; ++band)
        draw(image, op, &cache, band > 0);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.kept(), 0u);
    // Back at a look it had two revisions ago (a slider dragged back): not kept either.
    Operation other = op;
    other.colour = kTranslucent;
    // The returned images are dropped here, as only what the cache makes of the sightings matters.
    drawn(other, &cache);
    // The operation was drawn at the first of these revisions and the other one at the second, so
    // at this third one it does not follow its own last sighting directly.
    drawn(op, &cache);
    EXPECT_EQ(cache.kept(), 0u);
    // Now it shows at two revisions in a row and is kept, though this draw itself is not yet a
    // hit.
    drawn(op, &cache);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.kept(), 1u);
    EXPECT_EQ(cache.hits(), 0u);
    EXPECT_GT(cache.bytes(), 0);
    drawn(op, &cache);
    EXPECT_EQ(cache.hits(), 1u);
    EXPECT_EQ(cache.kept(), 1u);
}

TEST(FillRasterCache, WhatCannotBeShownExactlyIsDrawnDirectly) {
    struct Case {
        const char *name;
        Operation op;
        // Changes the painter after the usual set-up and before the mapping is set.
        std::function<void(QPainter &)> setUp;
    };
    const Operation stroke{ellipsePath({20, 15, 70, 45}), pen(kRed, 4), {}, moved(50.25, 46.5)};
    Operation above = stroke;
    // The ellipse's top moves from 15 to -5, and half the pen's width of 4 takes the stroke up to
    // -7.
    above.mapping = moved(10, -20); // reaches above the image's first row
    const Case cases[] = {
        {"reaching above the image", above, [](QPainter &) {}},
        {"aliased", stroke, [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing, false); }},
        {"another composition",
         stroke, [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
    };
    for (const Case &c : cases) {
        FillRasterCache cache;
        QImage expected = backdrop({320, 240}), shown = expected;
        // Both images get the same painter calls, and only the second is drawn with the cache.
        for (QImage *image : {&expected, &shown}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            // Has to follow the antialiasing hint, or the aliased case would have its setting
            // overwritten.
            c.setUp(p);
            p.setTransform(c.op.mapping);
            // Three revisions in a row would be enough to keep a picture and show it, so the empty
            // cache below means these were turned away and not just seen too seldom. The strokes
            // pile up on the image, equally on both.
            for (int revision = 0; revision < 3; ++revision) {
                cache.setRevision(revision);
                strokePathKept(p, c.op.path, *c.op.pen, image == &shown ? &cache : nullptr);
            }
        }
        EXPECT_EQ(pixelsApart(shown, expected), 0) << c.name;
        EXPECT_EQ(cache.size(), 0u) << c.name;
    }
}

TEST(FillRasterCache, KeptPicturesStayWithinTheirByteBudget) {
    FillRasterCache cache;
    // Each fill keeps about 4 MB: a dozen and a half cannot all stay.
    const auto op = [](int i) {
        // 1000 by 1000 pixels at 4 bytes each. The hue steps by 19 and reaches 323 at the last of
        // the 18, so it does not wrap round to one already used and no two operations are alike.
        return Operation{rectPath({2, 2, 1000, 1000}), std::nullopt,
                         QColor::fromHsv(i * 19 % 360, 200, 200), moved(1, 1)};
    };
    QImage target(QSize(1010, 1010), QImage::Format_ARGB32_Premultiplied);
    const int count = 18;
    for (int i = 0; i < count; ++i)
        for (int sighting = 0; sighting < 2; ++sighting)
            draw(target, op(i), &cache);
    EXPECT_LE(cache.bytes(), FillRasterCache::maxBytes);
    // Some pictures have to have left to make room, but not all of them.
    EXPECT_LT(cache.size(), std::size_t(count));
    EXPECT_GT(cache.size(), 0u);
    // The newest is still kept, the oldest has left.
    draw(target, op(count - 1), &cache);
    // The filling loop shows each operation just twice, which gives no hits, so this first one
    // comes from the newest picture.
    EXPECT_EQ(cache.hits(), 1u);
    draw(target, op(0), &cache);
    // Still one: the oldest had to be drawn again.
    EXPECT_EQ(cache.hits(), 1u);
}
