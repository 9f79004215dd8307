// The histogram behind the tone curve, and the colour panel's curve tab that refreshes it.
#include "editor/inspector/CurveHistogram.h"
#include "../EditorTestSupport.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/tabs/InspectorTabBar.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

QImage filled(QSize size, QColor colour) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// The bins that are not zero, as (index, value).
std::vector<std::pair<int, float>> occupied(const std::vector<float> &bins) {
    std::vector<std::pair<int, float>> out;
    for (int i = 0; i < int(bins.size()); ++i)
        if (bins[std::size_t(i)] != 0)
            out.emplace_back(i, bins[std::size_t(i)]);
    return out;
}

TEST(CurveHistogram, BinsOfPlainImages) {
    using Bins = std::vector<std::pair<int, float>>;
    struct Case {
        const char *name;
        QImage image;
        Bins expected;
    } cases[] = {
        {"black", filled({300, 200}, Qt::black), Bins{{0, 1.f}}},
        // 255 × 0.25 = 63.75: the last bin.
        {"white", filled({300, 200}, Qt::white), Bins{{63, 1.f}}},
        // Premultiplied: a transparent area counts as black.
        {"transparent", filled({50, 50}, Qt::transparent), Bins{{0, 1.f}}},
        // Pure green: 0.7152 × 255 × 0.25 = 45.6.
        {"green", filled({10, 10}, QColor(0, 255, 0)), Bins{{45, 1.f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bins = CurveHistogram::compute(c.image);
        ASSERT_EQ(bins.size(), 64u);
        EXPECT_EQ(occupied(bins), c.expected);
    }
    EXPECT_TRUE(CurveHistogram::compute(QImage()).empty());
}

TEST(CurveHistogram, HalvesAreNormalisedByTheLargestBin) {
    // Three quarters black, one quarter white (the scaled edge blends into a middle bin).
    QImage img = filled({96, 96}, Qt::black);
    QPainter(&img).fillRect(0, 72, 96, 24, Qt::white);
    const auto bins = CurveHistogram::compute(img);
    EXPECT_EQ(bins[0], 1.f);
    EXPECT_NEAR(bins[63], 1.f / 3, 0.02);
}

TEST(CurveHistogram, ScaledRows) {
    struct Case {
        QSize size;
        int rows;
    } cases[] = {{{1, 10}, 960}, {{96, 48}, 48}, {{1920, 1080}, 54},
                 {{200, 1}, 1},  {{0, 5}, 480},  {{10, 0}, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(CurveHistogram::scaledRows(c.size), c.rows)
            << c.size.width() << "x" << c.size.height();
}

TEST(ColourPanelCurve, TheCurveTabRefreshesTheHistogramAndTheBasicTabDoesNot) {
    QImage white(120, 80, QImage::Format_ARGB32);
    white.fill(Qt::white);
    auto canvas = test::openCanvas(CapturedImage(white, QSizeF(120, 80)));
    AnnotationInspector::Hooks hooks;
    hooks.canvas = [&] { return canvas.get(); };
    AnnotationInspector inspector(std::move(hooks), nullptr);
    inspector.build();
    auto *tabs = inspector.rows().as<InspectorTabBar>("colorPanelTabs");
    auto *curve = inspector.rows().as<ToneCurveView>("videoToneCurve");
    ASSERT_TRUE(tabs && curve && tabs->onSelect);
    tabs->onSelect(0);
    EXPECT_TRUE(curve->histogram.empty());
    tabs->onSelect(1);
    ASSERT_EQ(curve->histogram.size(), 64u);
    EXPECT_EQ(curve->histogram[63], 1.f);
    // Back on the sliders the histogram is left as it was.
    curve->histogram.clear();
    tabs->onSelect(0);
    EXPECT_TRUE(curve->histogram.empty());

    // The document's curve: the straight diagonal is stored as no curve, anything else as given.
    curve->model().onChanged({{0, 0}, {1, 1}});
    EXPECT_TRUE(canvas->document().framing.imageColor.curve.empty());
    curve->model().onChanged({{1, 1}, {0, 0}});
    EXPECT_EQ(canvas->document().framing.imageColor.curve,
              (std::vector<std::vector<double>>{{1, 1}, {0, 0}}));
}

} // namespace
} // namespace pictavo
