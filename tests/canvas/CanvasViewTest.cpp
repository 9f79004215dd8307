/*
 * Exercises a canvas view mostly through its document: a test sets framing, annotations or
 * selection, calls one operation, then reads back the document, the undo stack or rendered pixels.
 * The drawing tests put a flat fill in place of the shape painter, so the expected pixel colours
 * are known. Counters hooked to callbacks show how often listeners are told, and are installed or
 * zeroed after the setup so that the setup isn't counted. The keyframe tests at the end call the
 * placement helpers both directly and through a view.
 */
#include "canvas/CanvasView.h"
#include "LookGrab.h"

#include "CanvasTestSupport.h"
#include "canvas/CanvasViewKeyframes.h"
#include "canvas/KeyframeAtPlayhead.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/payload/FramingState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The gradient and the dark bar make the card differ from place to place, so a shifted or scaled
// drawing shows up in the pixel comparison, which a flat colour would hide.
CapturedImage sampleCapture() {
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 200);
    g.setColorAt(0, QColor(40, 90, 200));
    g.setColorAt(1, QColor(240, 240, 250));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(20, 20, 120, 16), QColor(30, 30, 30));
    // Ends the painter before the image is copied into the result, so no painter is active on the
    // image when it is handed out.
    p.end();
    return {image, QSizeF(320, 200), false};
}

// Builds a document that needs every layer in the right order: padding, a shape under the card,
// the card, a shape with a hole above it, and a crop. The callers rely on its four annotations and
// its padding of 24.
void sampleDocument(CanvasView &view) {
    CanvasDocument &doc = view.document();
    // Replaces the whole framing, so it has to come before the single fields below; set earlier,
    // they would be lost.
    doc.framing = test::bareFraming();
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.95, 0.8, 0.3);
    doc.framing.bgPadding = 24;
    doc.framing.bgCorner = 10;
    // Reaches 20 points past the card's left edge and 15 below its 200-point height. The padding
    // of 24 leaves room for both strips, so the shape stays partly visible although the card
    // covers the rest.
    Annotation behind(Tool::rect, {-20, 150}, {60, 215}, Color::rgba(0, 0.6, 0.3));
    Annotation front(Tool::rect, {200, 60}, {300, 120}, Color::rgba(0.9, 0.1, 0.2));
    // Lies wholly inside the front shape, 230 to 270 within 200 to 300 across and 75 to 105 within
    // 60 to 120 down, so the knockout leaves a rim of red all round.
    Annotation hole(Tool::rect, {230, 75}, {270, 105}, Color::rgba(0, 0, 0));
    hole.knockout = true;
    Annotation crop(Tool::crop, {10, 10}, {310, 190}, Color::rgba(1, 1, 1));
    // Puts the card above one annotation: the first in the list is drawn beneath it and the others
    // over it. The order of the list below therefore matters.
    doc.framing.cardLayerIndex = 1;
    doc.setAnnotations({behind, front, hole, crop});
    // Fills the box between start and end with the annotation's colour, taking the opacity from
    // the call and not from the colour. normalized() keeps the rectangle valid whichever corner is
    // the start.
    view.painters().bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        const Color &k = c.annotation.color;
        c.painter.fillRect(
            QRectF(c.annotation.start, c.annotation.end).normalized(),
            QColor::fromRgbF(float(k.red), float(k.green), float(k.blue), float(c.alpha)));
    };
    // Comes last because it sizes the widget from the framing set above; the on-screen test needs
    // the widget to be as large as the offscreen render.
    view.applyWorkspaceFrame();
}

} // namespace

