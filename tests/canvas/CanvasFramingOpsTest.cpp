#include "CanvasTestSupport.h"

#include "canvas/CanvasView.h"
#include "canvas/card/CardImages.h"
#include "canvas/card/FramedObject.h"
#include "canvas/interaction/CardDragSteps.h"
#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/SilhouetteSetters.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

QImage filled(QSize size, QColor colour) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// A canvas on a 400 x 300 capture of one colour, without framing of its own.
struct Canvas {
    CanvasView view;
    int resized = 0;
    explicit Canvas(QImage image = filled({400, 300}, QColor(40, 90, 200)))
        : view(CapturedImage(image, QSizeF(image.size()))) {
        view.document().framing = test::bareFraming();
        view.onContentResized = [this] { ++resized; };
    }
    CanvasDocument &doc() { return view.document(); }
    CanvasFraming &framing() { return view.document().framing; }
};

Annotation arrow(QPointF a, QPointF b) {
    return Annotation(Tool::arrow, a, b, Color::rgba(1, 0, 0));
}

TEST(CanvasFramingOps, PaddingRelaysOutAndReportsTheNewSize) {
    Canvas c;
    c.framing().bgPadding = 30;
    c.view.setBgPadding(nan);
    EXPECT_EQ(c.framing().bgPadding, 0);
    EXPECT_EQ(c.resized, 1);
    EXPECT_EQ(c.doc().layout().canvas, QSizeF(400, 300));
    c.view.setBgPadding(50);
    EXPECT_EQ(c.doc().layout().canvas, QSizeF(500, 400));
    c.view.setBgOpacity(1.7); // a redraw only
    EXPECT_EQ(c.framing().bgOpacity, 1);
    EXPECT_EQ(c.resized, 2);
}

// Where each annotation's corners lie on the framed canvas.
std::vector<QPointF> onCanvas(CanvasDocument &doc) {
    const BGLayout L = doc.layout();
    const QRectF content = doc.effectiveContentRect();
    std::vector<QPointF> points;
    for (const Annotation &a : doc.annotations()) {
        points.push_back(L.toCanvas(a.start, content));
        points.push_back(L.toCanvas(a.end, content));
    }
    return points;
}

TEST(CanvasFramingOps, TiltAndRollKeepAnnotationsOnTheirSpotOfTheCanvas) {
    Canvas c;
    c.framing().bgPadding = 64;
    c.doc().setAnnotations(
        {arrow({10, 10}, {60, 40}), arrow({200, 100}, {250, 180}), arrow({300, 250}, {380, 290})});
    const std::vector<Annotation> before = c.doc().annotations();
    const std::vector<QPointF> spots = onCanvas(c.doc());
    struct Step {
        const char *name;
        std::function<void(CanvasView &)> change;
        double CanvasFraming::*field;
        double value;
    };
    for (const Step &step : {
             Step{"yaw", [](CanvasView &v) { v.setBgYaw(0.5); }, &CanvasFraming::bgYaw, 0.5},
             Step{"pitch", [](CanvasView &v) { v.setBgPitch(0.2); }, &CanvasFraming::bgPitch, 0.2},
             // Angles are stored as given, not wrapped.
             Step{"roll", [](CanvasView &v) { v.setBgRotation(4.0); }, &CanvasFraming::bgRotation,
                  4.0},
         }) {
        step.change(c.view);
        EXPECT_EQ(c.framing().*step.field, step.value) << step.name;
        const std::vector<QPointF> now = onCanvas(c.doc());
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].x(), spots[i].x(), 1e-6) << step.name << " " << i;
            EXPECT_NEAR(now[i].y(), spots[i].y(), 1e-6) << step.name << " " << i;
        }
    }
    // The roll grew the canvas, so the annotations did move in document points, all alike.
    const QPointF shift = c.doc().annotations()[0].start - before[0].start;
    EXPECT_GT(std::abs(shift.x()) + std::abs(shift.y()), 1);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR((c.doc().annotations()[i].end - before[i].end - shift).manhattanLength(), 0,
                    1e-9);
    c.view.setBgRotation(nan);
    EXPECT_EQ(c.framing().bgRotation, 4.0);

    // Without annotations only the angle changes.
    Canvas empty;
    empty.view.setBgYaw(0.5);
    EXPECT_EQ(empty.framing().bgYaw, 0.5);
    EXPECT_TRUE(empty.doc().annotations().empty());
}

