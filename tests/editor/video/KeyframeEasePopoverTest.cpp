/*
 * Tests the easing popover at two levels. Static helpers for typed values, saved curves, the title
 * and the icon are checked on their own, then a real popover edits a key in a canvas document.
 * There an edit passes through the editEasing hook into the document, and the tests compare the
 * key, the undo stack and the shown fields afterwards. The handlers are called directly, so no
 * input events are needed.
 */
#include "editor/video/KeyframeEasePopover.h"

#include "../EditorTestSupport.h"
#include "canvas/setters/KeyframeEasing.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2Seg.h"
#include "platform/Defaults.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using CP = std::vector<double>;

// Makes n keys one second apart from 75.36, plus a loop, so that a test can see whether the loop
// goes when the keys do.
Annotation easedKeys(std::size_t n) {
    Annotation a(Tool::rect, {0, 0}, {40, 40}, Color::rgba(1, 0, 0));
    for (std::size_t k = 0; k < n; ++k) {
        AnimKeyframe key;
        key.t = 75.36 + double(k);
        a.animKeys.push_back(key);
    }
    a.animLoop = AnimLoopSpec{2, 3, true, 0};
    return a;
}

// The tag is the index of the value in the curve. Horizontal values stop at 0, so -1 is stored as
// 0, while vertical ones may overshoot from -0.5 to 1.5, so 2 is stored as 1.5. A typographic
// minus sign reads like a hyphen, and "nan" is refused although it can parse as a number.
TEST(KeyframeEasePopover, TypedControlPointsAreHeldToTheirRanges) {
    const CP linear{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
    const struct {
        int tag;
        const char *text;
        std::optional<double> stored;
    } cases[] = {
        {1, "2", 1.5},
        {0, "-1", 0.0},
        {0, "\u22121", 0.0},
        {3, "-0.7", -0.5},
        {2, "0.25", 0.25},
        {1, "abc", std::nullopt},
        {1, "", std::nullopt},
        {4, "0.5", std::nullopt},
        {-1, "0.5", std::nullopt},
        {3, "nan", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto cp = KeyframeEasePopover::typedCurve(linear, c.tag, QString::fromUtf8(c.text));
        // Must stop the test on a mismatch, since the next lines read both optionals.
        ASSERT_EQ(cp.has_value(), c.stored.has_value()) << c.text;
        if (cp) {
            EXPECT_DOUBLE_EQ((*cp)[std::size_t(c.tag)], *c.stored) << c.text;
        }
    }
}

TEST(KeyframeEasePopover, SavedCurvesKeepOneOfEachNewestFirstAndAtMostEight) {
    nlohmann::json stored = KeyframeEasePopover::presetsWith(std::nullopt, {0.1, 0, 0.9, 1});
    stored = KeyframeEasePopover::presetsWith(stored, {0.2, 0, 0.8, 1});
    // Saving a stored curve again moves it to the front instead of adding a second copy.
    stored = KeyframeEasePopover::presetsWith(stored, {0.1, 0, 0.9, 1});
    EXPECT_EQ(stored, nlohmann::json::parse("[[0.1,0,0.9,1],[0.2,0,0.8,1]]"));
    // Seven more make nine, so the last in the list, 0.2, is dropped and 0.1 becomes the oldest.
    for (int i = 0; i < 7; ++i)
        stored = KeyframeEasePopover::presetsWith(stored, {0.3 + i / 100.0, 0, 0.5, 1});
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored.back(), nlohmann::json::parse("[0.1,0,0.9,1]")) << "the oldest went";
    EXPECT_EQ(
        KeyframeEasePopover::presetsWith(nlohmann::json::parse(R"([["x"]])"), {1, 1, 1, 1}).size(),
        1u)
        << "a list that is not numbers counts as empty";
}

TEST(KeyframeEasePopover, TheTitleShowsMinutesAndTenths) {
    // The title rounds to tenths, so 75.36 reads 15.4 here, while the keyframe bar's time code
    // cuts the same time to 15.3.
    EXPECT_TRUE(KeyframeEasePopover::titleText(75.36).startsWith(QString::fromUtf8("◆ 01:15.4 ")));
    EXPECT_TRUE(KeyframeEasePopover::titleText(3).startsWith(QString::fromUtf8("◆ 00:03.0 ")));
}

TEST(KeyframeEasePopover, TheCustomIconDrawsTheSCurveWithoutPointsAndACustomOneWithThem) {
    const QImage plain = KeyframeEasePopover::easeCurveImage({0.6, 0, 0.4, 1}, false);
    const QImage dotted = KeyframeEasePopover::easeCurveImage({0.6, 0, 0.4, 1}, true);
    EXPECT_EQ(plain.size(), QSize(44, 32));
    // The control point (0.6, 0) sits on the bottom edge, 3 + 0.6 × 16 points in.
    const QPoint dot(int((3 + 0.6 * 16) * 2), int((16 - 2.5) * 2));
    // The icon has two pixels per point, which puts the dot at pixel (25, 27). The curve itself
    // doesn't pass there, so any opacity comes from the drawn point.
    EXPECT_EQ(qAlpha(plain.pixel(dot)), 0);
    EXPECT_GT(qAlpha(dotted.pixel(dot)), 128);
}

// Holds a canvas, a defaults file in a temporary folder and a popover opened on key 1 of
// annotation 0. The hooks capture this, so the bench must stay at one address.
struct PopoverBench {
    std::unique_ptr<CanvasView> canvas = openCanvas(plainCapture());
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    int deleted = 0;
    std::vector<std::int64_t> edits; // the annotation of each edit made through the hook
    std::vector<QString> toasts;
    QPointer<KeyframeEasePopover> popover;
    explicit PopoverBench(std::size_t keys = 3) {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("d.json")).toStdString());
        canvas->document().setAnnotations({easedKeys(keys)});
        KeyframeEasePopover::Hooks h;
        h.canvas = [this] { return canvas.get(); };
        h.editEasing = [this](std::int64_t index, const std::function<bool()> &write) {
            // A write that reports no change is not recorded, so edits counts real changes only.
            if (write())
                edits.push_back(index);
        };
        h.keyDeleted = [this] { ++deleted; };
        h.toast = [this](const QString &t, double) { toasts.push_back(t); };
        h.defaults = defaults.get();
        popover = new KeyframeEasePopover(std::move(h), 0, 1);
    }
    // Runs before the members are destroyed, so the popover goes while the canvas and defaults its
    // hooks use still exist. Deleting through the QPointer does nothing if the popover is already
    // gone.
    ~PopoverBench() { delete popover.data(); }
    const AnimKeyframe &key(std::size_t k) {
        return canvas->document().annotations()[0].animKeys[k];
    }
    std::size_t steps() { return canvas->document().undoStack.size(); }
};

