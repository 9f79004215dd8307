#include "CanvasTestSupport.h"
#include "CountedPictureReads.h"
#include "EventuallyTrue.h"
#include "canvas/CanvasView.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/library/BackdropFileRead.h"
#include "document/library/FrameSourceStore.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>

namespace pictavo {
namespace {

// A 200 x 100 capture: red left of column 40, green from there on, with a dark window in the
// middle that the card covers.
QImage capture() {
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 200, 0));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 40, 100), QColor(220, 0, 0));
    p.fillRect(QRect(60, 20, 80, 60), QColor(30, 34, 44));
    return img;
}

QImage filled(QColor c, int w = 64, int h = 48) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Canvas 320 x 220 with the card at (60, 60): the picture behind it is aspect-filled at 2.2x
// from x = -60, so capture column 40 lands at canvas x = 28, inside the left padding.
CanvasDocument sourcesFramed() {
    CanvasDocument doc(CapturedImage(capture(), QSizeF(200, 100)));
    doc.framing = test::bareFraming();
    doc.framing.bgPadding = 60;
    doc.framing.bgColor = Color::rgba(0.2, 0.4, 0.6);
    return doc;
}

QImage render(const CanvasDocument &doc, RenderCaches &caches, bool exporting = true) {
    const BGLayout lay = doc.layout();
    QImage out(lay.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    CanvasViewState view;
    CanvasRenderer(doc, view, caches, PainterSet::builtIn())
        .draw(p, CanvasRenderer::Options{exporting, 1, {}});
    return out;
}

// User pictures by index for the tests: 1 is blue, 2 is magenta; others have no picture.
CardImages::Sources testSources() {
    const auto picture = [](std::int64_t index) -> std::optional<QImage> {
        if (index == 1)
            return filled(QColor(0, 0, 230));
        if (index == 2)
            return filled(QColor(230, 0, 230));
        return std::nullopt;
    };
    return {[picture](std::int64_t index, double &scale) {
                scale = 1;
                return picture(index);
            },
            picture};
}

bool near(QRgb got, QColor want, int tolerance = 3) {
    return std::abs(qRed(got) - want.red()) <= tolerance &&
           std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance && qAlpha(got) == want.alpha();
}

TEST(CardSources, EveryBackgroundKindPaintsThePadding) {
    struct Case {
        const char *name;
        std::function<void(CanvasFraming &)> set;
        bool exporting;
        QPoint at;
        QColor want;
    };
    const QColor colour(51, 102, 153);
    const Case cases[] = {
        {"solid", [](CanvasFraming &f) { f.bgKind = BGKind::solid; }, true, {5, 5}, colour},
        {"solid brightened",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::solid;
             f.bgBrightness = 0.2;
         },
         true,
         {5, 5},
         QColor(102, 153, 204)},
        {"linear gradient, left end",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::linearGradient;
             f.bgLinearStops = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
             f.bgLinearAngle = 0;
         },
         true,
         {0, 110},
         QColor(254, 0, 1)},
        {"screenshot as wallpaper, red part",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             f.bgWallpaper = -1;
         },
         true,
         {20, 5},
         QColor(220, 0, 0)},
        {"screenshot as wallpaper, green part",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             f.bgWallpaper = -1;
         },
         true,
         {36, 5},
         QColor(0, 200, 0)},
        {"user picture",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             f.bgWallpaper = 1;
         },
         true,
         {5, 5},
         QColor(0, 0, 230)},
        {"user picture darkened: the picture itself, not an overlay",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             f.bgWallpaper = 1;
             f.bgBrightness = -0.4;
         },
         true,
         {5, 5},
         QColor(0, 0, 128)},
        {"blurred kind draws like wallpaper",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::blurred;
             f.bgWallpaper = 1;
         },
         true,
         {5, 5},
         QColor(0, 0, 230)},
        {"source without a picture: the colour",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             f.bgWallpaper = 7;
         },
         true,
         {5, 5},
         colour},
        {"transparent export",
         [](CanvasFraming &f) { f.bgKind = BGKind::transparent; },
         true,
         {5, 5},
         QColor(0, 0, 0, 0)},
        {"transparent on screen: dark checker",
         [](CanvasFraming &f) { f.bgKind = BGKind::transparent; },
         false,
         {5, 5},
         QColor(56, 56, 56)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = sourcesFramed();
        c.set(doc.framing);
        RenderCaches caches;
        caches.cardImages.sources = testSources();
        const QImage out = render(doc, caches, c.exporting);
        const QRgb got = out.pixel(c.at);
        EXPECT_TRUE(near(got, c.want))
            << qRed(got) << "," << qGreen(got) << "," << qBlue(got) << "," << qAlpha(got);
    }
}