TEST(CanvasFramingOps, CropClampsFreezesTheSizeAndCommitReleasesIt) {
    Canvas c;
    c.framing().bgPadding = 40;
    const QSizeF canvas = c.doc().layout().canvas;
    c.view.setBgCrop(-1, 2, 0.25, 0.9);
    EXPECT_EQ(c.framing().bgCropTop, 0);
    EXPECT_EQ(c.framing().bgCropBottom, 0.9);
    EXPECT_EQ(c.framing().bgCropLeft, 0.25);
    EXPECT_EQ(*c.framing().bgCanvasSize, canvas) << "the canvas does not jump while cropping";
    EXPECT_EQ(c.doc().layout().canvas, canvas);
    c.view.setBgCrop(0.1, nan, 0, 0);
    EXPECT_EQ(c.framing().bgCropTop, 0) << "a non-finite edge refuses the whole crop";
    c.view.commitCrop();
    EXPECT_FALSE(c.framing().bgCanvasSize);
    EXPECT_LT(c.doc().layout().canvas.height(), canvas.height());

    // A fixed-size canvas keeps the size it had across a crop.
    Canvas fixed;
    fixed.view.setBgSizeMode(true);
    fixed.view.setBgRatio(16.0 / 9);
    const QSizeF size = *fixed.framing().bgCanvasSize;
    fixed.view.setBgCrop(0.2, 0, 0, 0);
    fixed.view.commitCrop();
    ASSERT_TRUE(fixed.framing().bgCanvasSize);
    EXPECT_EQ(*fixed.framing().bgCanvasSize, size);
    // So does leaving the crop mode of the pointer.
    CanvasViewState view;
    PointerController pointer(fixed.doc(), view);
    CardDragSteps::install(pointer, fixed.doc());
    pointer.cropMode = CropTarget{CropTarget::Kind::card};
    pointer.exitCropMode();
    ASSERT_TRUE(fixed.framing().bgCanvasSize);
    EXPECT_EQ(*fixed.framing().bgCanvasSize, size);
    fixed.view.setBgSizeMode(false);
    pointer.cropMode = CropTarget{CropTarget::Kind::card};
    fixed.framing().bgCanvasSize = size;
    pointer.exitCropMode();
    EXPECT_FALSE(fixed.framing().bgCanvasSize) << "an automatic canvas follows the crop again";
}

// The editor's canvas steps card drags itself: without them a corner or knob drag on the card,
// and every crop-mode handle, did nothing.
TEST(CanvasFramingOps, TheCanvasStepsCardDragsAndLeavesCropMode) {
    Canvas c;
    c.framing().bgPadding = 40;
    c.view.document().setCardSelected(true);
    PointerController &pointer = c.view.pointer();
    const QRectF card = c.view.document().layout().card;
    const auto at = [](QPointF v) {
        PointerEvent e;
        e.view = v;
        e.doc = v - QPointF(40, 40);
        return e;
    };
    pointer.mouseDown(at(card.bottomRight()));
    ASSERT_TRUE(pointer.dragMode() && pointer.dragMode()->as<drag::CardResize>());
    pointer.mouseDragged(at(card.topLeft() + (card.bottomRight() - card.topLeft()) * 0.5));
    pointer.mouseUp(at(card.topLeft() + (card.bottomRight() - card.topLeft()) * 0.5));
    EXPECT_NEAR(c.framing().bgScale, 0.5, 0.02);
    EXPECT_TRUE(pointer.cardDidDrag);

    const int resizedBefore = c.resized;
    pointer.cropMode = CropTarget{CropTarget::Kind::card};
    ASSERT_TRUE(pointer.exitCropMode);
    pointer.exitCropMode();
    EXPECT_FALSE(pointer.cropMode);
    EXPECT_EQ(c.resized, resizedBefore + 1) << "leaving the card's crop mode re-fits the canvas";
}

TEST(CanvasFramingOps, InsetBlurEmptiesTheBlurredPictures) {
    Canvas c;
    c.framing().bgPadding = 40;
    c.framing().bgInset = 20;
    c.framing().bgInsetKind = InsetKind::image;
    c.framing().bgInsetImage = -1; // the screenshot itself
    c.framing().bgInsetBlur = 6;
    c.view.resize(600, 500);
    (void)c.view.grab();
    const auto renders = c.view.cardImages().blurredSourceRenders();
    ASSERT_GT(renders, 0) << "the outline's picture is blurred";
    (void)c.view.grab();
    EXPECT_EQ(c.view.cardImages().blurredSourceRenders(), renders) << "and then cached";
    c.view.setBgInsetBlur(CanvasView::Outline::first, 6);
    (void)c.view.grab();
    EXPECT_GT(c.view.cardImages().blurredSourceRenders(), renders);
    c.view.setBgInsetBlur(CanvasView::Outline::first, -2);
    EXPECT_EQ(c.framing().bgInsetBlur, 0);
}

