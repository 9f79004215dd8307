#include "PainterProbe.h"

#include "canvas/painters/DeviceTextOutline.h"
#include "canvas/painters/GlyphRingField.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/painters/TextRasterCache.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QPainterPath>
#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation textAt(QPointF at, const QString &text = QStringLiteral("Hello"), double size = 24) {
    Annotation a(Tool::text, at, at, Color::rgba(0, 0, 0, 1));
    a.text = text;
    a.fontSize = size;
    a.color = Color::rgba(0, 0, 0, 1);
    return a;
}

// Opaque, strongly coloured pixels: those of colour glyphs, not of black text.
int colouredPixels(const QImage &image) {
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            coloured += c.alpha() > 200 && c.hsvSaturation() > 120;
        }
    return coloured;
}

const CanvasDocument &textDoc() {
    static const CanvasDocument d(CapturedImage{QImage(), QSizeF(400, 300), true});
    return d;
}

struct Surface {
    QImage image;
    QPainter p;
    explicit Surface(QSize px, const QTransform &t = QTransform::fromScale(2, 2))
        : image(px, QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::transparent);
        p.begin(&image);
        p.setTransform(t);
    }
};

int inkPixels(const QImage &img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128;
    return n;
}

TEST(TextRasterCache, MoveReblitsOneEntryAndAColourChangeAddsOne) {
    TextRasterCache cache;
    Surface s(QSize(800, 400));
    Annotation a = textAt(QPointF(10, 10));
    ASSERT_TRUE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.misses(), 1u);
    a.start = a.end = QPointF(150, 90);
    a.opacity = 0.999; // opacity is not part of the key either
    ASSERT_TRUE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.hits(), 1u);
    a.color = Color::rgba(1, 0, 0, 1);
    ASSERT_TRUE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.misses(), 2u);
    s.p.end();
    // Both the moved copy and the red one were drawn.
    EXPECT_GT(qAlpha(s.image.pixel(int(2 * 160), int(2 * 100))) +
                  qAlpha(s.image.pixel(int(2 * 15), int(2 * 20))),
              0);
    EXPECT_GT(inkPixels(s.image.copy(300, 180, 200, 80)), 50);
}

TEST(TextRasterCache, RefusesScalesOutsideTheOpenRangeAndDrawsNothing) {
    struct Case {
        double scale;
        bool served;
    };
    const Case cases[] = {{0.1, false}, {9, false}, {0.11, true}, {8.9, true}};
    for (const Case &c : cases) {
        TextRasterCache cache;
        Surface s(QSize(400, 300), QTransform::fromScale(c.scale, c.scale));
        const Annotation a = textAt(QPointF(2, 2), QStringLiteral("Hi"), 12);
        EXPECT_EQ(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache), c.served)
            << c.scale;
        EXPECT_EQ(cache.size(), c.served ? 1u : 0u) << c.scale;
    }
}

TEST(TextRasterCache, EvictsLeastRecentlyUsedAfterInsertion) {
    TextRasterCache cache;
    const auto entry = [] {
        TextRasterCache::Entry e;
        e.bytes = 16;
        return e;
    };
    for (int i = 0; i < 128; ++i)
        cache.insert(QString::number(i), entry());
    EXPECT_EQ(cache.size(), 128u);
    cache.insert(QStringLiteral("128"), entry());
    EXPECT_EQ(cache.size(), 128u);
    EXPECT_FALSE(cache.contains(QStringLiteral("0")));
    EXPECT_EQ(cache.bytes(), 128 * 16);
    // A hit on the oldest entry sends the next oldest out first.
    ASSERT_TRUE(cache.use(QStringLiteral("1")));
    cache.insert(QStringLiteral("129"), entry());
    EXPECT_TRUE(cache.contains(QStringLiteral("1")));
    EXPECT_FALSE(cache.contains(QStringLiteral("2")));
    // The byte budget evicts too.
    TextRasterCache::Entry big = entry();
    big.bytes = TextRasterCache::maxBytes - 10 * 16;
    cache.insert(QStringLiteral("big"), big);
    EXPECT_LE(cache.bytes(), TextRasterCache::maxBytes);
    EXPECT_TRUE(cache.contains(QStringLiteral("big")));
    EXPECT_EQ(cache.size(), 11u);
}