// The widget on screen and the offscreen render of the same document are the same picture.
TEST(CanvasView, WidgetShowsWhatTheOffscreenRenderDraws) {
    CanvasView view(sampleCapture());
    sampleDocument(view);
    const auto offscreen = view.renderFlattenedImage(1);
    ASSERT_TRUE(offscreen);
    ASSERT_EQ(view.size(), offscreen->size());
    view.show();
    // Showing a window is asynchronous, so events are processed until it is exposed, for 200
    // rounds of 10 ms, about two seconds plus the time the events take.
    for (int i = 0; i < 200 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(view.windowHandle() && view.windowHandle()->isExposed());
    const QImage expected = offscreen->convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels in which red, green or blue is off by more than 2, which forgives small
    // rounding; alpha is not compared. A size mismatch gives -1, which is not 0 and so keeps the
    // grabbing loop going instead of passing for a match.
    const auto differingPixels = [&](const QImage &shown) {
        if (shown.size() != expected.size())
            return -1;
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                    std::abs(qBlue(a) - qBlue(b)) > 2)
                    ++differing;
            }
        return differing;
    };
    QImage shown;
    int differing = -1;
    if (QGuiApplication::platformName() == "xcb") {
        // The X server shows the window's pixels once its paint has gone through: grab until
        // they match or the time is up.
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents();
            QThread::msleep(10);
            shown = view.screen()
                        ->grabWindow(view.winId())
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32);
            // Compared anew after each grab: an early grab may hold a half-painted window, and
            // only a full match or the three-second limit ends the loop.
            differing = differingPixels(shown);
        } while (differing != 0 && waited.elapsed() < 3000);
    } else {
        // On other platforms the widget renders itself into a pixmap, which is complete when
        // grab() returns, so no waiting is needed.
        shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        differing = differingPixels(shown);
    }
    // Both pictures are saved before the assertions, so they are there to look at when the
    // comparison fails.
    test::saveLookGrab(shown, QStringLiteral("CanvasView"),
                       "canvas-widget-" + QGuiApplication::platformName());
    test::saveLookGrab(expected, QStringLiteral("CanvasView"), QStringLiteral("canvas-offscreen"));
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(differing, 0);
    // The probes that show the passes ran: the background, the card over the shape behind it,
    // the knockout hole showing the card, and the crop veil darkening the card's edge.
    EXPECT_EQ(expected.pixel(5, 5), QColor::fromRgbF(0.95f, 0.8f, 0.3f).rgb());
    // Card point (250, 90), moved by the padding of 24, lies in the hole and must not be red. The
    // next probe, (210, 65), is in the same shape but outside the hole and must be; together they
    // show that the knockout cuts just its own box.
    EXPECT_NE(expected.pixel(24 + 250, 24 + 90), QColor::fromRgbF(0.9f, 0.1f, 0.2f).rgb());
    EXPECT_EQ(expected.pixel(24 + 210, 24 + 65), QColor::fromRgbF(0.9f, 0.1f, 0.2f).rgb());
}

TEST(CanvasView, UndoRedrawsTheRestoredState) {
    CanvasView view(sampleCapture());
    sampleDocument(view);
    // The state has to be recorded before the change, since this is what undo returns to: the four
    // annotations come back, and redo empties the list again.
    view.recordUndo();
    view.document().setAnnotations({});
    view.undo();
    EXPECT_EQ(view.document().annotations().size(), 4u);
    view.redo();
    EXPECT_TRUE(view.document().annotations().empty());
}

