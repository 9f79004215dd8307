#include "canvas/painters/ClipMaskChain.h"
#include "canvas/painters/OffscreenImage.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "platform/DebugLog.h"

#include "CanvasTestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;

namespace {

constexpr QRgb kCard = 0xff2040c0;  // the capture's colour
constexpr QRgb kShape = 0xffff0000; // what the test shape painter fills

CapturedImage capture(int w, int h, int pixelW = 0) {
    QImage image(pixelW ? pixelW : w, pixelW ? pixelW * h / w : h,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(kCard);
    return {image, QSizeF(w, h), false};
}

// A stand-in shape painter: fills the annotation's box, so probes see where it was drawn.
PainterSet testPainters() {
    PainterSet set;
    set.bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        QColor col = QColor::fromRgb(kShape);
        col.setAlphaF(float(c.alpha));
        c.painter.fillRect(QRectF(c.annotation.start, c.annotation.end).normalized(), col);
    };
    set.spotlightVeil = [](QPainter &p, const QRectF &rect, const CanvasDocument &,
                           const SpotlightVeil::Scope &) {
        p.fillRect(rect, QColor(0, 0, 0, 128));
    };
    return set;
}

Annotation box(Tool tool, double x, double y, double w, double h) {
    return Annotation(tool, {x, y}, {x + w, y + h}, Color::rgba(1, 0, 0));
}

QImage render(CanvasDocument &doc, const PainterSet &painters = testPainters()) {
    CanvasViewState view;
    auto image = FlattenedRender::renderFlattenedImage(doc, view, painters, 1);
    EXPECT_TRUE(image);
    return image ? *image : QImage();
}

} // namespace

TEST(CanvasExport, PixelSizesFollowTheCaptureDensity) {
    struct Case {
        int pointW, pointH, pixelW;
        int expectW, expectH;
        int density;
    } cases[] = {
        {800, 600, 800, 800, 600, 1},
        {800, 600, 1600, 1600, 1200, 2},
        {100, 50, 140, 100, 50, 1},  // 1.4 pixels per point
        {100, 50, 150, 200, 100, 2}, // 1.5 rounds away from zero
    };
    for (const Case &c : cases) {
        CanvasDocument doc(capture(c.pointW, c.pointH, c.pixelW));
        doc.framing = test::bareFraming();
        CanvasViewState view;
        const auto rep = FlattenedRender::exportRep(doc, view, PainterSet::builtIn());
        ASSERT_TRUE(rep);
        EXPECT_EQ(rep->width(), c.expectW) << c.pixelW;
        EXPECT_EQ(rep->height(), c.expectH) << c.pixelW;
        EXPECT_EQ(rep->devicePixelRatio(), c.density);
    }
    CanvasDocument small(capture(40, 30));
    CanvasViewState view;
    const auto tiny =
        FlattenedRender::renderFlattenedImage(small, view, PainterSet::builtIn(), 0.001);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size(), QSize(2, 2));
}

// A canvas too large for the offscreen budget at its own density is exported at the largest
// size of its shape within the budget, never not at all; one within it is exported whole.
TEST(CanvasExport, CanvasesBeyondThePixelBudgetExportSmallerNotMissing) {
    struct Case {
        int pointW, pointH, pixelW;
        bool reduced;
    } cases[] = {
        {14000, 14000, 140, true}, // 196,000,000 pixels at 1 pixel per point
        {20000, 5000, 200, true},  {8000, 10000, 80, false}, // exactly the budget
        {9000, 9000, 90, true},                              // 81,000,000: one million over
        {800, 600, 1600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pointW) + "x" + std::to_string(c.pointH));
        CanvasDocument doc(capture(c.pointW, c.pointH, c.pixelW));
        doc.framing = test::bareFraming();
        const int d = doc.image().pixelDensity();
        const FlattenedRender::ExportSize size = FlattenedRender::exportSize(doc);
        EXPECT_EQ(size.full, QSize(c.pointW * d, c.pointH * d));
        EXPECT_EQ(size.reduced(), c.reduced);
        EXPECT_LE(std::int64_t(size.written.width()) * size.written.height(),
                  OffscreenImage::maxPixels);
        if (c.reduced) {
            // The same shape, and within a pixel of the budget's side.
            EXPECT_NEAR(double(size.written.width()) / size.written.height(),
                        double(c.pointW) / c.pointH, 0.001);
            EXPECT_GT(std::int64_t(size.written.width() + 2) * (size.written.height() + 2),
                      OffscreenImage::maxPixels);
        }
    }
    // The export itself: 14000 x 14000 points become an image of the written size whose
    // density makes it the canvas's size in points.
    CanvasDocument huge(capture(14000, 14000, 140));
    huge.framing = test::bareFraming();
    CanvasViewState view;
    const auto rep = FlattenedRender::exportRep(huge, view, PainterSet::builtIn());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->size(), FlattenedRender::exportSize(huge).written);
    EXPECT_NEAR(rep->deviceIndependentSize().width(), 14000, 1);
    EXPECT_EQ(rep->pixel(rep->width() / 2, rep->height() / 2), kCard);
}