TEST(CanvasFramingOps, OutlineWidthInFixedModeShrinksATightCard) {
    Canvas c;
    c.view.setBgSizeMode(true); // 400 x 300: no room around the card
    c.view.setBgInset(10);
    EXPECT_LT(c.framing().bgScale, 1);
    EXPECT_GE(c.framing().bgScale, 0.1);
    const double scale = c.framing().bgScale;
    c.view.setBgInset(0);
    EXPECT_EQ(c.framing().bgScale, scale) << "the scale never grows back by itself";
}

TEST(ScreenshotEdgeColor, SampleSizeAndInset) {
    struct Case {
        QSize pixels, sample;
        int inset;
    };
    for (const Case &c : {Case{{2000, 1000}, {240, 120}, 8}, Case{{100, 60}, {100, 60}, 4},
                          Case{{1001, 333}, {240, 79}, 5}, Case{{3000, 20}, {240, 8}, 1}}) {
        EXPECT_EQ(edgeSampleSize(c.pixels), c.sample) << c.pixels.width();
        EXPECT_EQ(edgeSampleInset(c.sample), c.inset) << c.pixels.width();
    }
}

TEST(ScreenshotEdgeColor, MedianOfTheBorder) {
    // A mostly white border with a run of red pixels: the median ignores the minority.
    QImage speckled = filled({300, 200}, Qt::white);
    {
        QPainter p(&speckled);
        p.fillRect(QRect(0, 0, 40, 3), Qt::red);
        p.fillRect(QRect(100, 60, 100, 80), Qt::black); // the middle is not sampled
    }
    QImage transparent = filled({300, 200}, Qt::transparent);
    {
        QPainter p(&transparent);
        p.fillRect(QRect(60, 60, 180, 80), Qt::yellow);
    }
    struct Case {
        const char *name;
        QImage image;
        QColor expected;
    };
    for (const Case &c :
         {Case{"uniform", filled({640, 480}, QColor(12, 200, 99)), QColor(12, 200, 99)},
          Case{"majority", speckled, Qt::white}, Case{"transparent border", transparent, Qt::black},
          Case{"too narrow", filled({4, 400}, Qt::red), Qt::white}}) {
        Canvas canvas(c.image);
        const QColor got = canvas.view.screenshotEdgeColor();
        EXPECT_EQ(got.rgb(), c.expected.rgb()) << c.name;
        EXPECT_EQ(got.alpha(), 255) << c.name;
    }
}

TEST(CanvasFramingOps, HalftoneDotSizesAlwaysDraw) {
    for (double dot : {0.0, -5.0, 1e9, nan}) {
        Canvas c;
        c.view.setBgHalftone([dot](HalftoneSpec &h) {
            h.on = true;
            h.dotSize = dot;
        });
        EXPECT_TRUE(std::isfinite(c.framing().bgHalftone.dotSize));
        const std::uint64_t screenedBefore = CardImages::halftonePixelsOnThisThread();
        const auto image = c.view.exportRep();
        ASSERT_TRUE(image) << dot;
        EXPECT_FALSE(image->isNull()) << dot;
        // The capture screened once, whatever the dot: not per dot, nor over a margin that grows
        // with it.
        EXPECT_EQ(CardImages::halftonePixelsOnThisThread() - screenedBefore, 400u * 300u) << dot;
    }
}

// Annotations named by a letter in their text, to read the order back.
std::vector<Annotation> lettered(const char *letters) {
    std::vector<Annotation> list;
    for (const char *l = letters; *l; ++l) {
        Annotation a = arrow({0, 0}, {10, 10});
        a.text = QString(QChar(*l));
        list.push_back(a);
    }
    return list;
}

QString layerOrder(const CanvasDocument &doc) {
    QString s;
    for (const Annotation &a : doc.annotations())
        s += a.text;
    return s;
}