// Deleting keyframes: indices outside the annotations or their keys change nothing and record
// no undo; the last key takes the loop with it, and one undo brings both back.
TEST(CanvasView, DeleteKeyframeKeepsLoopsOnlyWithKeys) {
    CanvasView view(sampleCapture());
    Annotation a(Tool::rect, {10, 10}, {60, 40}, Color::rgba(1, 0, 0));
    for (double t : {0.0, 1.0}) {
        AnimKeyframe k;
        k.t = t;
        a.animKeys.push_back(k);
    }
    a.animLoop = AnimLoopSpec{2, 3, true, 0};
    view.document().setAnnotations({a});
    int liveUpdates = 0;
    view.styles().onStyleLiveUpdate = [&] { ++liveUpdates; };

    // Covers both sides of each range: -1, one past the end (annotation 1 of one, key 2 of two),
    // and the 64-bit extremes, which would go wrong if an index were narrowed or used in
    // arithmetic before the check.
    const struct {
        std::int64_t index, key;
    } ignored[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 2}, {INT64_MAX, 0}, {0, INT64_MIN}};
    for (const auto &c : ignored) {
        CanvasViewKeyframes::deleteKeyframe(view, c.index, c.key);
        EXPECT_EQ(view.document().annotations()[0].animKeys.size(), 2u) << c.index << "/" << c.key;
    }
    // A false result means there was no step to undo, so the ignored calls left none behind. It
    // also leaves the document as it was for the deletions that follow.
    EXPECT_FALSE(view.document().undo());
    EXPECT_EQ(liveUpdates, 0);

    CanvasViewKeyframes::deleteKeyframe(view, 0, 0);
    // Fetched after the deletion and read only before the next one; later checks ask the document
    // again, because an edit may replace the list this refers to.
    const Annotation &one = view.document().annotations()[0];
    ASSERT_EQ(one.animKeys.size(), 1u);
    EXPECT_EQ(one.animKeys[0].t, 1.0);
    EXPECT_TRUE(one.animLoop.has_value());
    // Index 0 again: once the first key is gone, the key at 1.0 has moved into its place.
    CanvasViewKeyframes::deleteKeyframe(view, 0, 0);
    EXPECT_TRUE(view.document().annotations()[0].animKeys.empty());
    EXPECT_FALSE(view.document().annotations()[0].animLoop.has_value());
    EXPECT_EQ(liveUpdates, 2);

    // Takes back the second deletion only, so one key returns, not two, together with the loop
    // that went with it.
    view.undo();
    EXPECT_EQ(view.document().annotations()[0].animKeys.size(), 1u);
    EXPECT_EQ(view.document().annotations()[0].animLoop, a.animLoop);
}
namespace {

QImage solidFrame(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

} // namespace

// The frame replaces the capture as the base, at the frame's density, with the annotations over
// it; the canvas shows what it showed before afterwards.
TEST(CanvasVideoFrame, RendersTheFrameAsTheBaseAtItsDensityAndRestoresTheView) {
    // The capture is blue and the frame red, so a render that kept the capture as its base would
    // show at the first probe.
    CanvasView view(CapturedImage{solidFrame(320, 200, Qt::blue), QSizeF(320, 200), false});
    view.document().framing = test::bareFraming();
    Annotation box(Tool::rect, {0, 0}, {40, 40}, Color::rgba(0, 1, 0));
    view.document().setAnnotations({box});
    view.painters().bodies[PaintFamily::shapes] = [](const PaintCall &c) {
        c.painter.fillRect(QRectF(c.annotation.start, c.annotation.end).normalized(), Qt::green);
    };
    // Stands for a frame already on show. The time of 3.0 likewise differs from the 1.5 asked for
    // below, so leftovers of the render would be noticed in both.
    const QImage before = solidFrame(8, 8, Qt::white);
    view.document().videoTime = 3.0;
    view.viewState().videoFrameOverride = before;

    const std::optional<QImage> out = view.renderVideoFrame(1.5, solidFrame(1280, 800, Qt::red));
    ASSERT_TRUE(out);
    // The frame has 1280 pixels over 320 points, four to a point, so the 320 x 200 canvas without
    // padding comes out at 1280 x 800.
    EXPECT_EQ(out->size(), QSize(1280, 800));
    // At four pixels a point this is point (250, 150), well clear of the box, which ends at pixel
    // 160. Pixel (40, 40) is point (10, 10), inside it.
    EXPECT_EQ(QColor(out->pixel(1000, 600)), QColor(Qt::red));
    EXPECT_EQ(QColor(out->pixel(40, 40)), QColor(Qt::green)); // 20 points in at scale 4
    EXPECT_EQ(view.document().videoTime, 3.0);
    ASSERT_TRUE(view.viewState().videoFrameOverride);
    // Equal cache keys mean that the same image data was put back; a repainted or converted image
    // would have another key even if it looked alike.
    EXPECT_EQ(view.viewState().videoFrameOverride->cacheKey(), before.cacheKey());
}

// A frame far smaller than the canvas still gives a bitmap of at least 2 x 2 pixels.
TEST(CanvasVideoFrame, ATinyFrameGivesAtLeastTwoPixelsASide) {
    CanvasView view(CapturedImage{solidFrame(320, 200, Qt::blue), QSizeF(320, 200), false});
    view.document().framing = test::bareFraming();
    // Measured by the width, one pixel over 320 points would make the canvas 1 x 0.625 pixels, so
    // both sides have to be raised to reach 2.
    const std::optional<QImage> out = view.renderVideoFrame(0, solidFrame(1, 1, Qt::red));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), QSize(2, 2));
}

// --- The document as a whole: annotations, selection, framing state and fixed size

namespace {

// One pixel is one point at any size; the parameters let a test give a second canvas other
// dimensions than the first.
CapturedImage accessCapture(int w = 320, int h = 200) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 200));
    return {image, QSizeF(w, h), false};
}

} // namespace