TEST(CardSources, BlurredScreenshotBackdropSoftensItsEdges) {
    CanvasDocument doc = sourcesFramed();
    doc.framing.bgKind = BGKind::wallpaper;
    doc.framing.bgWallpaper = -1;
    RenderCaches caches;
    const QRgb sharp = render(doc, caches).pixel(24, 5);
    EXPECT_TRUE(near(sharp, QColor(220, 0, 0))) << qRed(sharp) << "," << qGreen(sharp);
    doc.framing.bgBlur = 8;
    const QRgb soft = render(doc, caches).pixel(24, 5);
    // Both sides of the seam mix at it.
    EXPECT_GT(qRed(soft), 60);
    EXPECT_GT(qGreen(soft), 60);
    EXPECT_EQ(caches.cardImages.backdropRenders(), 2);
    render(doc, caches);
    EXPECT_EQ(caches.cardImages.backdropRenders(), 2) << "a redraw takes the cached backdrop";
}

TEST(CardSources, ImageRingsTakeAnySource) {
    struct Case {
        const char *name;
        std::int64_t source;
        QColor want;
    };
    const Case cases[] = {
        {"user picture", 2, QColor(230, 0, 230)},
        {"the capture itself", -1, QColor(220, 0, 0)},
        {"no picture: the capture's edge colour", 9, QColor(0, 200, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocument doc = sourcesFramed();
        doc.framing.bgKind = BGKind::solid;
        doc.framing.bgInset2 = 20;
        doc.framing.bgInset2Kind = InsetKind::image;
        doc.framing.bgInset2Image = c.source;
        RenderCaches caches;
        caches.cardImages.sources = testSources();
        const BGLayout lay = doc.layout();
        const QImage out = render(doc, caches);
        // Left part of the ring, halfway down: the capture's left (red) side aspect-fills there.
        const QRgb got = out.pixel(QPoint(int(lay.card.left()) + 5, int(lay.card.center().y())));
        EXPECT_TRUE(near(got, c.want, 4)) << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
    }
}

TEST(CardSources, BlurredSourcesShareAnEntryPerWholeRadius) {
    CanvasDocument doc = sourcesFramed();
    CardImages images;
    images.sources = testSources();
    // 0.5 or less: the picture itself, nothing stored.
    EXPECT_EQ(images.blurredSource(doc, -1, 0.4)->cacheKey(), doc.image().cgImage.cacheKey());
    const auto a = images.blurredSource(doc, 2, 12.7);
    const auto b = images.blurredSource(doc, 2, 12.2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->cacheKey(), b->cacheKey());
    EXPECT_EQ(a->size(), QSize(64, 48)) << "blurred over the picture's own rectangle";
    EXPECT_EQ(images.blurredSourceRenders(), 1);
    EXPECT_FALSE(images.blurredSource(doc, 5, 3));

    // The edges are extended before blurring: a corner keeps its colour (a clear border would
    // take half of it) while the middle of a two-colour picture mixes.
    QImage halves(50, 40, QImage::Format_ARGB32_Premultiplied);
    halves.fill(QColor(220, 30, 30));
    QPainter(&halves).fillRect(25, 0, 25, 40, QColor(20, 40, 220));
    CanvasDocument other(CapturedImage{halves, QSizeF(50, 40), false});
    const QImage blurred = *images.blurredSource(other, -1, 12.7);
    EXPECT_NEAR(qRed(blurred.pixel(0, 0)), 220, 12);
    EXPECT_NEAR(qAlpha(blurred.pixel(0, 0)), 255, 1);
    EXPECT_LT(qRed(blurred.pixel(24, 20)), 180);
    // Another capture at the same index and radius is blurred anew, never the old one's blur.
    EXPECT_EQ(images.blurredSourceRenders(), 2);
    EXPECT_NE(images.blurredSource(doc, -1, 12.7)->pixel(0, 0), blurred.pixel(0, 0));
    EXPECT_EQ(images.blurredSourceRenders(), 3);
}

// A user picture of four coloured quarters added to the background pictures, as the source the
// card's lookups give for it: the file's own pixels (small enough not to be reduced).
struct AddedPicture {
    QTemporaryDir chosen;
    std::int64_t index = 0;
    QImage pixels;
    explicit AddedPicture(const char *name) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(240, 200, 20));
        QPainter p(&img);
        p.fillRect(0, 0, 32, 24, QColor(20, 60, 200));
        p.fillRect(32, 24, 32, 24, QColor(200, 30, 90));
        p.end();
        const QString path = chosen.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(img.save(path));
        const auto before = FrameSourceStore::userImageURLs();
        EXPECT_TRUE(FrameSourceStore::addImage(path.toStdString()));
        const auto urls = FrameSourceStore::userImageURLs();
        for (std::size_t i = 0; i < urls.size(); ++i)
            if (std::find(before.begin(), before.end(), urls[i]) == before.end()) {
                index = std::int64_t(i) + 1; // after the desktop picture
                pixels = *BackdropFileRead::read(urls[i]);
            }
        EXPECT_GT(index, 0);
    }
    // What the card was given for the picture when it was read where it was asked for.
    CardImages::Sources readHere() const {
        const auto picture = [index = index, pixels = pixels](std::int64_t i) {
            return i == index ? std::optional<QImage>(pixels) : std::nullopt;
        };
        return {[picture](std::int64_t i, double &scale) {
                    scale = 1;
                    return picture(i);
                },
                picture};
    }
};