TEST(CanvasExport, ExportingLeavesUnsavedEditsDirtyAndCommitsTypedText) {
    CanvasDocument doc(capture(100, 80));
    doc.setAnnotations({box(Tool::rect, 10, 10, 20, 20)});
    bool committed = false;
    doc.commitTextField = [&] { return committed = true; };
    CanvasViewState view;
    ASSERT_TRUE(FlattenedRender::exportRep(doc, view, PainterSet::builtIn()));
    EXPECT_TRUE(committed);
    EXPECT_TRUE(doc.isDirty()); // a copy or export is no save
}

TEST(CanvasExport, OffscreenLimitsAndTheLinearTable) {
    EXPECT_FALSE(OffscreenImage::render({10000, 9000}, {}, 1, [](QPainter &) {}));
    EXPECT_FALSE(OffscreenImage::render({0, 10}, {}, 1, [](QPainter &) {}));
    const auto img = OffscreenImage::render({10, 10}, {100, 100}, 2, [](QPainter &p) {
        p.fillRect(QRectF(100, 100, 5, 10), Qt::green); // the left half of the region
    });
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(20, 20));
    EXPECT_EQ(img->pixel(4, 10), QColor(Qt::green).rgb());
    EXPECT_EQ(qAlpha(img->pixel(15, 10)), 0);

    const auto &lut = PaintHelpers::srgbToLinearLUT();
    EXPECT_EQ(lut[0], 0.f);
    EXPECT_FLOAT_EQ(lut[255], 1.f);
    EXPECT_FLOAT_EQ(lut[10], float(10 / 255.0 / 12.92));
}

TEST(CanvasComposite, CardLayerIndexDecidesWhatTheCardCovers) {
    struct Case {
        std::int64_t cardLayerIndex;
        QRgb expected;
    } cases[] = {{0, kShape}, {1, kCard}, {99, kCard}, {-3, kShape}};
    for (const Case &c : cases) {
        CanvasDocument doc(capture(100, 80));
        doc.framing = test::bareFraming();
        doc.framing.cardLayerIndex = c.cardLayerIndex;
        doc.setAnnotations({box(Tool::rect, 10, 10, 30, 30)});
        EXPECT_EQ(render(doc).pixel(20, 20), c.expected) << c.cardLayerIndex;
    }
}

TEST(CanvasComposite, TheLastVisibleSpotlightSplitsTheFrontPass) {
    struct Case {
        const char *name;
        double firstSpotOpacity, lastSpotOpacity;
        bool underVeil[3]; // rects at x = 0, 30, 60
    } cases[] = {
        {"two spotlights: everything below the last one lies under the veil",
         1,
         1,
         {true, true, false}},
        {"a faint last spotlight does not split: the earlier one does",
         1,
         0.001,
         {true, false, false}},
        {"no visible spotlight: no veil", 0.001, 0.001, {false, false, false}},
    };
    for (const Case &c : cases) {
        CanvasDocument doc(capture(100, 80));
        doc.framing = test::bareFraming();
        Annotation s1 = box(Tool::spotlight, 0, 60, 5, 5), s2 = s1;
        s1.opacity = c.firstSpotOpacity;
        s2.opacity = c.lastSpotOpacity;
        doc.setAnnotations({box(Tool::rect, 0, 0, 20, 20), s1, box(Tool::rect, 30, 0, 20, 20), s2,
                            box(Tool::rect, 60, 0, 20, 20)});
        const QImage image = render(doc);
        for (int k = 0; k < 3; ++k) {
            const QRgb px = image.pixel(10 + 30 * k, 10);
            EXPECT_EQ(px != kShape, c.underVeil[k]) << c.name << " rect " << k;
        }
    }
}