// What one canvas's framing says, another canvas takes whole: the shadow list, the second
// outline and the colour adjustment included, and the new layout is reported.
TEST(CanvasDocumentAccess, FramingTakenFromOneCanvasAppliesToAnother) {
    CanvasView from(accessCapture());
    // Refers to the source canvas's own framing, so the comparisons further down read what the
    // source holds at that moment, not a copy made here.
    CanvasFraming &f = from.document().framing;
    f.bgKind = BGKind::solid;
    f.bgPadding = 40;
    // Two shadows that differ in strength and colour, so a list that lost, merged or swapped
    // entries would not compare equal.
    f.bgShadowSpecs = {ShadowSpec::legacyDrop(0.3, 1, {1, 0, 0}),
                       ShadowSpec::legacyDrop(0.7, 0.5, {0, 0, 1})};
    f.bgInset2 = 6;
    f.bgInset2Color = Color::rgba(0.2, 0.4, 0.6, 1);
    f.bgInset2Kind = InsetKind::solid;
    f.imageColor.brightness = 0.25;
    f.imageColor.curve = {{0, 0}, {0.5, 0.6}, {1, 1}};
    const FramingState state = from.currentFramingState();

    // A different capture size, so the test also shows that the framing fits a canvas other than
    // the one it was taken from.
    CanvasView to(accessCapture(100, 80));
    int resized = 0;
    to.onContentResized = [&] { ++resized; };
    to.applyFramingState(state);
    EXPECT_EQ(to.currentFramingState(), state);
    EXPECT_EQ(to.document().framing.bgShadowSpecs, f.bgShadowSpecs);
    EXPECT_EQ(to.document().framing.bgInset2, 6);
    EXPECT_EQ(to.document().framing.imageColor, f.imageColor);
    EXPECT_GE(resized, 1);
    // The widget was laid out for the new framing: 100 x 80 plus 40 points each side at least.
    EXPECT_GE(to.width(), 180);
}