// Two bands missing the same text at once: the second waits for the first one's bitmap
// instead of building it again; when the first gives up, the second builds it.
TEST(TextRasterCache, AMissOnAKeyBeingBuiltWaitsForThatBuild) {
    using namespace std::chrono_literals;
    TextRasterCache cache;
    const QString key = QStringLiteral("label");
    ASSERT_FALSE(cache.useOrClaim(key)); // this thread builds it
    auto other = std::async(std::launch::async, [&] { return cache.useOrClaim(key); });
    ASSERT_EQ(other.wait_for(100ms), std::future_status::timeout);
    TextRasterCache::Entry built;
    built.img = QImage(4, 3, QImage::Format_ARGB32_Premultiplied);
    built.img.fill(Qt::red);
    built.bytes = 48;
    cache.insert(key, built);
    ASSERT_EQ(other.wait_for(5s), std::future_status::ready);
    const std::optional<TextRasterCache::Entry> got = other.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->img.cacheKey(), built.img.cacheKey()); // the same pixels, not a second build
    EXPECT_EQ(cache.misses(), 1u);
    EXPECT_EQ(cache.hits(), 1u);

    const QString next = QStringLiteral("next");
    ASSERT_FALSE(cache.useOrClaim(next));
    auto waiting = std::async(std::launch::async, [&] { return cache.useOrClaim(next); });
    ASSERT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    cache.abandon(next);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(waiting.get()); // the claim passed to the waiting thread
    auto third = std::async(std::launch::async, [&] { return cache.useOrClaim(next); });
    EXPECT_EQ(third.wait_for(100ms), std::future_status::timeout);
    cache.abandon(next);
    EXPECT_FALSE(third.get());
    cache.abandon(next);
}

// A draw the cache cannot serve after its miss leaves no claim behind, which would stall the
// next draw of the same text.
TEST(TextRasterCache, ARefusedDrawReleasesItsClaim) {
    using namespace std::chrono_literals;
    TextRasterCache cache;
    Surface s(QSize(200, 200), QTransform::fromScale(6, 6));
    const Annotation a = textAt(QPointF(0, 0), QStringLiteral("Wide text line"), 120);
    ASSERT_FALSE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    const std::optional<QString> key = TextPainter::textCacheKey(a, 6);
    ASSERT_TRUE(key);
    auto again = std::async(std::launch::async, [&] { return cache.useOrClaim(*key); });
    const std::future_status status = again.wait_for(5s);
    if (status != std::future_status::ready)
        cache.abandon(*key); // lets the stalled thread go
    EXPECT_EQ(status, std::future_status::ready);
    EXPECT_FALSE(again.get());
    cache.abandon(*key);
}

TEST(TextRasterCache, KeyIgnoresPlaceOpacityAndKeyframesButNotStyle) {
    Annotation a = textAt(QPointF(10, 10));
    Annotation moved = a;
    moved.start = moved.end = QPointF(300, 5);
    moved.opacity = 0.2;
    moved.animKeys.resize(1);
    EXPECT_EQ(TextPainter::textCacheKey(a, 2), TextPainter::textCacheKey(moved, 2));
    moved.fontSize = 25;
    EXPECT_NE(TextPainter::textCacheKey(a, 2), TextPainter::textCacheKey(moved, 2));
    EXPECT_TRUE(TextPainter::textCacheKey(a, 2)->endsWith("|s2.0"));
    EXPECT_TRUE(TextPainter::textCacheKey(a, 1.25)->endsWith("|s1.25"));
}