TEST(CanvasFramingOps, BringToFrontMovesTheSelectionAndTheCardStaysAboveTheRest) {
    struct Case {
        const char *letters;
        std::int64_t card;
        std::set<std::int64_t> selected;
        const char *order;
        std::int64_t cardAfter;
        std::set<std::int64_t> selectedAfter;
        std::size_t undoSteps;
    };
    for (const Case &c : {
             Case{"ABCD", 0, {0, 2}, "BDAC", 0, {2, 3}, 1},
             Case{"ABCDE", 2, {0, 1}, "CDEAB", 0, {3, 4}, 1},
             // The card drops below the top annotation that moved.
             Case{"ABCDE", 4, {3, 4}, "ABCDE", 3, {3, 4}, 1},
             Case{"ABCDE", 4, {2, 4}, "ABDCE", 3, {3, 4}, 1},
             Case{"ABCDE", 4, {0, 1}, "CDEAB", 2, {3, 4}, 1},
             Case{"ABCDE", 3, {3, 4}, "ABCDE", 3, {3, 4}, 0}, // already on top
         }) {
        Canvas canvas;
        canvas.doc().setAnnotations(lettered(c.letters));
        canvas.framing().cardLayerIndex = c.card;
        canvas.doc().setSelection(c.selected);
        const std::size_t undo = canvas.doc().undoStack.size();
        canvas.view.bringSelectionToFront();
        EXPECT_EQ(layerOrder(canvas.doc()), c.order) << c.letters << " card " << c.card;
        EXPECT_EQ(canvas.framing().cardLayerIndex, c.cardAfter) << c.order;
        EXPECT_EQ(canvas.doc().selection(), c.selectedAfter) << c.order;
        EXPECT_EQ(canvas.doc().undoStack.size(), undo + c.undoSteps) << c.order;
    }
}

TEST(CanvasFramingOps, DuplicatingAGroupGivesANewGroup) {
    Canvas c;
    std::vector<Annotation> list = lettered("ABCD");
    for (int i = 0; i < 3; ++i)
        list[std::size_t(i)].groupID = 5;
    c.doc().setAnnotations(list);
    c.doc().setSelection({0, 1, 2, 3});
    c.view.duplicateSelection(12);
    ASSERT_EQ(c.doc().annotations().size(), 8u);
    EXPECT_EQ(c.doc().selection(), (std::set<std::int64_t>{4, 5, 6, 7}));
    const auto &a = c.doc().annotations();
    EXPECT_EQ(a[4].groupID, a[5].groupID);
    EXPECT_EQ(a[5].groupID, a[6].groupID);
    EXPECT_NE(a[4].groupID, 5);
    EXPECT_NE(a[4].groupID, 0);
    EXPECT_EQ(a[7].groupID, 0);
    EXPECT_EQ(a[7].start, QPointF(12, 12));
}

TEST(CanvasFramingOps, UnchangedUndoStepsAreDroppedAndDirtyFollowsTheSavedState) {
    Canvas c;
    c.doc().setAnnotations(lettered("AB"));
    c.doc().markSaved();
    c.view.recordUndo();
    c.doc().setSelection({1});
    EXPECT_TRUE(c.view.discardUndoIfUnchanged()) << "a changed selection alone keeps no step";
    EXPECT_TRUE(c.doc().undoStack.empty());
    c.view.recordUndo();
    c.view.setBgPadding(12);
    EXPECT_FALSE(c.view.discardUndoIfUnchanged());
    EXPECT_EQ(c.doc().undoStack.size(), 1u);

    EXPECT_FALSE(c.view.isDirty()) << "framing is not part of the dirty test";
    c.framing().imageColor.brightness = 0.2;
    EXPECT_TRUE(c.view.isDirty());
}

// An image object of `image` at (0, 0)-(200, 100), selected.
Canvas &withImageObject(Canvas &c, const QImage &image) {
    Annotation a(Tool::object, {0, 0}, {200, 100}, Color::rgba(0, 0, 0));
    a.imagePNG = test::pngBytes(image);
    c.doc().setAnnotations({a});
    c.doc().setSelection({0});
    return c;
}

TEST(ObjectFrames, RemovingAFrameRestoresTheBytesAndColoursNeverNest) {
    Canvas c;
    withImageObject(c, filled({300, 200}, QColor(200, 80, 20)));
    const QByteArray original = *c.doc().annotations()[0].imagePNG;
    ASSERT_TRUE(c.view.setObjectFrame(FrameStyle::imac, 0));
    const QByteArray once = *c.doc().annotations()[0].imagePNG;
    for (std::int64_t colour : {1, 2, 3, 4, 0})
        c.view.setObjectFrame(FrameStyle::imac, colour);
    EXPECT_EQ(*c.doc().annotations()[0].imagePNG, once) << "always framed from the original";
    EXPECT_EQ(*c.doc().annotations()[0].objectFrameOriginalPNG, original);

    c.view.setObjectFrame(FrameStyle::none, std::nullopt);
    const Annotation &a = c.doc().annotations()[0];
    EXPECT_EQ(*a.imagePNG, original);
    EXPECT_FALSE(a.objectFrameOriginalPNG);
    EXPECT_EQ(a.objectFrame, 0);
}