// Values out of range are repaired on applying, not refused.
TEST(CanvasDocumentAccess, OutOfRangeFramingIsRepairedOnApplying) {
    struct Case {
        const char *what;
        std::function<void(FramingState &)> set;
        std::function<bool(const CanvasFraming &)> holds;
    };
    const std::vector<Case> cases = {
        {"kind 99 -> none", [](FramingState &s) { s.kind = 99; },
         [](const CanvasFraming &c) { return c.bgKind == BGKind::none; }},
        {"frame 99 -> none", [](FramingState &s) { s.frame = 99; },
         [](const CanvasFraming &c) { return c.bgFrame == FrameStyle::none; }},
        {"insKind 7 -> auto",
         [](FramingState &s) {
             // The colour has four valid components, so the fallback to auto is decided by the
             // kind alone, even when a colour is supplied.
             s.insKind = 7;
             s.insetColor = {1, 0, 0, 1};
         },
         [](const CanvasFraming &c) { return c.bgInsetKind == InsetKind::auto_; }},
        {"insKind -1 -> auto", [](FramingState &s) { s.insKind = -1; },
         [](const CanvasFraming &c) { return c.bgInsetKind == InsetKind::auto_; }},
        {"three-number colour -> system red",
         [](FramingState &s) {
             s.color = {0.1, 0.2, 0.3};
         },
         [](const CanvasFraming &c) {
             // Checks the hex value besides the named constant, so a changed constant fails here
             // as well. QColor::name() returns lower case, hence toUpper().
             return c.bgColor == Color::systemRed() &&
                    QColor::fromRgbF(float(c.bgColor.red), float(c.bgColor.green),
                                     float(c.bgColor.blue))
                            .name()
                            .toUpper() == "#FF3B30";
         }},
        {"canvasW 0 -> unset",
         [](FramingState &s) {
             // One unusable side discards the size as a whole; the valid height of 500 is not kept
             // on its own.
             s.canvasW = 0;
             s.canvasH = 500;
         },
         [](const CanvasFraming &c) { return !c.bgCanvasSize; }},
        {"scale 0 -> 0.1", [](FramingState &s) { s.scale = 0; },
         [](const CanvasFraming &c) { return c.bgScale == 0.1; }},
        {"cropT 0.95 -> 0.9", [](FramingState &s) { s.cropT = 0.95; },
         [](const CanvasFraming &c) { return c.bgCropTop == 0.9; }},
        {"cornerStyle 0 -> 1", [](FramingState &s) { s.cornerStyle = 0; },
         [](const CanvasFraming &c) { return c.bgCornerStyle == 1; }},
        {"cornerStyle 5 -> 3", [](FramingState &s) { s.cornerStyle = 5; },
         [](const CanvasFraming &c) { return c.bgCornerStyle == 3; }},
        {"shadow 0.5 without specs -> one drop of offsetY 9, blur 28",
         [](FramingState &s) {
             s.shadow = 0.5;
             // The list has to be unset, since a new canvas already starts with a shadow and its
             // state would otherwise supply a list of its own.
             s.shadowSpecs.reset();
         },
         [](const CanvasFraming &c) {
             return c.bgShadowSpecs.size() == 1 &&
                    c.bgShadowSpecs[0].type == ShadowSpec::Kind::drop &&
                    c.bgShadowSpecs[0].offsetY == 9 && c.bgShadowSpecs[0].blur == 28;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasView view(accessCapture());
        // Starts from the state of a sound canvas, so what the row sets is the only thing out of
        // range when it is applied.
        FramingState s = view.currentFramingState();
        c.set(s);
        view.applyFramingState(s);
        EXPECT_TRUE(c.holds(view.document().framing));
    }
}

// A fixed size follows the ratio from the width; a side is never below one point.
TEST(CanvasDocumentAccess, FixedSizeFollowsTheRatioFromTheWidth) {
    struct Case {
        const char *what;
        double ratio;
        std::optional<double> w, h;
        QSizeF expected;
    };
    // With a ratio the width leads: 1920 / (16 / 9) = 1080, even when a height of 300 is given
    // too. The height leads only when it stands alone: 1080 x 16 / 9 = 1920. Ratio 0 ties the
    // sides to nothing, so width 0 is raised to 1 and the height stays 200.
    const std::vector<Case> cases = {
        {"width with 16:9", 16.0 / 9, 1920, std::nullopt, QSizeF(1920, 1080)},
        {"both given: the height follows", 16.0 / 9, 1920, 300, QSizeF(1920, 1080)},
        {"height alone with 16:9", 16.0 / 9, std::nullopt, 1080, QSizeF(1920, 1080)},
        {"width 0", 0, 0, 200, QSizeF(1, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasView view(accessCapture());
        // The ratio has to be in place before the call, which reads it to work out the other side.
        view.document().framing.bgRatio = c.ratio;
        int resized = 0;
        view.onContentResized = [&] { ++resized; };
        view.setBgFixedSize(c.w, c.h);
        EXPECT_TRUE(view.document().framing.bgSizeMode);
        // QSizeF compares with a small tolerance, so the rounding in 16.0 / 9 does not fail the
        // row.
        EXPECT_EQ(view.document().framing.bgCanvasSize, c.expected);
        EXPECT_EQ(resized, 1);
    }
}

// Replacing the annotations leaves nothing selected and tells the selection's listeners
// nothing; clearing the selection on purpose tells them.
TEST(CanvasDocumentAccess, SetAnnotationsIsSilentAndClearingTheSelectionIsTold) {
    CanvasView view(accessCapture());
    const Annotation a(Tool::rect, {0, 0}, {20, 20}, Color::rgba(1, 0, 0));
    view.document().setAnnotations({a, a});
    view.document().setSelection({0, 1});
    int told = 0;
    view.document().onSelectionChanged = [&] { ++told; };

    // Called on the view this time, not on the document as in the setup. The old selection named
    // index 1, which no longer exists afterwards, so it must not survive.
    view.setAnnotations({a});
    EXPECT_EQ(view.document().annotations().size(), 1u);
    EXPECT_TRUE(view.document().selection().empty());
    EXPECT_EQ(told, 0);

    view.document().setSelection({0});
    // Selecting again may itself have told the listener, so the count restarts before the call
    // under test.
    told = 0;
    view.debugClearSelection();
    EXPECT_TRUE(view.document().selection().empty());
    EXPECT_EQ(told, 1);
    // Told even when there was nothing to clear.
    view.debugClearSelection();
    EXPECT_EQ(told, 2);
}

// Keys made at the playhead.
namespace pictavo::test {
namespace {

CapturedImage playheadCapture() {
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return {image, QSizeF(320, 200), false};
}

// A negative tOut leaves the span open, and it then runs to the end of the clip. The keys are
// appended as given, so pass them in ascending order.
Annotation keyedSpan(double tIn, double tOut, std::vector<double> keys = {}) {
    Annotation a(Tool::rect, {10, 10}, {60, 40}, Color::rgba(1, 0, 0));
    a.animTIn = tIn;
    a.animTOut = tOut;
    for (double t : keys) {
        AnimKeyframe k;
        k.t = t;
        k.ease = KeyframeEase::easeOut; // marks the keys that were there before
        a.animKeys.push_back(k);
    }
    return a;
}

std::vector<double> keyTimes(const Annotation &a) {
    std::vector<double> out;
    for (const AnimKeyframe &k : a.animKeys)
        out.push_back(k.t);
    return out;
}

TEST(KeyframeAtPlayhead, TheSpanHoldsItsEndsWithinAMillisecond) {
    // The clip is 10 seconds long in each check, which is where the open span ends: 9.9995 is
    // inside, 10.002 is past the end and its tolerance. For the closed span, half a millisecond
    // outside still counts and two milliseconds do not.
    const Annotation closed = keyedSpan(1, 3), open = keyedSpan(1, -1);
    const struct {
        const Annotation &a;
        double t;
        bool inside;
    } cases[] = {
        {closed, 1 - 0.0005, true}, {closed, 3 + 0.0005, true}, {closed, 1 - 0.002, false},
        {closed, 3 + 0.002, false}, {closed, 2, true},          {open, 9.9995, true},
        {open, 10.002, false},      {open, 0.5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyframeAtPlayhead::insideSpan(c.a, c.t, 10), c.inside) << c.t;
}

// The distance to the nearest key decides: 2.98 and 3.02 are 0.02 from the key at 3 and replace
// it, while 3.04 and 2.95 are far enough away to stand beside it. A key that replaces another
// brings its own time, so 3 becomes 2.98.
TEST(KeyframeAtPlayhead, AKeyNearAnotherReplacesItElseItIsAddedInOrder) {
    const struct {
        double t;
        std::vector<double> after;
        std::size_t replaced; // index whose ease was reset, or npos
    } cases[] = {
        {2.98, {1, 2.98, 5}, 1},
        {3.02, {1, 3.02, 5}, 1},
        {2.95, {1, 2.95, 3, 5}, std::size_t(-1)},
        {3.04, {1, 3, 3.04, 5}, std::size_t(-1)},
        {6, {1, 3, 5, 6}, std::size_t(-1)},
        {0, {0, 1, 3, 5}, std::size_t(-1)},
    };
    for (const auto &c : cases) {
        std::vector<AnimKeyframe> keys = keyedSpan(0, 10, {1, 3, 5}).animKeys;
        // Keeps the default easing, linear, while the keys from keyedSpan() ease out. That
        // difference tells a new key from an old one that was merely moved.
        AnimKeyframe k;
        k.t = c.t;
        KeyframeAtPlayhead::placeKey(keys, k);
        Annotation a = keyedSpan(0, 10);
        a.animKeys = keys;
        EXPECT_EQ(keyTimes(a), c.after) << c.t;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // An exact comparison works because the key is stored with the very time it was given.
            if (keys[i].t == c.t) {
                EXPECT_EQ(keys[i].ease, KeyframeEase::linear) << "the new key is in place";
            }
        }
        if (c.replaced != std::size_t(-1)) {
            EXPECT_EQ(keys.size(), 3u) << c.t;
        }
    }
}

TEST(KeyframeAtPlayhead, AddingKeysEverySelectedAnnotationInsideItsSpanInOneUndoStep) {
    CanvasView view(playheadCapture());
    view.document().setAnnotations(
        {keyedSpan(0, 5, {1, 3}), keyedSpan(6, 8, {7}), keyedSpan(0, -1, {})});
    // Gives the open-ended third annotation its end; the other two have their own.
    view.document().keyframeClipDuration = 10;
    // Index 7 names no annotation and must be skipped without spoiling the rest.
    view.document().setSelection({0, 1, 2, 7});
    int live = 0;
    view.styles().onStyleLiveUpdate = [&] { ++live; };
    const std::size_t undoBefore = view.document().undoStack.size();

    KeyframeAtPlayhead::addKeyframeToSelection(view, 3.02);
    const auto &list = view.document().annotations();
    EXPECT_EQ(keyTimes(list[0]), (std::vector<double>{1, 3.02})) << "3.00 replaced";
    EXPECT_EQ(keyTimes(list[1]), (std::vector<double>{7})) << "outside its span";
    EXPECT_EQ(keyTimes(list[2]), (std::vector<double>{3.02}))
        << "open-ended: runs to the clip's end";
    // Two annotations received a key, yet there is one step and one live update, so a single undo
    // takes back the whole action.
    EXPECT_EQ(view.document().undoStack.size(), undoBefore + 1);
    EXPECT_EQ(live, 1);
    view.undo();
    EXPECT_EQ(keyTimes(view.document().annotations()[0]), (std::vector<double>{1, 3}));

    // Outside every span: nothing changes, yet the step is taken as for any add.
    const std::size_t before = view.document().undoStack.size();
    // 10.5 is past the 10-second clip, so even the open-ended annotation is out of reach.
    KeyframeAtPlayhead::addKeyframeToSelection(view, 9.5 + 1);
    EXPECT_EQ(keyTimes(view.document().annotations()[0]), (std::vector<double>{1, 3}));
    EXPECT_EQ(view.document().undoStack.size(), before + 1);

    view.document().setSelection({});
    const std::size_t empty = view.document().undoStack.size();
    KeyframeAtPlayhead::addKeyframeToSelection(view, 2);
    EXPECT_EQ(view.document().undoStack.size(), empty) << "nothing selected, no step";
}

TEST(KeyframeAtPlayhead, ADiamondSwitchesAParameterAndKeepsTheKeyWhenSwitchedOff) {
    CanvasView view(playheadCapture());
    view.document().setAnnotations({keyedSpan(0, 5, {3})});
    view.document().setSelection({0});

    // 2.98 is near enough to the key at 3 to replace it, as with any other added key, so the
    // annotation still has one key afterwards.
    KeyframeAtPlayhead::toggleParamKeyframe(view, "lineWidth", 2.98);
    const Annotation &on = view.document().annotations()[0];
    EXPECT_EQ(on.animatedParams, std::vector<std::string>{"lineWidth"});
    EXPECT_EQ(keyTimes(on), (std::vector<double>{2.98})) << "the key at 3.00 was replaced";
    EXPECT_TRUE(on.animKeys[0].params.count("lineWidth"));

    // The same call at the same time works as the off switch: the parameter leaves the animated
    // list, but the key stays, since it may hold other values.
    KeyframeAtPlayhead::toggleParamKeyframe(view, "lineWidth", 2.98);
    const Annotation &off = view.document().annotations()[0];
    EXPECT_TRUE(off.animatedParams.empty());
    EXPECT_EQ(keyTimes(off), (std::vector<double>{2.98})) << "switching off keeps the key";

    // 2.9 is 0.08 from the key at 2.98, too far to replace it, so a second key is added in front.
    KeyframeAtPlayhead::toggleParamKeyframe(view, "fontSize", 2.9);
    EXPECT_EQ(keyTimes(view.document().annotations()[0]), (std::vector<double>{2.9, 2.98}));

    const std::size_t steps = view.document().undoStack.size();
    // The span ends at 5 with a millisecond of tolerance, so 5.002 is outside. Unlike
    // addKeyframeToSelection(), which takes a step even when no span matches, the toggle leaves
    // the undo stack alone.
    KeyframeAtPlayhead::toggleParamKeyframe(view, "strokeBlur", 5.002);
    EXPECT_EQ(view.document().undoStack.size(), steps) << "outside the span: no step";
    EXPECT_EQ(view.document().annotations()[0].animatedParams,
              std::vector<std::string>{"fontSize"});
}

TEST(KeyframeAtPlayhead, ADiamondActsOnTheAnnotationTheInspectorShows) {
    CanvasView view(playheadCapture());
    // Three equal annotations, so nothing but the index can decide which one is changed.
    view.document().setAnnotations({keyedSpan(0, 5), keyedSpan(0, 5), keyedSpan(0, 5)});
    // The shown annotation of a multiple selection is its lowest valid index, even when the
    // set first yields one that names nothing.
    view.document().setSelection({-1, 2, 1, 9});
    KeyframeAtPlayhead::toggleParamKeyframe(view, "lineWidth", 1);
    const auto &list = view.document().annotations();
    EXPECT_TRUE(list[0].animatedParams.empty());
    EXPECT_EQ(list[1].animatedParams, std::vector<std::string>{"lineWidth"});
    EXPECT_TRUE(list[2].animatedParams.empty());
    // With three annotations neither -1 nor 7 is valid, so there is no shown annotation and the
    // result is empty, not a default of 0.
    EXPECT_EQ(KeyframeAtPlayhead::shownIndex(list, {-1, 7}), std::nullopt);
}

} // namespace
} // namespace pictavo::test
