#include "canvas/painters/TextLineRasters.h"
#include "CanvasTestSupport.h"
#include "canvas/painters/TextPainter.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Twelve short paragraphs in a box 420 points wide: each one line, so that a key changes one
// line and its neighbours keep their text and place.
Annotation lines(std::int64_t align) {
    Annotation a(Tool::text, {30.25, 20.5}, {30.25, 20.5}, Color::rgba(0.1, 0.2, 0.5));
    QStringList rows;
    for (int i = 0; i < 12; ++i)
        rows << QStringLiteral("Line %1 of the typed text, quick brown fox %2").arg(i).arg(i * 7);
    a.text = rows.join('\n');
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.fontWeight = 0;
    a.fontSize = 18;
    a.textWrapWidth = 420;
    a.textAlign = align;
    return a;
}

// A backdrop of every grey and hue, so that any difference in blending shows.
QImage backdrop() {
    QImage img(1100, 700, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba((x * 7) % 256, (y * 3) % 256, (x + y) % 256, 255));
    return img;
}

struct Draw {
    QTransform transform;
    std::optional<QRegion> clip;
};

QImage drawn(const Annotation &a, double alpha, const Draw &d, TextLineRasters *rasters,
             bool *served = nullptr) {
    QImage img = backdrop();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (d.clip)
        p.setClipRegion(*d.clip);
    p.setTransform(d.transform);
    if (rasters) {
        const bool ok = rasters->draw(p, a, alpha);
        if (served)
            *served = ok;
    } else {
        TextPainter::drawText(p, a, alpha, std::nullopt, nullptr, nullptr);
    }
    return img;
}

// The bands lay down exactly the pixels the text painter's own fill does, at any scale and
// sub-pixel place, alignment, colour and opacity, clipped or not; a key typed into one line
// fills the bands that line reaches, not the others, and still shows what a direct draw shows.
TEST(TextLineRasters, BandsLayDownThePixelsOfADirectDraw) {
    struct Case {
        const char *name;
        std::int64_t align;
        double scale, dx, dy;
        double alpha;
        double letterSpacing;
        double colourAlpha;
        bool clipped;
    };
    const Case cases[] = {
        {"left at 2x, half pixels", 0, 2, 13.5, 7.25, 1, 0, 1, false},
        {"centred at 1.5x", 1, 1.5, 0.3, 0.7, 1, 0, 1, false},
        {"right, spaced, translucent", 2, 2, 4, 9.125, 0.6, 0.05, 1, false},
        {"translucent colour at 1x", 0, 1, 0, 0, 1, 0, 0.45, false},
        {"clipped to a few lines", 1, 2, 1.75, 3.5, 1, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a = lines(c.align);
        a.letterSpacing = c.letterSpacing;
        a.color.alpha = c.colourAlpha;
        Draw d;
        d.transform = QTransform(c.scale, 0, 0, c.scale, c.dx, c.dy);
        if (c.clipped)
            d.clip = QRegion(QRect(40, 150, 700, 90)) + QRegion(QRect(100, 400, 60, 40));
        TextLineRasters rasters;
        bool served = false;
        const QImage banded = drawn(a, c.alpha, d, &rasters, &served);
        ASSERT_TRUE(served);
        EXPECT_EQ(test::largestChannelGap(banded, drawn(a, c.alpha, d, nullptr)), 0);
        const std::uint64_t first = rasters.bandsFilled();
        EXPECT_GT(first, 0u);
        // The same draw again copies every band.
        drawn(a, c.alpha, d, &rasters);
        EXPECT_EQ(rasters.bandsFilled(), first);
        // A key in the seventh line.
        Annotation typed = a;
        typed.text.insert(int(a.text.indexOf(QStringLiteral("Line 6")) + 9), QChar(u'W'));
        const QImage again = drawn(typed, c.alpha, d, &rasters, &served);
        ASSERT_TRUE(served);
        EXPECT_EQ(test::largestChannelGap(again, drawn(typed, c.alpha, d, nullptr)), 0);
        EXPECT_GE(rasters.bandsFilled() - first, c.clipped ? 0u : 1u);
        EXPECT_LE(rasters.bandsFilled() - first, 3u);
    }
}

// A key fills again only the columns of the glyphs it added, took away or moved: one typed at a
// line's end fills a sliver of what one typed at its start fills. Through a run of edits on the
// same bands (a letter for another of the same box, a line growing past the others and
// shrinking back, lines out of the clip changed and drawn later) every draw still lays down the
// pixels of a direct draw.
TEST(TextLineRasters, KeysFillOnlyTheColumnsTheyChanged) {
    Draw d;
    d.transform = QTransform(2, 0, 0, 2, 13.5, 7.25);
    TextLineRasters rasters;
    Annotation a = lines(0);
    ASSERT_EQ(test::largestChannelGap(drawn(a, 1, d, &rasters), drawn(a, 1, d, nullptr)), 0);
    const auto lineStart = [&](int line) {
        return int(a.text.indexOf(QStringLiteral("Line %1 ").arg(line)));
    };
    const auto lineEnd = [&](int line) {
        const int next = int(a.text.indexOf(QLatin1Char('\n'), lineStart(line)));
        return next < 0 ? int(a.text.size()) : next;
    };
    struct Edit {
        const char *name;
        std::function<void(QString &)> apply;
        std::optional<QRegion> clip = std::nullopt;
    };
    const Edit edits[] = {
        {"a key at the end of a line", [&](QString &t) { t.insert(lineEnd(6), QChar(u'W')); }},
        {"a key at the start of a line", [&](QString &t) { t.insert(lineStart(6), QChar(u'W')); }},
        {"a word typed", [&](QString &t) { t.insert(lineEnd(4), QStringLiteral(" gig")); }},
        // In DejaVu Sans "q" has the outline box and advance of "g": only its outline differs.
        {"a letter for one of the same box",
         [&](QString &t) { t.replace(lineEnd(4) - 1, 1, QStringLiteral("q")); }},
        {"a letter taken out", [&](QString &t) { t.remove(lineStart(2) + 2, 1); }},
        {"a line grown past the others",
         [&](QString &t) { t.insert(lineEnd(3), QStringLiteral(" jumps")); }},
        {"and shrunk back", [&](QString &t) { t.remove(lineEnd(3) - 6, 6); }},
        {"lines out of the clip changed",
         [&](QString &t) {
             t.insert(lineEnd(0), QStringLiteral("xy"));
             t.insert(lineStart(9) + 3, QStringLiteral("q"));
         },
         QRegion(QRect(0, 300, 1100, 60))},
        {"then drawn whole", [](QString &) {}},
    };
    std::vector<std::uint64_t> pixels;
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        e.apply(a.text);
        Draw at = d;
        at.clip = e.clip;
        const std::uint64_t before = rasters.pixelsFilled();
        bool served = false;
        const QImage banded = drawn(a, 1, at, &rasters, &served);
        ASSERT_TRUE(served);
        EXPECT_EQ(test::largestChannelGap(banded, drawn(a, 1, at, nullptr)), 0);
        pixels.push_back(rasters.pixelsFilled() - before);
    }
    EXPECT_GT(pixels[0], 0u);
    EXPECT_LT(pixels[0] * 4, pixels[1]) << "a key at a line's end filled most of its band";
    EXPECT_GT(pixels[3], 0u) << "a letter for one of the same box was not filled";
}