TEST(TextRasterCache, RotatedTextIsRasterisedAtTheDevicesRealScale) {
    // At 45 degrees and 2x the largest matrix entry is 1.41; the real scale is 2.
    TextRasterCache cache;
    QTransform t;
    t.scale(2, 2);
    t.rotate(45);
    Surface s(QSize(600, 600), t * QTransform::fromTranslate(300, 0));
    const Annotation a = textAt(QPointF(10, 10));
    ASSERT_TRUE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    ASSERT_EQ(cache.order().size(), 1u);
    EXPECT_TRUE(cache.order().front().endsWith("|s2.0"))
        << cache.order().front().right(10).toStdString();
    const std::optional<TextRasterCache::Entry> e = cache.use(cache.order().front());
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->img.width() / e->size.width(), 2.0, 0.05);
}

TEST(TextRasterCache, AnEntryAboveItsShareOfTheBudgetIsDrawnDirectly) {
    TextRasterCache cache;
    Surface s(QSize(200, 200), QTransform::fromScale(6, 6));
    const Annotation a = textAt(QPointF(0, 0), QStringLiteral("Wide text line"), 120);
    // Within the bitmap side limit, but far above a fair share of the byte budget.
    const QRectF ink = TextPainter::textInkBounds(a);
    ASSERT_LT((ink.width() + 80) * 6, 8192);
    ASSERT_GT((ink.width() + 72) * (ink.height() + 72) * 36 * 4, TextRasterCache::maxEntryBytes);
    EXPECT_FALSE(TextPainter::drawTextFromCache(s.p, a, 0, &textDoc(), cache));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0);
    // The full painter still shows it.
    TextPainter::drawText(s.p, a, 1, 0, &textDoc(), &cache);
    s.p.end();
    EXPECT_GT(inkPixels(s.image), 100);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(TextPainter, CacheOnlyServesOpaqueTextWithoutBackdropEffects) {
    struct Case {
        const char *name;
        double alpha;
        void (*change)(Annotation &);
        bool cached;
    };
    const Case cases[] = {
        {"opaque", 1, [](Annotation &) {}, true},
        {"alpha 0.995", 0.995, [](Annotation &) {}, true},
        {"alpha 0.99", 0.99, [](Annotation &) {}, false},
        {"auto contrast", 1, [](Annotation &a) { a.autoContrastText = true; }, false},
        {"knockout", 1, [](Annotation &a) { a.knockout = true; }, false},
        {"on a path", 1, [](Annotation &a) { a.textPathMode = 2; }, false},
        {"tilted", 1, [](Annotation &a) { a.yaw = 0.1; }, false},
        {"smart invert", 1, [](Annotation &a) { a.smartInvert.mode = 1; }, false},
    };
    for (const Case &c : cases) {
        TextRasterCache cache;
        Surface s(QSize(300, 200));
        Annotation a = textAt(QPointF(5, 5));
        c.change(a);
        TextPainter::drawText(s.p, a, c.alpha, 0, &textDoc(), &cache);
        s.p.end();
        EXPECT_EQ(cache.size(), c.cached ? 1u : 0u) << c.name;
        EXPECT_GT(inkPixels(s.image), 20) << c.name;
    }
}

TEST(TextPainter, RunColoursAreClampedBeforeTheTextAlphaScalesThem) {
    Annotation a = textAt(QPointF(5, 5), QStringLiteral("MMMM"), 40);
    TextStyleRun run;
    run.length = 4;
    run.color = std::vector<double>{2.0, -1.0, 0.0, 3.0}; // out of range on purpose
    a.textRuns = {run};
    Surface s(QSize(400, 200));
    TextPainter::drawTextDirect(s.p, a, 0.5, 0, &textDoc());
    s.p.end();
    int maxAlpha = 0;
    QColor darkest;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x)
            if (qAlpha(s.image.pixel(x, y)) > maxAlpha) {
                maxAlpha = qAlpha(s.image.pixel(x, y));
                darkest = QColor::fromRgba(qUnpremultiply(s.image.pixel(x, y)));
            }
    EXPECT_NEAR(maxAlpha, 128, 3); // the run's alpha is 1 after clamping, times 0.5
    EXPECT_GE(darkest.red(), 250);
    EXPECT_EQ(darkest.green(), 0);
}

