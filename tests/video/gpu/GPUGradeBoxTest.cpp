// A movie clip's grade box: filled from the object's colour settings, neutral only when every
// value is, telling a change of any one setting apart, grading exactly as the canvas does, and
// safe to read while the GUI thread refreshes it.
#include "video/gpu/GPUGradeBox.h"

#include "document/Annotation.h"
#include "imaging/ClipColorGrade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace pictavo;

namespace {

QImage card() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

Annotation movieObject() {
    return Annotation(Tool::rect, {0, 0}, {64, 64}, Color::rgba(0, 0, 0, 1));
}

} // namespace

TEST(GPUGradeBox, PushedSettingsGradeAsTheCanvasDoes) {
    GPUGradeBox box;
    EXPECT_TRUE(box.isNeutral());
    const QImage frame = card();
    EXPECT_EQ(box.apply(frame).cacheKey(), frame.cacheKey());

    Annotation a = movieObject();
    a.clipColorBrightness = 0.1;
    a.clipColorSaturation = 0.5;
    a.clipColorTemperature = -0.4;
    a.clipColorCurve = {{0, 0.1}, {0.5, 0.6}, {1, 0.9}};
    box.push(a);
    EXPECT_FALSE(box.isNeutral());
    EXPECT_EQ(box.key(), a.clipColorKey());
    EXPECT_FALSE(box.values().cube.isEmpty());

    const ClipColorGrade::Params p{0.1, 1, 0.5, -0.4, a.clipColorCurve};
    EXPECT_EQ(box.apply(frame), ClipColorGrade::apply(frame, p));
}

TEST(GPUGradeBox, EachValueAloneIsNotNeutral) {
    struct Case {
        const char *name;
        void (*change)(Annotation &);
    };
    const Case cases[] = {
        {"brightness", [](Annotation &a) { a.clipColorBrightness = 0.01; }},
        {"contrast", [](Annotation &a) { a.clipColorContrast = 1.01; }},
        {"saturation", [](Annotation &a) { a.clipColorSaturation = 0.99; }},
        {"temperature", [](Annotation &a) { a.clipColorTemperature = 0.01; }},
        {"curve",
         [](Annotation &a) {
             a.clipColorCurve = {{0, 0}, {1, 1}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a = movieObject();
        c.change(a);
        GPUGradeBox box;
        box.push(a);
        EXPECT_FALSE(box.isNeutral());
        // The display tick's check: the box holds the settings it was filled from, and a change
        // of this value alone tells it apart.
        EXPECT_TRUE(box.holds(a));
        EXPECT_FALSE(box.holds(movieObject()));
        box.push(movieObject());
        EXPECT_TRUE(box.isNeutral());
        EXPECT_TRUE(box.holds(movieObject()));
        EXPECT_FALSE(box.holds(a));
    }
}

// Grading threads read the box while the GUI thread refreshes it: every graded frame is one of
// the two settings whole, never a mix (and ThreadSanitizer sees no race).
TEST(GPUGradeBox, ReadersSeeOneSettingWhole) {
    GPUGradeBox box;
    Annotation bright = movieObject(), dark = movieObject();
    bright.clipColorBrightness = 0.3;
    bright.clipColorContrast = 1.5;
    dark.clipColorBrightness = -0.3;
    dark.clipColorContrast = 0.5;
    box.push(bright);
    QImage frame(4, 4, QImage::Format_ARGB32_Premultiplied);
    frame.fill(qRgb(100, 100, 100));
    const QImage a = ClipColorGrade::apply(frame, {0.3, 1.5, 1, 0, {}});
    const QImage b = ClipColorGrade::apply(frame, {-0.3, 0.5, 1, 0, {}});
    std::atomic<bool> stop = false;
    std::atomic<int> mixed = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const QImage g = box.apply(frame);
                if (g != a && g != b)
                    ++mixed;
            }
        });
    for (int i = 0; i < 2000; ++i)
        box.push(i % 2 ? bright : dark);
    stop = true;
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(mixed, 0);
}
