/*
 * Tests the small controls around the timeline by sending them events directly and by measuring
 * what they paint. The slider tests render at four pixels per point, look for the first and last
 * pixel of a colour, and divide by four to get back to points. The hover button and split handle
 * tests use `sendEvent`, which delivers at once, so the state can be checked on the next line
 * without an event loop. The rest compare theme colours, cached symbol pixmaps and height limits.
 */
#include "TimelineTestSupport.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "video/timeline/TLFaderCell.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TLSliderCell.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoSplitHandle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSlider>

namespace pictavo::test {
namespace {

// Comparing addresses proves that two names return one shared object, which equal values alone
// would not. The checks without `&` compare only the colour values.
TEST(TLTheme, SharedColoursAreTheSameObjects) {
    EXPECT_EQ(&TLTheme::selRing(), &TLTheme::brand());
    EXPECT_EQ(&TLTheme::brand(), &EditorTheme::accent());
    EXPECT_EQ(&TLTheme::panelBg(), &EditorTheme::timelineBg());
    EXPECT_EQ(&TLTheme::minimapBg(), &EditorTheme::timelineBg());
    EXPECT_EQ(&TLTheme::vuGreen(), &TLTheme::bgmGreen());
    EXPECT_EQ(TLTheme::waveBlue(), TLTheme::bgmGreenWave());
    EXPECT_EQ(TLTheme::hairline(), QColor::fromRgbF(1, 1, 1, 0.07f));
    // `rgb()` leaves the alpha out, so the opacity is checked separately. The tolerance is needed
    // because QColor stores 0.45 as a 16-bit integer.
    EXPECT_EQ(TLTheme::bgmBorder().rgb(), TLTheme::bgmGreen().rgb());
    EXPECT_NEAR(TLTheme::bgmBorder().alphaF(), 0.45, 1e-4);
}

TEST(TLHoverButton, HoverLightsOnlyWhileEnabled) {
    TLHoverButton b;
    b.resize(30, 24);
    auto enter = [&] {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&b, &e);
    };
    auto leave = [&] {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&b, &e);
    };
    const QColor hoverFill = QColor::fromRgbF(1, 1, 1, 0.08f);
    // The result is empty when there is nothing to fill, which is different from a transparent
    // colour.
    EXPECT_FALSE(b.fillColor());
    enter();
    EXPECT_TRUE(b.hovering());
    EXPECT_EQ(b.fillColor(), hoverFill);
    // Disabled under the pointer: still hovering until it leaves, drawn without the fill.
    b.setEnabled(false);
    EXPECT_TRUE(b.hovering());
    EXPECT_FALSE(b.fillColor());
    const QImage img = renderWidget(&b);
    // The centre of the 30 x 24 button must be fully transparent, which shows that painting
    // follows `fillColor` and not the hover flag.
    EXPECT_EQ(img.pixelColor(15, 12).alpha(), 0);
    leave();
    EXPECT_FALSE(b.hovering());
    // The leave above was needed first: without it the flag from the earlier enter would still be
    // set and this would prove nothing.
    enter();
    EXPECT_FALSE(b.hovering()); // a disabled button never lights
    // A persistent background shows whatever the state.
    b.setPersistentBg(QColor(10, 132, 255));
    EXPECT_EQ(b.fillColor(), QColor(10, 132, 255));
    const QImage lit = renderWidget(&b);
    EXPECT_EQ(lit.pixelColor(15, 12), QColor(10, 132, 255));
    EXPECT_LT(lit.pixelColor(0, 0).alpha(), 128); // rounded corners
    b.setEnabled(true);
    enter();
    // Enabled and hovered, the button would now use the hover fill, so this shows that the
    // persistent colour wins.
    EXPECT_EQ(b.fillColor(), QColor(10, 132, 255));
}