TEST(TextPainter, LayersStackBoxRingsFillAndUnderline) {
    Annotation a = textAt(QPointF(10, 10), QStringLiteral("HH"), 40);
    a.outlineWidth = 3;
    a.outlineColor = Color::rgba(0, 0, 1, 1);
    a.textUnderline = 1;
    a.textUnderlineColor = Color::rgba(0, 1, 0, 1);
    Surface s(QSize(400, 300));
    TextPainter::drawTextDirect(s.p, a, 1, 0, &textDoc());
    s.p.end();
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QPainterPath G = TextGlyphOutlines::textGlyphPath(a, a.start, m);
    const QRectF gb = G.boundingRect();
    // The left stem of the H: black inside, blue ring 1.5 points outside its left edge.
    const QColor inside = test::at(s.image, gb.left() + 2, gb.center().y());
    const QColor ring = test::at(s.image, gb.left() - 1.5, gb.center().y());
    EXPECT_LT(inside.lightness(), 40);
    EXPECT_GT(ring.blue(), 200);
    EXPECT_LT(ring.red(), 40);
    // The underline below the baseline, in its own colour.
    int greens = 0;
    for (int y = int(2 * gb.bottom()); y < int(2 * (gb.bottom() + 10)); ++y) {
        const QColor c = QColor::fromRgba(s.image.pixel(int(2 * gb.center().x()), y));
        greens += c.green() > 200 && c.red() < 60 && c.alpha() > 200;
    }
    EXPECT_GT(greens, 0);
}

TEST(TextPainter, ColourEmojiLineDrawsInColour) {
    Annotation a = textAt(QPointF(5, 5), QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x8D\x8E"), 40);
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    ASSERT_TRUE(TextDecorations::textHasColorGlyphs(a, m));
    Surface s(QSize(400, 200));
    TextPainter::drawText(s.p, a, 1, 0, &textDoc(), nullptr);
    s.p.end();
    EXPECT_GT(colouredPixels(s.image), 200);
    // On a path there are no colour glyphs.
    a.textPathMode = 2;
    EXPECT_FALSE(TextDecorations::textHasColorGlyphs(a, m));
    // Words with an emoji among them have colour glyphs too; plain words have none.
    for (const auto &[text, colour] :
         {std::pair{"hi \xF0\x9F\x8D\x8E", true}, std::pair{"\xF0\x9F\x8D\x8E hi", true},
          std::pair{"hello", false}}) {
        const Annotation mixed = textAt(QPointF(5, 5), QString::fromUtf8(text), 40);
        EXPECT_EQ(TextDecorations::textHasColorGlyphs(mixed, TextLayout::computeTextMetrics(mixed)),
                  colour)
            << text;
    }
}

// A character whose default presentation is emoji is drawn from the colour emoji font even when
// the text's font has a plain glyph for it (DejaVu Sans has one for U+1F600); text presentation,
// by default or asked for with U+FE0E, keeps the font's glyph, and U+FE0F asks for the emoji.
TEST(TextPainter, EmojiPresentationTakesTheColourFontOverAPlainGlyph) {
    struct Case {
        const char *text;
        bool colour;
    } cases[] = {
        {"\xF0\x9F\x98\x80", true},                 // U+1F600, emoji by default
        {"a \xF0\x9F\x98\x80 b", true},             // among words
        {"\xF0\x9F\x98\x80\xEF\xB8\x8E", false},    // ... with U+FE0E
        {"\xE2\x98\xBA", false},                    // U+263A, text by default
        {"\xE2\x9D\xA4", false},                    // U+2764, text by default
        {"\xE2\x9D\xA4\xEF\xB8\x8F", true},         // ... with U+FE0F
        {"1\xEF\xB8\x8F\xE2\x83\xA3", true},        // keycap 1
        {"12 \xC2\xA9 2026", false},                // digits and the copyright sign stay text
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true}, // a skin tone sequence
    };
    for (const Case &c : cases) {
        Annotation a = textAt(QPointF(5, 5), QString::fromUtf8(c.text), 40);
        a.fontFamily = QStringLiteral("DejaVu Sans");
        EXPECT_EQ(TextDecorations::textHasColorGlyphs(a, TextLayout::computeTextMetrics(a)),
                  c.colour)
            << c.text;
    }
    // The grinning face is drawn in colour, not in the font's black outline.
    Annotation a = textAt(QPointF(5, 5), QString::fromUtf8("\xF0\x9F\x98\x80"), 60);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    Surface s(QSize(200, 200));
    TextPainter::drawText(s.p, a, 1, 0, &textDoc(), nullptr);
    s.p.end();
    EXPECT_GT(colouredPixels(s.image), 200);
}

