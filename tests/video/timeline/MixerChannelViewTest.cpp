#include "video/timeline/MixerChannelView.h"
#include "TimelineTestSupport.h"
#include "foundation/AppLanguage.h"
#include "foundation/Localization.h"
#include "kit/video/EditorVideoControls.h"
#include "video/timeline/DBScaleView.h"
#include "video/timeline/MixerStripTitle.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/VUMeterView.h"

#include <QLabel>

namespace pictavo::test {
namespace {

// A 10 x 100 meter painted at 1 pixel per point; rows counted from the bottom.
QImage meterImage(double level, double hold) {
    VUMeterView meter;
    meter.resize(10, 100);
    meter.setLevel(level);
    meter.setPeakHold(hold);
    return renderWidget(&meter);
}

QColor fromBottom(const QImage &img, double fraction) {
    return img.pixelColor(5, img.height() - 1 - int(fraction * img.height()));
}

// Rows (from the top) that are near white: the peak-hold line.
std::vector<int> whiteRows(const QImage &img) {
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(5, y).lightness() > 240)
            rows.push_back(y);
    return rows;
}

TEST(VUMeter, LitPartAndColourZones) {
    const QColor off = TLTheme::withAlpha(TLTheme::vuOff(), 1);
    const QImage full = meterImage(1.3, 0);
    struct Zone {
        double at;
        QColor colour;
    } zones[] = {{0.3, TLTheme::vuGreen()}, {0.7, TLTheme::vuYellow()}, {0.95, TLTheme::vuRed()}};
    for (const Zone &z : zones)
        EXPECT_TRUE(sameRgb(fromBottom(full, z.at), z.colour))
            << z.at << " " << fromBottom(full, z.at).name().toStdString();
    EXPECT_TRUE(whiteRows(full).empty());

    const QImage dark = meterImage(-0.2, 0.8);
    for (double f : {0.02, 0.3, 0.7, 0.98})
        EXPECT_TRUE(sameRgb(fromBottom(dark, f), off, 12)) << f;
    EXPECT_TRUE(whiteRows(dark).empty()); // no hold line while the level is silent

    // Lit to 0.3: green below, covered above; the cover stays fixed colours below it.
    const QImage part = meterImage(0.3, 0);
    EXPECT_TRUE(sameRgb(fromBottom(part, 0.2), TLTheme::vuGreen()));
    EXPECT_TRUE(sameRgb(fromBottom(part, 0.5), off, 12));
}

TEST(VUMeter, PeakHoldLine) {
    struct Case {
        double level, hold;
        std::vector<int> rows; // from the top of a 100-point meter
    } cases[] = {
        {0, 0.5, {}},         // silent: no line
        {0.01, 0.5, {50}},    // bottom edge at 0.5 x 100 - 1 from the bottom
        {0.01, 1.0, {0}},     // one point under the top edge
        {0.01, 0.02, {}},     // too low a hold
        {0.0011, 0.021, {98}} // just above both limits
    };
    for (const Case &c : cases)
        EXPECT_EQ(whiteRows(meterImage(c.level, c.hold)), c.rows) << c.level << " " << c.hold;
}

TEST(DBScale, LabelsAreEvenlySpacedAndKeptInside) {
    EXPECT_EQ(DBScaleView::labels(),
              (QStringList{"0", "-5", "-10", "-15", "-20", "-30", "-40", "-50"}));
    EXPECT_DOUBLE_EQ(DBScaleView::labelTop(0, 10, 140), 0);   // clamped at the top
    EXPECT_DOUBLE_EQ(DBScaleView::labelTop(1, 10, 140), 15);  // 20 - 5
    EXPECT_DOUBLE_EQ(DBScaleView::labelTop(7, 10, 140), 130); // clamped at the bottom
    EXPECT_DOUBLE_EQ(DBScaleView::labelTop(3, 10, 5), 0);     // never above the top
}

TEST(MixerStrip, WidthsTitleAndFader) {
    MixerChannelView plain(0, "Music", 1.0, false, true, false, false);
    MixerChannelView scaled(-1, "Master", 1.0, false, false, true, true);
    plain.resize(plain.width(), 200);
    scaled.resize(scaled.width(), 200);
    plain.show();
    scaled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scaled));
    EXPECT_EQ(plain.width(), 56);
    EXPECT_EQ(scaled.width(), 76);
    EXPECT_EQ(plain.scale(), nullptr);
    ASSERT_NE(scaled.scale(), nullptr);
    // The scale sits between the fader and the meters, all spanning the row's height.
    const QRect fader = scaled.fader()->geometry();
    const QRect scale = scaled.scale()->geometry();
    const QRect meterL = scaled.meterL()->geometry();
    const QRect meterR = scaled.meterR()->geometry();
    EXPECT_EQ(fader.width(), 15);
    EXPECT_EQ(scale.width(), 17);
    EXPECT_EQ(meterL.width(), 6);
    EXPECT_EQ(scale.left(), fader.right() + 1 + 4);
    EXPECT_EQ(meterL.left(), scale.right() + 1 + 4);
    EXPECT_EQ(meterR.left(), meterL.right() + 1 + 4);
    for (const QRect &r : {scale, meterL, meterR}) {
        EXPECT_EQ(r.top(), fader.top());
        EXPECT_EQ(r.height(), fader.height());
    }
    EXPECT_GT(fader.height(), 100);
    EXPECT_EQ(scaled.clipIndex(), -1);
    EXPECT_EQ(scaled.fader()->accessibleName(), LE(QStringLiteral("音量")) + " · Master");
    EXPECT_EQ(scaled.fader()->orientation(), Qt::Vertical);

    // The master's title is its plain name; another strip's starts with the blue dot.
    const auto *masterTitle = static_cast<MixerStripTitle *>(scaled.titleView());
    EXPECT_TRUE(masterTitle->isMaster());
    const QImage masterImg = renderWidget(scaled.titleView());
    const QImage plainImg = renderWidget(plain.titleView());
    int whiteish = 0, blue = 0;
    for (int y = 0; y < masterImg.height(); ++y)
        for (int x = 0; x < masterImg.width(); ++x) {
            const QColor c = masterImg.pixelColor(x, y);
            if (c.alpha() > 150 && std::abs(c.red() - c.blue()) < 4 && c.red() > 200)
                ++whiteish;
            if (c.alpha() > 150 && c.blue() - c.red() > 40)
                ++blue;
        }
    EXPECT_GT(whiteish, 5);
    EXPECT_EQ(blue, 0);
    int plainBlue = 0;
    for (int y = 0; y < plainImg.height(); ++y)
        for (int x = 0; x < plainImg.width(); ++x) {
            const QColor c = plainImg.pixelColor(x, y);
            if (c.alpha() > 150 && c.blue() - c.red() > 40)
                ++plainBlue;
        }
    EXPECT_GT(plainBlue, 5);
}