TEST(ObjectFrames, NothingToFrameLeavesNoUndoStep) {
    Canvas c;
    withImageObject(c, filled({300, 200}, Qt::red));
    Annotation broken = c.doc().annotations()[0];
    broken.imagePNG = QByteArray("not a picture");
    c.doc().setAnnotations({broken, arrow({0, 0}, {5, 5})});
    c.doc().setSelection({0, 1});
    EXPECT_FALSE(c.view.setObjectFrame(FrameStyle::macWindow, std::nullopt));
    EXPECT_TRUE(c.doc().undoStack.empty());
    c.doc().setSelection({1});
    EXPECT_FALSE(c.view.setObjectFrame(FrameStyle::macWindow, std::nullopt));
    EXPECT_TRUE(c.doc().undoStack.empty());
}

TEST(ObjectBalance, ShrinksToTheEvenPartAndGrowsBack) {
    // A dark box off-centre on a plain 1000 x 500 picture.
    QImage image = filled({1000, 500}, QColor(235, 235, 235));
    {
        QPainter p(&image);
        p.fillRect(QRect(100, 50, 600, 300), QColor(20, 30, 40));
    }
    const auto crop = CardOutline::imageContentCropRect(image);
    ASSERT_TRUE(crop);
    Canvas c;
    withImageObject(c, image);
    EXPECT_EQ(c.view.setImageBalance(true), ObjectFraming::BalanceResult::changed);
    const Annotation &a = c.doc().annotations()[0];
    EXPECT_NEAR(a.start.x(), crop->x() / 1000 * 200, 1e-9);
    EXPECT_NEAR(a.start.y(), crop->y() / 500 * 100, 1e-9);
    EXPECT_NEAR(a.end.x() - a.start.x(), crop->width() / 1000 * 200, 1e-9);
    const QPointF start = a.start, end = a.end;
    EXPECT_EQ(c.view.setImageBalance(true), ObjectFraming::BalanceResult::unchanged);
    EXPECT_EQ(c.doc().annotations()[0].end, end) << "twice shrinks once";
    EXPECT_EQ(c.doc().undoStack.size(), 1u);
    EXPECT_EQ(c.view.setImageBalance(false), ObjectFraming::BalanceResult::changed);
    EXPECT_NEAR(c.doc().annotations()[0].start.x(), 0, 1e-9);
    EXPECT_NEAR(c.doc().annotations()[0].end.x(), 200, 1e-9);
    EXPECT_NEAR(c.doc().annotations()[0].end.y(), 100, 1e-9);
    (void)start;

    // The worked numbers: the part (100, 50, 800, 400) of a 1000 x 500 picture.
    Annotation shown = c.doc().annotations()[0];
    shown.start = {20, 10};
    shown.end = {180, 90};
    shown.imageBalanceCrop = std::vector<double>{0.1, 0.1, 0.8, 0.8};
    c.doc().setAnnotations({shown});
    c.view.setImageBalance(false);
    EXPECT_NEAR(c.doc().annotations()[0].start.x(), 0, 1e-9);
    EXPECT_NEAR(c.doc().annotations()[0].start.y(), 0, 1e-9);
    EXPECT_NEAR(c.doc().annotations()[0].end.x(), 200, 1e-9);
    EXPECT_NEAR(c.doc().annotations()[0].end.y(), 100, 1e-9);

    // Framing a balanced object clears its crop.
    c.view.setImageBalance(true);
    ASSERT_TRUE(c.doc().annotations()[0].imageBalanceCrop);
    c.view.setObjectFrame(FrameStyle::macWindow, std::nullopt);
    EXPECT_FALSE(c.doc().annotations()[0].imageBalanceCrop);

    Canvas plain;
    plain.doc().setAnnotations({arrow({0, 0}, {9, 9})});
    plain.doc().setSelection({0});
    EXPECT_EQ(plain.view.setImageBalance(true), ObjectFraming::BalanceResult::notImageObject);
    Canvas even;
    withImageObject(even, filled({300, 200}, Qt::gray));
    EXPECT_EQ(even.view.setImageBalance(true), ObjectFraming::BalanceResult::alreadyBalanced);
}