TEST(TextDecorations, RingMaskBands) {
    QPainterPath G;
    G.addRect(20, 20, 20, 20);
    const QRectF B(0, 0, 60, 60);
    struct Case {
        const char *name;
        double outer, inner, underlap;
        double x; // probe on the row y = 30
        bool ring;
    };
    const Case cases[] = {
        {"glyph interior", 4, 0, 0, 30, false},
        {"inside the band", 4, 0, 0, 17, true},
        {"beyond the band", 4, 0, 0, 14, false},
        {"inner cut", 4, 2, 0, 19, false},
        {"outside the cut", 4, 2, 0, 17, true},
        {"a cut of 0.4 is no cut", 4, 0.4, 0, 19.7, true},
        {"underlap band", 4, 0, 1.5, 20.8, true},
        {"below the underlap", 4, 0, 1.5, 23, false},
        {"no underlap with an inner cut", 4, 1, 1.5, 20.8, false},
    };
    for (const Case &c : cases) {
        const TextDecorations::RingMask m =
            TextDecorations::ringMask(G, c.outer, c.inner, c.underlap, B, 4);
        ASSERT_FALSE(m.mask.isNull()) << c.name;
        EXPECT_TRUE(m.fallback.isEmpty()) << c.name << ": a mask needs no fallback clip";
        // The mask's pixels span its own rect, on the glyph field's grid.
        const auto at = [&](double x, double y) {
            return qAlpha(m.mask.pixel(int((x - m.rect.left()) * 4), int((y - m.rect.top()) * 4)));
        };
        EXPECT_TRUE(m.rect.contains(B)) << c.name;
        const int v = at(c.x, 30);
        EXPECT_EQ(v > 128, c.ring) << c.name << " " << v;
    }
    // Too many pixels at the asked density: the mask is cut at a lower one, within the budget
    // (no stroked glyphs needed as the clip).
    const auto huge = TextDecorations::ringMask(G, 4, 0, 0, QRectF(0, 0, 1100, 60), 8);
    ASSERT_FALSE(huge.mask.isNull());
    EXPECT_TRUE(huge.fallback.isEmpty());
    EXPECT_LE(huge.mask.width(), 8192);
}