// What the bands cannot copy is left to the text painter: nothing is drawn and false comes back.
TEST(TextLineRasters, LeavesToThePainterWhatItCannotCopy) {
    struct Case {
        const char *name;
        void (*change)(Annotation &);
        QTransform transform;
        double painterOpacity;
    };
    const QTransform scale2 = QTransform::fromScale(2, 2);
    const Case cases[] = {
        {"underline", [](Annotation &a) { a.textUnderline = 1; }, scale2, 1},
        {"box", [](Annotation &a) { a.filled = true; }, scale2, 1},
        {"outline", [](Annotation &a) { a.outlineWidth = 2; }, scale2, 1},
        {"legacy shadow", [](Annotation &a) { a.hasTextShadow = true; }, scale2, 1},
        {"gradient glyphs", [](Annotation &a) { a.strokeKind = 1; }, scale2, 1},
        {"style runs",
         [](Annotation &a) {
             a.textRuns = {TextStyleRun{}};
             a.textRuns[0].length = 3;
             a.textRuns[0].weight = 0.8;
             a.textWrapWidth = 0; // wrapped text sets no runs
         },
         scale2, 1},
        {"colour emoji", [](Annotation &a) { a.text += QString::fromUtf8(" \xF0\x9F\x98\x80"); },
         scale2, 1},
        {"rotated painter", [](Annotation &) {}, QTransform().rotate(10), 1},
        {"painter opacity", [](Annotation &) {}, scale2, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a = lines(0);
        c.change(a);
        QImage img = backdrop();
        {
            QPainter p(&img);
            p.setTransform(c.transform);
            p.setOpacity(c.painterOpacity);
            TextLineRasters rasters;
            EXPECT_FALSE(rasters.draw(p, a, 1));
            EXPECT_EQ(rasters.bandsFilled(), 0u);
        }
        EXPECT_TRUE(img == backdrop());
    }
}

} // namespace
} // namespace pictavo