TEST(CanvasComposite, KnockoutAnnotationsEraseTheirBaseButNotASpotlight) {
    CanvasDocument doc(capture(100, 80));
    doc.framing = test::bareFraming();
    Annotation hole = box(Tool::rect, 20, 20, 10, 10);
    hole.knockout = true;
    doc.setAnnotations({box(Tool::rect, 0, 0, 60, 60), hole});
    QImage image = render(doc);
    EXPECT_EQ(image.pixel(25, 25), kCard); // erased: the card shows through
    EXPECT_EQ(image.pixel(5, 5), kShape);  // the base elsewhere
    EXPECT_EQ(image.pixel(45, 45), kShape);

    // Above a spotlight the knockout is no group member: it starts a group of its own with the
    // next knockout, which erases it.
    Annotation base = box(Tool::rect, 0, 0, 60, 60);
    base.knockout = true;
    Annotation hole2 = box(Tool::rect, 40, 40, 10, 10);
    hole2.knockout = true;
    Annotation spot = box(Tool::spotlight, 90, 70, 5, 5);
    spot.opacity = 0.001; // keep the veil out of the probe
    doc.setAnnotations({spot, base, hole2});
    image = render(doc);
    EXPECT_EQ(image.pixel(5, 5), kShape);
    EXPECT_EQ(image.pixel(45, 45), kCard);
}