// The ring cut from the glyphs' distance field against the glyphs stroked at the same widths
// (the path stroker, worked out here). The field's edge is the glyphs' pixels at least half
// covered, so antialiased edge pixels move by up to a pixel's worth of coverage: the bands
// hold the same ink, and differ per ring pixel on average by a few levels where the ring is
// many pixels wide, more where it is a pixel or two.
TEST(TextDecorations, RingMaskFromTheFieldMatchesTheStrokedGlyphs) {
    Annotation a = textAt(QPointF(10, 10), QStringLiteral("Ring gap 8"), 40);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QPainterPath G = TextGlyphOutlines::textGlyphPath(a, a.start, m);
    ASSERT_FALSE(G.isEmpty());
    struct Case {
        double outer, inner, underlap, scale;
        double meanLimit; // mean level difference per ring pixel
    };
    const Case cases[] = {{3, 0, 0, 2, 16},
                          {7.5, 0, 1.5, 2, 16},
                          {9, 4, 0, 3, 16},
                          {2, 0, 0, 8, 16},
                          {1, 0, 1, 1, 50}};
    for (const Case &c : cases) {
        const QRectF B = G.boundingRect().adjusted(-(c.outer + 2), -(c.outer + 2), c.outer + 2,
                                                   c.outer + 2);
        const TextDecorations::RingMask ring =
            TextDecorations::ringMask(G, c.outer, c.inner, c.underlap, B, c.scale);
        ASSERT_FALSE(ring.mask.isNull());
        // The same band by stroking, on the mask's own pixel grid.
        QImage ref(ring.mask.size(), QImage::Format_Grayscale8);
        ref.fill(0);
        {
            QPainter p(&ref);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(c.scale, c.scale);
            p.translate(-ring.rect.topLeft());
            QPainterPath g = G;
            g.setFillRule(Qt::WindingFill);
            QPainterPathStroker stroker;
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            const auto stroked = [&](double w) {
                stroker.setWidth(2 * w);
                return stroker.createStroke(g);
            };
            p.fillPath(g, Qt::white);
            p.fillPath(stroked(c.outer), Qt::white);
            p.fillPath(g, Qt::black);
            if (c.inner > 0.5)
                p.fillPath(stroked(c.inner), Qt::black);
            if (c.underlap > 0.5 && c.inner <= 0.5) {
                p.setClipPath(g);
                p.fillPath(stroked(c.underlap), Qt::white);
            }
        }
        long long difference = 0, ringPixels = 0, wanted = 0, got = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const int want = qGray(ref.pixel(x, y)), have = qAlpha(ring.mask.pixel(x, y));
                difference += std::abs(want - have);
                ringPixels += want > 0 || have > 0;
                wanted += want;
                got += have;
            }
        ASSERT_GT(ringPixels, 100) << c.outer;
        EXPECT_LT(double(difference) / double(ringPixels), c.meanLimit) << c.outer;
        EXPECT_NEAR(double(got) / double(wanted), 1.0, 0.06) << c.outer << ": the same ink";
    }
}

// A slider moving a text's outline draws rings at many widths from one field of its glyphs,
// and other glyphs, a wider ring than the field was padded for or another density get their
// own.
TEST(TextDecorations, OutlineWidthChangesReuseTheGlyphField) {
    Annotation a = textAt(QPointF(10, 10), QStringLiteral("Outlined"), 30);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.outlineColor = Color::rgba(1, 1, 1, 1);
    const auto draw = [&](const Annotation &x, double scale = 2) {
        Surface s(QSize(500, 200), QTransform::fromScale(scale, scale));
        TextPainter::drawText(s.p, x, 1, 0, &textDoc(), nullptr);
        s.p.end();
        return s.image;
    };
    const std::int64_t before = GlyphRingField::fieldsComputed();
    int lastInk = 0;
    for (double w : {1.0, 2.5, 4.0, 6.0, 9.0, 12.0}) {
        a.outlineWidth = w;
        // A layer's rounding may wobble the painter's scale by a hair between draws.
        const int ink = inkPixels(draw(a, w == 6.0 ? 2.0004 : 2));
        EXPECT_GT(ink, lastInk) << w << ": a wider ring covers more";
        lastInk = ink;
    }
    EXPECT_EQ(GlyphRingField::fieldsComputed() - before, 1);
    a.text = QStringLiteral("Other");
    draw(a);
    EXPECT_EQ(GlyphRingField::fieldsComputed() - before, 2);
    a.outlineWidth = 40; // past the 26-point pad the first fields were made for
    draw(a);
    EXPECT_EQ(GlyphRingField::fieldsComputed() - before, 3);
    draw(a, 3);
    EXPECT_EQ(GlyphRingField::fieldsComputed() - before, 4);
}

