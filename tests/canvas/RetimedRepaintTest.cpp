// What a change of an annotation's easing alone damages at a video time: where it was drawn and
// where it is drawn now, or everything when the change can show elsewhere.
#include "canvas/render/RepaintDamage.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A box keyed from (60, 50) at 1 s to (260, 130) at 3 s, eased `ease` from the first key.
Annotation retimedBox(KeyframeEase ease) {
    // The stored box spans (20, 20) to (44, 36), well away from the path between the keys, so a
    // test can tell the stored place from the animated one.
    Annotation a(Tool::rect, {20, 20}, {44, 36}, Color::rgba(0.9, 0.1, 0.1));
    a.lineWidth = 3;
    AnimKeyframe from = a.makeKeyframe(1, 1), to = a.makeKeyframe(3, 1);
    from.cx = 60, from.cy = 50, from.ease = ease;
    to.cx = 260, to.cy = 130;
    a.animKeys = {from, to};
    return a;
}

// One single area has to hold the whole box; two areas that each cover a part do not count. The
// box is normalized first, so corners stored in reverse order give the same answer.
bool retimedCovers(const std::vector<QRectF> &areas, const Annotation &shown) {
    const QRectF box = QRectF(shown.start, shown.end).normalized();
    for (const QRectF &area : areas)
        if (area.contains(box))
            return true;
    return false;
}

} // namespace

TEST(RepaintDamage, ARetimedAnnotationDamagesWhereItWasAndIsOrEverything) {
    const Annotation before = retimedBox(KeyframeEase::linear);
    const Annotation after = retimedBox(KeyframeEase::easeIn);
    // Halfway between the keys the linear box is centred on (160, 90), while the easeIn box still
    // lags behind it, so the old and new places differ.
    const double t = 2;
    {
        // The list already holds the new state and `before` supplies the old one; index 0 says
        // which entry changed.
        const auto areas = RepaintDamage::retimed({after}, 0, before, t, false);
        ASSERT_TRUE(areas);
        EXPECT_TRUE(retimedCovers(*areas, before.animated(t))) << "where it was";
        EXPECT_TRUE(retimedCovers(*areas, after.animated(t))) << "where it is";
        EXPECT_FALSE(retimedCovers(*areas, before)) << "not where it is stored";
        const auto stored = RepaintDamage::retimed({after}, 0, before, t, true);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(retimedCovers(*stored, after)) << "dragged, it is drawn where it is stored";
    }
    // Each edit makes the change able to show outside the box itself, and the answer is then an
    // empty optional, meaning repaint everything.
    const struct {
        const char *what;
        std::function<void(std::vector<Annotation> &)> edit;
    } everything[] = {
        {"a blur box elsewhere",
         [](auto &l) {
             l.push_back(Annotation(Tool::blur, {200, 10}, {240, 40}, {}));
         }},
        {"a line jumping over others",
         [](auto &l) {
             Annotation line(Tool::line, {0, 100}, {300, 100}, Color::rgba(0, 0, 0));
             line.lineJump = true;
             l.push_back(line);
         }},
        {"a counter", [](auto &l) { l[0].tool = Tool::counter; }},
        {"a clipped box", [](auto &l) { l[0].clipMaskUID = 7; }},
        {"a turned box", [](auto &l) { l[0].animKeys[0].rotation = 0.4; }},
    };
    for (const auto &c : everything) {
        std::vector<Annotation> list{after};
        c.edit(list);
        Annotation was = before;
        // A counter or a clip mask belongs to the annotation itself, so the old state gets it too.
        // Otherwise the tool or the clip would differ as well as the easing, and the case would
        // test something else.
        if (list[0].tool == Tool::counter || list[0].clipMaskUID)
            was.tool = list[0].tool, was.clipMaskUID = list[0].clipMaskUID;
        EXPECT_FALSE(RepaintDamage::retimed(list, 0, was, t, false)) << c.what;
    }
    EXPECT_FALSE(RepaintDamage::retimed({after}, 1, before, t, false)) << "an index past the list";
}