// The knob drawn by the fader look on an EditorMixerSlider: 13 x 20, centred on the control,
// with a 7-point grip line across its middle.
TEST(TLFaderCell, KnobShapeAndGripOnTheMixerSlider) {
    EditorMixerSlider slider(Qt::Vertical);
    TLSliderLook::install(&slider, new TLFaderCell);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(21, 160);
    // Qt's sliders use this length to turn pointer positions into values, so it has to match the
    // height of the painted knob.
    EXPECT_EQ(slider.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider), 20);
    const QImage img = renderWidget(&slider, 4);
    const QColor knob = TLTheme::faderKnob();
    // Scan the knob's middle column and row (4 px per point).
    int top = -1, bottom = -1, left = -1, right = -1, gripL = -1, gripR = -1;
    // The middle of the 21-point width, pixel column 42 of 84.
    const int cx = int(10.5 * 4);
    for (int y = 0; y < img.height(); ++y)
        if (sameRgb(img.pixelColor(cx, y), knob, 2)) {
            // Keeps the first match and lets `bottom` follow the last one, so the grip line's
            // different colour in between does not split the knob.
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    const int cy = (top + bottom) / 2;
    // For a knob 80 pixels high this is 79 / 4 = 19 pixels below its top.
    const int knobRow = top + (bottom - top) / 4; // below the rounded corners, above the grip
    for (int x = 0; x < img.width(); ++x) {
        if (sameRgb(img.pixelColor(x, knobRow), knob, 2)) {
            left = left < 0 ? x : left;
            right = x;
        }
        // The grip is clearly darker than the knob. The lower limit leaves out the transparent
        // pixels beside the knob, which read as black with lightness 0.
        if (img.pixelColor(x, cy).lightness() < knob.lightness() - 40 &&
            img.pixelColor(x, cy).lightness() > 60) {
            gripL = gripL < 0 ? x : gripL;
            gripR = x;
        }
    }
    // Both ends are inclusive, hence the + 1: 80 rows have a difference of 79 and give 20 points.
    EXPECT_NEAR((bottom - top + 1) / 4.0, 20, 0.5);
    EXPECT_NEAR((right - left + 1) / 4.0, 13, 0.5);
    // Dividing by 8 averages the two edges and converts to points in one step. A centred knob
    // covers pixels 16 to 67, and (16 + 67 + 1) / 8 = 10.5.
    EXPECT_NEAR((left + right + 1) / 8.0, 10.5, 0.3); // centred across the 21-point control
    EXPECT_NEAR((gripR - gripL + 1) / 4.0, 7, 0.5);
    // The bar: 3 points wide, in the track colour, above the knob.
    const QColor bar = img.pixelColor(cx, 10 * 4);
    EXPECT_GT(bar.alpha(), 0);
    // Three points left of the centre is outside the bar's half width of 1.5, so nothing may be
    // painted there.
    EXPECT_EQ(img.pixelColor(cx - 3 * 4, 10 * 4).alpha(), 0);
    // The shadow darkens below the knob, not above it.
    EXPECT_GT(img.pixelColor(cx, bottom + 3).alpha(), img.pixelColor(cx, top - 3).alpha());
}

TEST(TLSliderCell, RoundKnobOnAThinBar) {
    QSlider slider(Qt::Horizontal);
    TLSliderLook::install(&slider, new TLSliderCell);
    slider.setRange(0, 100);
    // The lowest value parks the knob at the left end, which leaves the bar bare at 100 points,
    // where it is measured below.
    slider.setValue(0);
    slider.resize(120, 20);
    const QImage img = renderWidget(&slider, 4);
    const QColor knob = TLTheme::faderKnob();
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < img.width(); ++x)
        if (sameRgb(img.pixelColor(x, 10 * 4), knob, 2)) {
            left = left < 0 ? x : left;
            right = x;
        }
    // Stops the test if no knob pixel was found, because `cx` would then be -1, outside the image.
    ASSERT_GE(left, 0);
    const int cx = (left + right) / 2;
    for (int y = 0; y < img.height(); ++y)
        if (sameRgb(img.pixelColor(cx, y), knob, 2)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_NEAR((right - left + 1) / 4.0, 12, 0.5);
    EXPECT_NEAR((bottom - top + 1) / 4.0, 12, 0.5);
    EXPECT_NEAR((top + bottom + 1) / 8.0, 10, 0.3);
    // The bar is 3 points high around the middle, where the knob is not.
    const int barX = 100 * 4;
    int barTop = -1, barBottom = -1;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(barX, y).alpha() > 20) {
            barTop = barTop < 0 ? y : barTop;
            barBottom = y;
        }
    EXPECT_NEAR((barBottom - barTop + 1) / 4.0, 3, 0.5);
}