// An outlined text drawn through a clip (a band or a repaint area meeting part of it) puts
// into the clip, byte for byte, what it puts there drawn whole: the ring mask is then cut for
// the clipped part alone, its other pixels left clear, at two densities and off the pixel
// grid by a fraction.
TEST(TextDecorations, ClippedRingsDrawTheWholeRingsPixels) {
    Annotation a = textAt(QPointF(10, 10), QStringLiteral("Clipped ring"), 30);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.outlineColor = Color::rgba(0.1, 0.8, 0.3, 1);
    a.outlineWidth = 5;
    a.outline2Color = Color::rgba(0.9, 0.1, 0.5, 1);
    a.outline2Width = 3;
    const auto draw = [&](double scale, const QRegion &clip) {
        Surface s(QSize(520, 160));
        if (!clip.isEmpty()) {
            s.p.resetTransform();
            s.p.setClipRegion(clip); // in device pixels
        }
        s.p.setTransform(QTransform::fromTranslate(0.37, 0.21).scale(scale, scale));
        TextPainter::drawText(s.p, a, 1, 0, &textDoc(), nullptr);
        s.p.end();
        return s.image;
    };
    struct Case {
        const char *name;
        QRegion clip; // device pixels
    };
    const Case cases[] = {
        {"rows through the glyphs", QRegion(0, 45, 520, 17)},
        {"a corner of the first letter", QRegion(11, 9, 41, 33)},
        {"two areas apart", QRegion(61, 21, 29, 61) | QRegion(241, 57, 139, 39)},
        {"an area off the text", QRegion(0, 141, 80, 15)},
    };
    for (double scale : {2.0, 2.5}) {
        const QImage whole = draw(scale, {});
        ASSERT_GT(inkPixels(whole), 500) << scale;
        for (const Case &c : cases) {
            const QImage clipped = draw(scale, c.clip);
            int differing = 0, outside = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    const bool in = c.clip.contains(QPoint(x, y));
                    if (in && clipped.pixel(x, y) != whole.pixel(x, y))
                        ++differing;
                    if (!in && qAlpha(clipped.pixel(x, y)) != 0)
                        ++outside;
                }
            EXPECT_EQ(differing, 0) << c.name << " at " << scale;
            EXPECT_EQ(outside, 0) << c.name << " at " << scale;
        }
    }
}

TEST(TextDecorations, UnderlineGeometry) {
    using TextDecorations::underlineDecorationGeometry;
    EXPECT_FALSE(underlineDecorationGeometry(1, 10, 10.5, 0, 20));
    EXPECT_TRUE(underlineDecorationGeometry(1, 10, 10.6, 0, 20));

    // Wave of 100 points at size 40: e = 2.4, wavelength 20, step 1.667, amplitude 3.6.
    const auto wave = underlineDecorationGeometry(2, 0, 100, 50, 40);
    ASSERT_TRUE(wave);
    EXPECT_FALSE(wave->filled);
    EXPECT_DOUBLE_EQ(wave->lineWidth, 2.4);
    EXPECT_EQ(wave->path.elementCount(), 61); // the move and 60 steps
    double top = 1e9, bottom = -1e9;
    for (int i = 0; i < wave->path.elementCount(); ++i) {
        top = std::min(top, wave->path.elementAt(i).y);
        bottom = std::max(bottom, wave->path.elementAt(i).y);
    }
    EXPECT_NEAR(bottom - 50, 3.6, 0.05);
    EXPECT_NEAR(50 - top, 3.6, 0.05);
    EXPECT_NEAR(wave->path.elementAt(1).x, 20.0 / 12, 1e-9);
    EXPECT_LE(wave->path.elementAt(60).x, 100);

    // Brush: one closed filled shape of 54 points, thickest in the middle.
    const auto brush = underlineDecorationGeometry(4, 0, 100, 50, 40);
    ASSERT_TRUE(brush);
    EXPECT_TRUE(brush->filled);
    EXPECT_EQ(brush->path.elementCount(), 55); // 54 points and the close back to the first
    const double e = 2.4;
    EXPECT_NEAR(brush->path.elementAt(0).y, 50 - std::max(2.2 * e * 0.3, 0.5 * e) / 2, 1e-9);
    EXPECT_NEAR(brush->path.elementAt(13).y, 50 - 2.2 * e / 2, 1e-9);

    // Double: two lines 1.9e apart at 0.7e.
    const auto twin = underlineDecorationGeometry(3, 0, 100, 50, 40);
    ASSERT_TRUE(twin);
    EXPECT_DOUBLE_EQ(twin->lineWidth, 0.7 * e);
    ASSERT_EQ(twin->path.elementCount(), 4);
    EXPECT_DOUBLE_EQ(twin->path.elementAt(2).y, 50 + 1.9 * e);
    // Small sizes keep e at 1.5; style 9 draws as a straight line.
    const auto plain = underlineDecorationGeometry(9, 0, 100, 50, 10);
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->lineWidth, 1.5);
    EXPECT_EQ(plain->path.elementCount(), 2);
}