// The card's picture backdrop and an annotation filled with the blurred picture.
void framePicture(CanvasDocument &doc, std::int64_t index) {
    doc.framing = sourcesFramed().framing;
    doc.framing.bgKind = BGKind::wallpaper;
    doc.framing.bgWallpaper = index;
    doc.framing.bgBlur = 6;
    Annotation rect(Tool::rect, {20, 20}, {160, 80}, Color::rgba(1, 0, 0));
    rect.fillKind = 3;
    rect.fillImage = index;
    rect.fillBlur = 4;
    rect.strokeEnabled = false;
    doc.setAnnotations({rect});
}

// The card on screen never waits for a picture file: it draws without the picture while a worker
// reads it, and again once it arrived. An export started meanwhile waits for that read instead
// of reading the file again, and has the same pixels as when the picture was read where asked.
TEST(CardSources, AUserPictureNotReadYetArrivesOnScreenAndIsInAnExportAtOnce) {
    AddedPicture added("quarters.png");
    CanvasDocument doc = sourcesFramed();
    framePicture(doc, added.index);
    RenderCaches reference;
    reference.cardImages.sources = added.readHere();
    const QImage wantShown = render(doc, reference, false);
    RenderCaches referenceExport;
    referenceExport.cardImages.sources = added.readHere();
    const QImage wantExported = render(doc, referenceExport, true);
    RenderCaches without;
    without.cardImages.sources = {};
    ASSERT_NE(render(doc, without, true), wantExported) << "the picture shows in the export";

    test::WatchedGate gate(std::chrono::seconds(20));
    test::CountedPictureReads reads;
    reads.gate = &gate;
    FrameSourceProvider provider([] { return std::nullopt; }, [] { return std::nullopt; },
                                 reads.read());
    int arrivals = 0;
    RenderCaches widget;
    widget.cardImages.sources = CardImages::providerSources(provider, [&] { ++arrivals; });
    const QImage before = render(doc, widget, false);
    EXPECT_NE(before, wantShown) << "the picture before it was read";
    ASSERT_TRUE(test::eventuallyTrue([&] { return gate.reached(); }));

    RenderCaches exportCaches;
    exportCaches.cardImages.sources = CardImages::providerSources(provider, {});
    auto exported = std::async(std::launch::async, [&] { return render(doc, exportCaches, true); });
    ASSERT_TRUE(gate.open()) << "the screen's draw waited for the read";
    EXPECT_EQ(exported.get(), wantExported);
    ASSERT_TRUE(test::eventuallyTrue([&] { return arrivals > 0; }));
    EXPECT_EQ(render(doc, widget, false), wantShown);
    EXPECT_EQ(reads.onMain, 0);
    EXPECT_EQ(reads.elsewhere, 1);
}

// An export of a canvas whose picture was never read (no window asked for it) has the picture,
// in the same pixels as before.
TEST(CardSources, ACanvasExportHasAUserPictureNobodyReadYet) {
    AddedPicture added("never-shown.png");
    CanvasView canvas(CapturedImage(capture(), QSizeF(200, 100)));
    framePicture(canvas.document(), added.index);
    RenderCaches reference;
    reference.cardImages.sources = added.readHere();
    const QImage want = render(canvas.document(), reference, true);
    const std::optional<QImage> got = canvas.renderFlattenedImage(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->convertToFormat(QImage::Format_ARGB32_Premultiplied), want);
}

} // namespace
} // namespace pictavo