TEST(TrackHeaderSymbols, TintedOnceAndCached) {
    const QPixmap eye = TrackHeaderColumn::tintedSymbol("eye", 9, QSizeF(12, 11), Qt::red);
    ASSERT_FALSE(eye.isNull());
    // Twelve by eleven points become 24 x 22 pixels, so the pixmap is made at a device pixel ratio
    // of 2.
    EXPECT_EQ(eye.size(), QSize(24, 22));
    EXPECT_EQ(eye.deviceIndependentSize(), QSizeF(12, 11));
    // An equal key means the same cached pixmap came back. The size 12.7 x 11.2 must therefore
    // count as 12 x 11, cut down and not rounded, since rounding would give 13.
    EXPECT_EQ(eye.cacheKey(),
              TrackHeaderColumn::tintedSymbol("eye", 9, QSizeF(12.7, 11.2), Qt::red).cacheKey());
    const QImage img = eye.toImage();
    int red = 0, other = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Only nearly opaque pixels count, as the colour of faint edge pixels is inexact. Any
            // solid pixel that is not red means the tint missed part of the symbol.
            if (c.alpha() > 200)
                ++(c.red() > 240 && c.green() < 20 ? red : other);
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(other, 0);
    for (const char *name : {"film", "eye.slash", "text.bubble", "waveform", "lock", "lock.fill",
                             "arrow.up.right", "square.on.circle"})
        EXPECT_FALSE(TrackHeaderColumn::tintedSymbol(name, 11, QSizeF(13, 13), Qt::white).isNull())
            << name;
    // An unknown name gives a null pixmap, which a caller can test for.
    EXPECT_TRUE(
        TrackHeaderColumn::tintedSymbol("no.such.symbol", 9, QSizeF(9, 9), Qt::white).isNull());
}

TEST(VideoSplitHandle, StepsAreReportedUpPositiveAndTheBarIsBounded) {
    VideoSplitHandle handle;
    handle.resize(400, 6);
    std::vector<double> steps;
    handle.onDrag = [&](double dy) { steps.push_back(dy); };
    auto send = [&](QEvent::Type type, double y) {
        // The same point serves as local, window and global position. Qt reports the buttons still
        // held after an event, so a release carries none.
        QMouseEvent e(type, QPointF(100, y), QPointF(100, y), QPointF(100, y), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&handle, &e);
    };
    send(QEvent::MouseMove, 0); // no press: nothing
    send(QEvent::MouseButtonPress, 3);
    send(QEvent::MouseMove, -7);
    send(QEvent::MouseMove, 13);
    send(QEvent::MouseButtonRelease, 13);
    // The release clears the stored position, so the move to 40 after it adds no step.
    EXPECT_FALSE(handle.lastWindowY());
    send(QEvent::MouseMove, 40);
    // Each step is measured from the previous event, not from the press: 3 - (-7) = 10 upwards,
    // then -7 - 13 = -20 downwards.
    EXPECT_EQ(steps, (std::vector<double>{10, -20}));
    EXPECT_EQ(handle.cursor().shape(), Qt::SizeVerCursor);

    // In order: 200 + 50 fits, 1200 is cut to the upper limit of 465 for a container of 600, -300
    // is raised to the minimum of 140, and in a container of only 200 the result is still that
    // minimum.
    struct Case {
        double height, dy, container, result;
    } cases[] = {
        {200, 50, 600, 250}, {200, 1000, 600, 465}, {200, -500, 600, 140}, {200, 10, 200, 140}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VideoSplitHandle::resizedBarHeight(c.height, c.dy, c.container), c.result);
}

} // namespace
} // namespace pictavo::test