TEST(CanvasDispatch, VisibilityWindowsAtTheirEdges) {
    Annotation a = box(Tool::rect, 0, 0, 1, 1);
    a.animTIn = 2.0;
    struct Case {
        double tOut;
        bool hidden;
        std::optional<double> t;
        bool visible;
    } cases[] = {
        {-1, false, 1.9999995, true},   {-1, false, 1.999998, false},   {-1, false, 1e9, true},
        {5, false, 5.0000005, true},    {5, false, 5.000002, false},    {-1, true, 3, false},
        {-1, true, std::nullopt, true}, {5, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        a.animTOut = c.tOut;
        a.timelineHidden = c.hidden;
        EXPECT_EQ(CanvasRenderer::visibleAt(a, c.t), c.visible)
            << (c.t ? *c.t : -1) << " out " << c.tOut << " hidden " << c.hidden;
    }
}

TEST(CanvasDispatch, SkipsAnnotationsItMustNotDrawAndLogsMissingFamiliesOnce) {
    CanvasDocument doc(capture(100, 80));
    doc.framing = test::bareFraming();
    Annotation mask = box(Tool::rect, 0, 0, 20, 20);
    mask.maskUID = 7;
    Annotation user = box(Tool::rect, 15, 50, 10, 5);
    user.clipMaskUID = 7;
    user.start.setY(15);
    doc.setAnnotations({mask, box(Tool::rect, 30, 0, 20, 20), box(Tool::counter, 70, 10, 0, 0),
                        box(Tool::counter, 80, 10, 0, 0), user});
    CanvasViewState view;
    view.editingSuppressedIndex = 1;
    const auto image = FlattenedRender::renderFlattenedImage(doc, view, testPainters(), 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(10, 10), kCard);  // a mask shape is not drawn by itself
    EXPECT_EQ(image->pixel(40, 10), kCard);  // edited in place
    EXPECT_EQ(image->pixel(17, 17), kShape); // inside its mask
    EXPECT_EQ(image->pixel(22, 17), kCard);  // clipped away outside it
    EXPECT_EQ(image->pixel(17, 40), kCard);
    const std::string log = DebugLog::tail();
    const std::string line = "no painter for counters yet; skipped";
    const auto first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

TEST(CanvasDispatch, ImageObjectsAndTheCropVeilPaintThemselves) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    Annotation object = box(Tool::object, 10, 10, 40, 20);
    object.imagePNG = png;
    CanvasDocument doc(capture(100, 80));
    doc.framing = test::bareFraming();
    doc.setAnnotations({box(Tool::crop, 60, 40, 20, 20), object});
    const QImage image = render(doc);
    EXPECT_EQ(image.pixel(30, 20), QColor(Qt::green).rgb());
    // Outside the crop box the veil darkens the card; inside it the card is untouched.
    EXPECT_NE(image.pixel(5, 70), kCard);
    EXPECT_EQ(image.pixel(70, 50), kCard);
}

// A crop's veil drawn through a clip puts into it, byte for byte, what the whole veil puts
// there: a clip inside the crop box, clear of its frame line, leaves the veil out; one that
// reaches the frame line or the veil does not.
TEST(CanvasRenderer, CropVeilThroughAClipMatchesTheWholeVeil) {
    CanvasDocument doc(capture(100, 80));
    doc.framing = test::bareFraming();
    doc.setAnnotations({box(Tool::crop, 20, 15, 60, 50)});
    const PainterSet painters = testPainters();
    // At 2 pixels per point: the box spans pixels 40 … 160 across, 30 … 130 down.
    const auto draw = [&](const QRegion &clip) {
        QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (!clip.isEmpty())
            p.setClipRegion(clip); // in pixels
        p.scale(2, 2);
        CanvasViewState view;
        RenderCaches caches;
        CanvasRenderer renderer(doc, view, caches, painters);
        CanvasRenderer::Options options;
        options.isExporting = true;
        renderer.draw(p, options);
        return image;
    };
    const QImage whole = draw({});
    ASSERT_NE(whole.pixel(4, 4), whole.pixel(80, 80)) << "the veil darkens outside the box";
    ASSERT_NE(whole.pixel(40, 80), whole.pixel(80, 80)) << "the frame line on the box's edge";
    struct Case {
        const char *name;
        QRect clip;
    };
    const Case cases[] = {
        {"well inside the box", QRect(60, 50, 60, 40)},
        {"inside, just clear of the frame line", QRect(45, 35, 30, 30)},
        {"reaching the frame line from inside", QRect(40, 50, 20, 20)},
        {"across the box's edge", QRect(30, 40, 30, 30)},
        {"on the veil alone", QRect(2, 2, 30, 20)},
    };
    for (const Case &c : cases) {
        const QImage clipped = draw(QRegion(c.clip));
        int differing = 0;
        for (int y = c.clip.top(); y <= c.clip.bottom(); ++y)
            for (int x = c.clip.left(); x <= c.clip.right(); ++x)
                differing += clipped.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST(AnnoImageCache, CostIsPixelBytes) {
    const auto encode = [](int side, QRgb colour) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    };
    // Three 1000 x 1000 pictures take 4,000,000 bytes each: a 10,000,000-byte cache keeps two.
    AnnoImageCache cache(10'000'000);
    const QByteArray a = encode(1000, 0xff0000ff), b = encode(1000, 0xff00ff00),
                     c = encode(1000, 0xffff0000);
    EXPECT_FALSE(cache.image(a).isNull());
    EXPECT_FALSE(cache.image(b).isNull());
    EXPECT_FALSE(cache.image(c).isNull());
    EXPECT_EQ(cache.totalCost(), 8'000'000);
    EXPECT_FALSE(cache.contains(a));
    EXPECT_TRUE(cache.contains(b) && cache.contains(c));
    EXPECT_TRUE(cache.image(QByteArray("not an image")).isNull());
}

// A picture whose bytes were just made from it is kept as it is: the next drawing decodes
// nothing, and a picture kept already for those bytes stays.
TEST(AnnoImageCache, AnAdoptedPictureIsFoundWithoutADecode) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(0xff2080c0);
    picture.setPixel(3, 4, 0xffff0000);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    picture.save(&b, "PNG");
    AnnoImageCache cache;
    cache.adopt(bytes, picture);
    const QImage got = cache.image(bytes);
    EXPECT_EQ(cache.decodes(), 0u);
    ASSERT_EQ(got.size(), picture.size());
    EXPECT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied) << "as a decode gives it";
    EXPECT_EQ(got.pixel(3, 4), 0xffff0000);
    EXPECT_EQ(got.pixel(10, 10), 0xff2080c0);
    EXPECT_EQ(cache.totalCost(), got.sizeInBytes());

    QImage other(64, 48, QImage::Format_RGB32);
    other.fill(Qt::black);
    cache.adopt(bytes, other);
    EXPECT_EQ(cache.image(bytes).pixel(10, 10), 0xff2080c0) << "the kept picture stays";
    cache.adopt(QByteArray("other bytes"), QImage());
    EXPECT_EQ(cache.count(), 1u) << "a null picture is not kept";
}

// The bands of one repaint ask for a new picture at the same moment: it is decoded once, and
// every band gets that picture.
TEST(AnnoImageCache, BandsAskingAtOnceShareOneDecode) {
    QImage image(2400, 1600, QImage::Format_ARGB32);
    image.fill(0xff3060c0);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    AnnoImageCache cache;
    constexpr int bands = 8;
    std::vector<QImage> got(bands);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < bands; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < bands)
                std::this_thread::yield();
            got[i] = cache.image(bytes);
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(cache.decodes(), 1u);
    for (const QImage &g : got) {
        ASSERT_FALSE(g.isNull());
        EXPECT_EQ(g.cacheKey(), got[0].cacheKey());
    }
    // Bytes that do not decode are tried again on the next ask, and give nothing either time.
    EXPECT_TRUE(cache.image(QByteArray("not an image")).isNull());
    EXPECT_TRUE(cache.image(QByteArray("not an image")).isNull());
    EXPECT_EQ(cache.decodes(), 3u);
}