TEST(ObjectSilhouette, OnlySelectedImageObjectsChange) {
    Canvas c;
    withImageObject(c, filled({30, 20}, Qt::red));
    Annotation image = c.doc().annotations()[0];
    image.silhouetteGradientStops = {GradientStop{{1, 0, 0, 1}, 0}};
    c.doc().setAnnotations({image, arrow({0, 0}, {5, 5}), image});
    c.doc().setSelection({0, 1});
    SilhouetteSetters::setSilhouetteEnabled(c.view.styles(), true);
    SilhouetteSetters::setSilhouetteSource(c.view.styles(), 7);
    SilhouetteSetters::setSilhouetteColor(c.view.styles(), Color::rgba(0, 0, 1));
    const auto &a = c.doc().annotations();
    EXPECT_TRUE(a[0].silhouetteEnabled);
    EXPECT_EQ(a[0].silhouetteSource, 1) << "any positive source is the alpha shape";
    EXPECT_EQ(a[0].silhouetteColor, Color::rgba(0, 0, 1));
    EXPECT_TRUE(a[0].silhouetteGradientStops.empty());
    EXPECT_FALSE(a[1].silhouetteEnabled) << "an arrow takes no silhouette";
    EXPECT_FALSE(a[2].silhouetteEnabled) << "unselected";

    c.doc().setSelection({});
    const std::size_t undo = c.doc().undoStack.size();
    SilhouetteSetters::setSilhouetteEnabled(c.view.styles(), false);
    EXPECT_TRUE(c.doc().annotations()[0].silhouetteEnabled) << "no default to write";
    EXPECT_EQ(c.doc().undoStack.size(), undo);
}

// How far from `from` the darkness stays above `level` going in direction `step`, in pixels.
int reach(const QImage &img, QPoint from, QPoint step, int level) {
    QPoint p = from;
    while (img.rect().contains(p) && 255 - qGray(img.pixel(p)) > level)
        p += step;
    return (p - from).manhattanLength();
}

TEST(CanvasFramingOps, SvgOfTheSettingsMatchesTheLayoutInAnOutsideRenderer) {
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        GTEST_SKIP() << "needs rsvg-convert (librsvg2-bin)";
    Canvas c;
    BackgroundSettings s;
    s.kind = BGKind::solid;
    s.color = Color::rgba(1, 1, 1);
    s.padding = 120;
    s.corner = 0;
    s.shadow = 0.5;
    c.framing().bgShadowOpacity = 0.5;
    c.view.applyBackgroundSettings(s);
    const BGLayout layout = c.doc().layout();
    const auto svg = c.view.exportSVG(false);
    ASSERT_TRUE(svg);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("framing.svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*svg);
    file.close();
    const QString png = dir.filePath("framing.png");
    ASSERT_EQ(QProcess::execute("rsvg-convert", {"-o", png, file.fileName()}), 0);
    const QImage img(png);
    ASSERT_EQ(img.size(), layout.canvas.toSize());

    // The card: the capture's blue on white.
    QRect blue;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (p.blue() > 150 && p.red() < 100)
                blue |= QRect(x, y, 1, 1);
        }
    EXPECT_NEAR(blue.left(), layout.card.left(), 1);
    EXPECT_NEAR(blue.top(), layout.card.top(), 1);
    EXPECT_NEAR(blue.right() + 1, layout.card.right(), 1);
    EXPECT_NEAR(blue.bottom() + 1, layout.card.bottom(), 1);

    // The shadow's offset (0, 9): below the card it reaches 2 x 9 further than above it, and as
    // far to the left as to the right.
    const QRectF &card = layout.card;
    const int cx = int(card.center().x()), cy = int(card.center().y());
    const int above = reach(img, {cx, int(card.top()) - 1}, {0, -1}, 12);
    const int below = reach(img, {cx, int(card.bottom())}, {0, 1}, 12);
    ASSERT_GT(above, 0);
    EXPECT_NEAR((below - above) / 2.0, 9, 1);
    const int left = reach(img, {int(card.left()) - 1, cy}, {-1, 0}, 12);
    const int right = reach(img, {int(card.right()), cy}, {1, 0}, 12);
    EXPECT_NEAR((right - left) / 2.0, 0, 1);
}

} // namespace
} // namespace pictavo