TEST(DeviceTextOutline, RefusesThinRingsAndTooManyPixels) {
    Annotation a = textAt(QPointF(10, 10), QStringLiteral("Ab"), 40);
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QPainterPath G = TextGlyphOutlines::textGlyphPath(a, a.start, m);
    struct Case {
        double w1, scale;
        bool painted;
    };
    const Case cases[] = {{0.5, 2, false}, {0.6, 2, true}, {2, 60, false}};
    for (const Case &c : cases) {
        a.outlineWidth = c.w1;
        Surface s(QSize(300, 200), QTransform::fromScale(c.scale, c.scale));
        EXPECT_EQ(
            DeviceTextOutline::drawTextStackDeviceExact(s.p, a, G, G.boundingRect(), c.w1, 0, 1),
            c.painted)
            << c.w1 << " at " << c.scale;
    }
    EXPECT_FALSE(DeviceTextOutline::buildDeviceCoverageAndField(G, QTransform(), 8192, 10));
}

TEST(DeviceTextOutline, HalfCoveredPixelsSplitBetweenFillAndRingWithoutGaps) {
    Annotation a(Tool::text, {}, {}, Color::rgba(1, 0, 0, 1));
    a.outlineColor = Color::rgba(0, 0, 1, 1);
    QPainterPath G;
    G.addRect(10.5, 10, 20, 20); // the left edge halves device pixel column 10 at scale 1
    Surface s(QSize(60, 60), QTransform());
    ASSERT_TRUE(DeviceTextOutline::drawTextStackDeviceExact(s.p, a, G, G.boundingRect(), 3, 0, 1));
    s.p.end();
    const QColor edge = QColor::fromRgba(s.image.pixel(10, 20));
    EXPECT_EQ(edge.alpha(), 255);
    EXPECT_NEAR(edge.red(), 128, 3);
    EXPECT_NEAR(edge.blue(), 128, 3);
    EXPECT_EQ(QColor::fromRgba(s.image.pixel(8, 20)), QColor(0, 0, 255));
    EXPECT_EQ(QColor::fromRgba(s.image.pixel(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(s.image.pixel(4, 20)), 0);
    // Without the fill the glyph interior stays clear while the ring remains.
    a.strokeEnabled = false;
    Surface t(QSize(60, 60), QTransform());
    ASSERT_TRUE(DeviceTextOutline::drawTextStackDeviceExact(t.p, a, G, G.boundingRect(), 3, 0, 1));
    t.p.end();
    EXPECT_EQ(qAlpha(t.image.pixel(20, 20)), 0);
    EXPECT_EQ(QColor::fromRgba(t.image.pixel(8, 20)), QColor(0, 0, 255));
}

} // namespace
} // namespace pictavo