// On screen the view's colour is left out under an opaque solid background: at zooms and offsets
// that put the canvas's edges between pixels the picture stays the one made by filling the view's
// colour everywhere first, then the composite and the canvas's hairline frame.
TEST(CanvasScreenDraw, AnOpaqueBackgroundGivesThePictureOfAFullViewFill) {
    const struct {
        double scale, dx, dy;
    } views[] = {{1, 0, 0}, {2, 0, 0}, {0.73, 10.4, 7.6}, {1.5, -3.25, 12.5}};
    CanvasDocument doc(CapturedImage::solidColor(QColor(40, 160, 90), QSizeF(120, 80)));
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.9, 0.8, 0.2, 1);
    doc.framing.bgPadding = 20;
    const QRectF bounds(-40, -30, 300, 240);
    const QSizeF canvas = doc.layout().canvas;
    for (const auto &v : views) {
        SCOPED_TRACE(v.scale);
        const auto screen = [&](bool reference) {
            QImage out(260, 200, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::red);
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(v.dx, v.dy);
            p.scale(v.scale, v.scale);
            const CanvasViewState view;
            RenderCaches caches;
            CanvasRenderer r(doc, view, caches, PainterSet::builtIn());
            CanvasRenderer::Options o;
            o.viewBounds = bounds;
            if (!reference) {
                r.draw(p, o);
                return out;
            }
            p.fillRect(bounds, QColor::fromRgbF(0.0902f, 0.0902f, 0.098f, 1));
            r.drawComposite(p, QRectF(QPointF(0, 0), canvas), o);
            p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(0, 0), canvas).adjusted(-0.5, -0.5, 0.5, 0.5));
            return out;
        };
        const QImage drawn = screen(false);
        EXPECT_EQ(drawn, screen(true));
        EXPECT_NE(drawn.pixel(0, 0), QColor(Qt::red).rgb()); // the view's colour covers the rest
    }
}