TEST(MixerStrip, PercentageAndMutedText) {
    struct Case {
        double volume;
        const char *text;
    } cases[] = {{0.5, "50%"}, {1.0, "100%"}, {2.0, "200%"}, {0.004, "0%"}, {0.006, "1%"}};
    for (const Case &c : cases) {
        MixerChannelView strip(0, "Music", c.volume, false, false, false, false);
        EXPECT_EQ(strip.pctLabel()->text(), c.text) << c.volume;
    }

    MixerChannelView muted(2, "Voice", 1.5, true, false, false, false);
    std::vector<double> reported;
    muted.onVolume = [&](double v) { reported.push_back(v); };
    EXPECT_EQ(muted.pctLabel()->text(), LE(QStringLiteral("ミュート中")));
    EXPECT_EQ(muted.pctLabel()->palette().color(QPalette::WindowText), QColor(255, 69, 58));
    muted.fader()->setValue(500);
    EXPECT_EQ(reported, std::vector<double>{0.5});
    EXPECT_EQ(muted.pctLabel()->text(), LE(QStringLiteral("ミュート中")));

    // A drag of an unmuted fader reports each value and refreshes the label.
    MixerChannelView strip(0, "Music", 1.0, false, false, false, false);
    strip.onVolume = [&](double v) { reported.push_back(v); };
    strip.fader()->setValue(1234);
    EXPECT_DOUBLE_EQ(reported.back(), 1.234);
    EXPECT_EQ(strip.pctLabel()->text(), "123%");
}

TEST(MixerStrip, MutedTextIsLocalisedAndTruncatedInANarrowStrip) {
    const AppLanguage before = L10n::shared().language();
    L10n::shared().setLanguage(AppLanguage::ja);
    MixerChannelView ja(0, "Music", 1.0, true, false, false, false);
    EXPECT_EQ(ja.pctLabel()->text(), QStringLiteral("ミュート中"));
    L10n::shared().setLanguage(AppLanguage::en);
    MixerChannelView en(0, "A very long channel name indeed", 1.0, true, false, false, false);
    EXPECT_EQ(en.pctLabel()->text(), QStringLiteral("Muted"));
    L10n::shared().setLanguage(before);
    en.resize(56, 160);
    en.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&en));
    // The long title stays inside the strip's 48-point column.
    EXPECT_LE(en.titleView()->width(), 48);
    EXPECT_GE(en.titleView()->x(), 4);
}

} // namespace
} // namespace pictavo::test