TEST(KeyframeEasePopover, ItOpensOnTheKeysEaseAndEachEditIsOneStep) {
    PopoverBench b;
    EXPECT_EQ(b.popover->size(), QSize(280, 322));
    EXPECT_EQ(b.popover->easeControl()->selectedSegment(), 0);
    EXPECT_EQ(b.popover->field(1)->text(), QStringLiteral("0.33"));

    // A typed 2 is held to 1.5, and the field is rewritten to show what was stored. Any typed
    // value also moves the ease control to segment 4.
    b.popover->field(1)->setText(QStringLiteral("2"));
    b.popover->cpFieldChanged(1);
    EXPECT_EQ(b.key(1).easeCP, (CP{1.0 / 3, 1.5, 2.0 / 3, 2.0 / 3}));
    EXPECT_EQ(b.popover->field(1)->text(), QStringLiteral("1.50"));
    EXPECT_EQ(b.popover->easeControl()->selectedSegment(), 4);
    EXPECT_EQ(b.steps(), 1u);

    b.popover->field(0)->setText(QStringLiteral("zz"));
    b.popover->cpFieldChanged(0);
    EXPECT_EQ(b.popover->field(0)->text(), QStringLiteral("zz")) << "the field keeps the text";
    EXPECT_EQ(b.steps(), 1u) << "letters change nothing";

    // A drag: one step for the whole gesture.
    b.popover->curveBegin();
    for (double x = 0.1; x < 0.5; x += 0.1)
        b.popover->curveChanged({x, 0.2, 0.8, 0.9});
    EXPECT_EQ(b.steps(), 2u);
    EXPECT_EQ(b.popover->field(0)->text(), QStringLiteral("0.40"));

    // Choosing a preset clears the key's own control points; the editor then shows the preset's
    // curve.
    b.popover->easeSegChanged(2);
    EXPECT_EQ(b.key(1).ease, KeyframeEase::easeOut);
    EXPECT_EQ(b.key(1).easeCP, std::nullopt);
    EXPECT_EQ(b.popover->curveEditor()->controlPoints(), (CP{1.0 / 3, 1, 2.0 / 3, 1}));
    EXPECT_EQ(b.steps(), 3u);
    // Each edit is shown through the hook: the field, the drag's start and its 4 steps, the
    // preset.
    EXPECT_EQ(b.edits, std::vector<std::int64_t>(7, 0));
}

TEST(KeyframeEasePopover, SavingWritesTheDefaultsAndDeletingTheLastKeyTakesTheLoop) {
    // With a single key, the popover's key 1 does not exist, and saving a preset must still work.
    PopoverBench b(1);
    b.popover->savePreset();
    b.popover->savePreset();
    EXPECT_EQ(b.defaults->array(KeyframeEasePopover::presetsKey)->size(), 1u);
    // The second save stores nothing new but still tells the user.
    EXPECT_EQ(b.toasts.size(), 2u);

    PopoverBench last(2);
    last.popover->deletePressed();
    EXPECT_EQ(last.canvas->document().annotations()[0].animKeys.size(), 1u);
    EXPECT_EQ(last.deleted, 1);
    KeyframeEasePopover::Hooks h;
    // Only the canvas hook is set, so deleting must cope with the other hooks being empty.
    h.canvas = [&last] { return last.canvas.get(); };
    QPointer<KeyframeEasePopover> again = new KeyframeEasePopover(h, 0, 0);
    again->deletePressed();
    EXPECT_TRUE(last.canvas->document().annotations()[0].animKeys.empty());
    // A loop needs keys to repeat, so it goes with the last one.
    EXPECT_FALSE(last.canvas->document().annotations()[0].animLoop.has_value());
    delete again.data();
}

} // namespace
} // namespace pictavo::test