TEST(CanvasScreenDraw, PassesDrawnAgainShowUnchangedAnnotationsExactlyAsTheFirstPass) {
    // A capture of every colour level, at 2 pixels per point on a view placed at a fraction of
    // a pixel; strokes, fills, lines, pencils, highlights and counters, translucent ones among
    // them, and a rectangle clipped by an ellipse mask (drawn under a clip path).
    QImage pixels(400, 260, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, qRgba(x % 256, (y * 3) % 256, (x + y) % 256, 255));
    CanvasDocument doc(CapturedImage{pixels, QSizeF(200, 130), false});
    doc.framing = test::bareFraming();
    std::vector<Annotation> list;
    const Tool tools[] = {Tool::rect,   Tool::ellipse, Tool::arrow,     Tool::line,
                          Tool::pencil, Tool::counter, Tool::highlight, Tool::rect};
    for (int i = 0; i < 8; ++i) {
        const double x = 8 + i * 22.3, y = 10 + (i % 3) * 31.7;
        Annotation a(tools[i], {x, y}, {x + 47.5, y + 33.25},
                     Color::rgba(0.9, 0.25 + 0.08 * i, 0.2, i % 2 ? 0.6 : 1));
        a.lineWidth = 2.5 + i % 3;
        a.opacity = i == 3 ? 0.7 : 1;
        a.filled = i == 1;
        if (a.tool == Tool::pencil)
            a.points = {{x, y}, {x + 14.3, y + 21.9}, {x + 40.1, y + 4.6}, {x + 47, y + 30}};
        list.push_back(a);
    }
    Annotation mask(Tool::ellipse, {120, 20}, {190, 110}, Color::rgba(0, 0, 0));
    mask.maskUID = 7;
    Annotation masked(Tool::rect, {110, 30}, {180, 120}, Color::rgba(0.1, 0.4, 0.9, 0.8));
    masked.lineWidth = 9;
    masked.filled = true;
    masked.clipMaskUID = 7;
    list.push_back(mask);
    list.push_back(masked);
    doc.setAnnotations(list);
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    const auto screen = [&](RenderCaches &caches, const QRegion &clip) {
        QImage out(420, 280, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        if (!clip.isEmpty())
            p.setClipRegion(clip);
        p.translate(6.5, 4.25);
        p.scale(2, 2);
        CanvasRenderer r(doc, view, caches, painters);
        CanvasRenderer::Options o;
        o.magnification = 2;
        r.draw(p, o);
        return out;
    };
    const QRegion clips[] = {QRegion(), QRegion(0, 90, 420, 61) + QRegion(200, 0, 90, 280)};
    for (const QRegion &clip : clips) {
        RenderCaches first;
        const QImage reference = screen(first, clip);
        RenderCaches kept;
        for (int pass = 0; pass < 3; ++pass) {
            doc.setAnnotations(list); // an edit that leaves every annotation as it was
            EXPECT_EQ(screen(kept, clip), reference) << "pass " << pass;
        }
        EXPECT_GT(kept.fills.hits(), 0u) << "the third pass shows kept pixels";
    }
}

// Clip masks are looked up once per pass, not by scanning the list for every clipped
// annotation: ten thousand clipped shapes, their mask last in the list (the longest scan),
// render well within a second, each shape still clipped to the mask and the mask itself hidden.
TEST(CanvasRenderer, ManyClippedShapesFindTheirMaskWithoutScanningTheList) {
    CanvasDocument doc(capture(200, 200));
    doc.framing = test::bareFraming();
    constexpr int count = 10000;
    std::vector<Annotation> list;
    list.reserve(count + 2);
    for (int i = 0; i < count; ++i) {
        Annotation a = box(Tool::rect, double(i % 100) * 2, double(i / 100) * 2, 2, 2);
        a.clipMaskUID = 7;
        list.push_back(a);
    }
    Annotation inner = box(Tool::rect, 0, 0, 100, 200); // clipped by 8, itself a mask
    inner.maskUID = 7;
    inner.clipMaskUID = 8;
    Annotation outer = box(Tool::rect, 0, 0, 200, 50);
    outer.maskUID = 8;
    list.push_back(inner);
    list.push_back(outer);
    doc.setAnnotations(std::move(list));

    // The list is indexed for its masks a few times a render at most (a pass that found each
    // shape's mask by its own index would walk the list ten thousand times).
    const std::uint64_t indexedBefore = ClipMaskChain::MaskIndex::entriesIndexedOnThisThread();
    const QImage image = render(doc);
    const std::uint64_t indexed =
        ClipMaskChain::MaskIndex::entriesIndexedOnThisThread() - indexedBefore;
    EXPECT_GE(indexed, std::uint64_t(count)) << "the render found the masks without the index";
    EXPECT_LE(indexed, 4u * (count + 2)) << indexed / (count + 2) << " walks of the list";
    EXPECT_EQ(image.pixel(10, 10), kShape);  // inside both masks
    EXPECT_EQ(image.pixel(150, 10), kCard);  // outside the first
    EXPECT_EQ(image.pixel(10, 100), kCard);  // outside the second
    EXPECT_EQ(image.pixel(150, 150), kCard); // the masks are not drawn by themselves
}

// A mask index answers what scanning the list answered: the first annotation with the wanted
// identifier, whether some annotation is clipped by a mask, and each chain step as one look-up.
TEST(ClipMaskChain, MaskIndexFindsTheFirstMaskOfAnIdentifier) {
    Annotation first = box(Tool::rect, 0, 0, 10, 10), second = box(Tool::rect, 20, 0, 10, 10);
    first.maskUID = second.maskUID = 3;
    first.clipMaskUID = 4;
    Annotation outer = box(Tool::ellipse, 0, 0, 40, 40);
    outer.maskUID = 4;
    Annotation user = box(Tool::rect, 5, 5, 10, 10);
    user.clipMaskUID = 3;
    const std::vector<Annotation> list{user, first, second, outer};
    const ClipMaskChain::MaskIndex masks(list);
    EXPECT_EQ(masks.mask(3), &list[1]);
    EXPECT_EQ(masks.mask(9), nullptr);
    EXPECT_TRUE(masks.clipsAny(3));
    EXPECT_TRUE(masks.clipsAny(4));
    EXPECT_FALSE(masks.clipsAny(0));
    const std::size_t before = masks.lookups();
    const std::vector<QPainterPath> chain = ClipMaskChain::chainPaths(user, masks);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain, ClipMaskChain::chainPaths(user, list));
    EXPECT_EQ(chain[0].boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_LE(masks.lookups() - before, 4u);
}
