#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "canvas/CanvasView.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/video/KeyframeBar.h"
#include "editor/video/KeyframeEasePopover.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/wiring/CanvasWiring.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2KeyStrip.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/video/EditorVideoControls.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TrackSettingsPopoverVC.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

// An editor in video mode on a blank 10-second video.
class VideoModeKeys : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        mode().hooks().showToast = [](const QString &, double) {};
        mode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
        std::optional<bool> answer;
        mode().awaitVideoReady(10, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 12000)
            QTest::qWait(10);
        ASSERT_TRUE(answer.value_or(false));
        settle();
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasView &canvas() { return *editor->canvas(); }
    CanvasDocument &doc() { return canvas().document(); }
    // The kit's views carry no meta-object of their own: found by name, then cast.
    KeyframeBar *bar() {
        return dynamic_cast<KeyframeBar *>(
            editor->window()->findChild<QWidget *>(QStringLiteral("keyframeBar")));
    }
    EditorTrackSummary *summary() {
        return dynamic_cast<EditorTrackSummary *>(
            editor->window()->findChild<QWidget *>(QStringLiteral("videoTrackSummary")));
    }

    static Annotation clip(double tIn, double tOut, std::vector<double> keys = {}) {
        Annotation a = arrowAt({20, 20}, {80, 60});
        a.animTIn = tIn;
        a.animTOut = tOut;
        for (double t : keys) {
            AnimKeyframe k;
            k.t = t;
            a.animKeys.push_back(k);
        }
        return a;
    }
    void seek(double t) {
        mode().debugVideoSeek(t);
        settle();
    }

    AnnotationEditor *editor = nullptr;
};

TEST_F(VideoModeKeys, TheBarCountsKeysAndItsArrowsJumpBetweenThem) {
    doc().setAnnotations({clip(0, 5, {1, 2, 3})});
    doc().setSelection({0});
    seek(2.02);
    mode().keysFrameStep();
    ASSERT_TRUE(bar());
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->statusText(), QString::fromUtf8("◆ 2 / 3  00:02.0"));
    mode().keyframePrev();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 1.0);
    ASSERT_TRUE(mode().timelineView()->selectedKey());
    EXPECT_EQ(mode().timelineView()->selectedKey()->key, 0);
    seek(3.0);
    ASSERT_NEAR(mode().track()->currentTime, 3.0, 1e-9);
    mode().updateKeyframeBar();
    EXPECT_FALSE(bar()->nextButton()->isEnabled());
    mode().keyframeNext();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 3.0) << "nothing wraps";

    // Two selected without a representative: shown, the label kept, the arrows idle.
    doc().setAnnotations({clip(0, 5, {1, 2, 3}), clip(0, 5, {4})});
    doc().setSelection({0, 1});
    const QString before = bar()->statusText();
    mode().updateKeyframeBar();
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->statusText(), before);
    mode().keyframePrev();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 3.0);
    EXPECT_TRUE(bar()->addButton()->isEnabled()) << "the playhead is inside either span";
}

TEST_F(VideoModeKeys, TheAddButtonKeysAtThePlayheadAndTheToolbarSaysWhereItCannot) {
    doc().setAnnotations({clip(1, 4, {3})});
    TLHoverButton *button = mode().videoBar()->keyframeButton;
    mode().updateVideoToolbarState();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), LE(QStringLiteral("キーフレームを追加")));
    doc().setSelection({0});
    seek(6);
    mode().updateVideoToolbarState();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), LE(QStringLiteral("キーフレームはクリップ内にのみ追加できます")));
    seek(2.98);
    mode().updateVideoToolbarState();
    EXPECT_TRUE(mode().debugKeyframeEnabled());
    button->click();
    ASSERT_EQ(doc().annotations()[0].animKeys.size(), 1u) << "2.98 replaces the key at 3.00";
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animKeys[0].t, 2.98);
}

TEST_F(VideoModeKeys, ADiamondSwitchesTheShownAnnotationsParameter) {
    doc().setAnnotations({clip(0, 5)});
    doc().setSelection({0});
    seek(2);
    LabeledSlider *stroke = editor->inspector()->rows().as<LabeledSlider>("strokeLS");
    ASSERT_TRUE(stroke && stroke->animKey && stroke->onKeyframeToggle);
    EXPECT_EQ(*stroke->animKey, QStringLiteral("lineWidth"));
    stroke->onKeyframeToggle(*stroke->animKey);
    const Annotation &a = doc().annotations()[0];
    EXPECT_EQ(a.animatedParams, std::vector<std::string>{"lineWidth"});
    ASSERT_EQ(a.animKeys.size(), 1u);
    EXPECT_TRUE(stroke->keyframeDiamond()->keyed());
}

TEST_F(VideoModeKeys, TheSummaryNamesTheRowAndItsSettingsRecordOneStepPerOpening) {
    doc().setAnnotations({clip(2, -1)});
    doc().setSelection({0});
    mode().updateVideoTrackSummary();
    ASSERT_TRUE(summary());
    EXPECT_FALSE(summary()->isHidden());
    EXPECT_EQ(summary()->timing(), EditorTrackSummary::timingText(2, 8));

    mode().showTrackSettings(false, 0);
    TrackSettingsPopoverVC *popover = mode().trackSettingsPopover();
    ASSERT_TRUE(popover);
    EXPECT_DOUBLE_EQ(popover->values().duration, 8);
    const std::size_t steps = doc().undoStack.size();
    for (double level : {0.9, 0.8, 0.7, 0.6}) {
        TrackSettingsPopoverVC::Values v = popover->values();
        v.volume = level;
        popover->onApply(v);
    }
    EXPECT_EQ(doc().undoStack.size(), steps + 1) << "one step for the opening";
    EXPECT_DOUBLE_EQ(doc().annotations()[0].opacity, 0.6);
    EXPECT_LT(doc().annotations()[0].animTOut, 0) << "an opacity change keeps it open-ended";
    canvas().undo();
    EXPECT_DOUBLE_EQ(doc().annotations()[0].opacity, 1);

    // A vanished row: nothing deleted, yet closed and synchronised.
    doc().setAnnotations({clip(0, 1), clip(0, 1)});
    mode().showTrackSettings(false, 1);
    QPointer<TrackSettingsPopoverVC> open = mode().trackSettingsPopover();
    ASSERT_TRUE(open);
    doc().setAnnotations({clip(0, 1)});
    doc().setSelection({0});
    settle();
    const int syncs = mode().timelineSyncCount();
    open->onDelete();
    settle();
    EXPECT_EQ(doc().annotations().size(), 1u);
    EXPECT_FALSE(open && open->isVisible());
    EXPECT_GT(mode().timelineSyncCount(), syncs);
    mode().showTrackSettings(false, 5);
    EXPECT_FALSE(mode().trackSettingsPopover()) << "an index out of range opens nothing";
}

TEST_F(VideoModeKeys, OutsideVideoModeAnOpenRowShowsTwoSeconds) {
    doc().setAnnotations({clip(1, -1)});
    mode().exitVideoMode();
    settle();
    editor->canvas()->document().setAnnotations({clip(1, -1)});
    mode().showTrackSettings(false, 0);
    ASSERT_TRUE(mode().trackSettingsPopover());
    EXPECT_DOUBLE_EQ(mode().trackSettingsPopover()->values().duration, 2);
    mode().trackSettingsPopover()->close();
}

TEST_F(VideoModeKeys, CtrlIOpensTheRowOrTheLowestSelectedAudioClip) {
    doc().setAnnotations({clip(0, 1), clip(0, 1)});
    for (int i = 0; i < 4; ++i) {
        AudioClip a;
        a.path = QStringLiteral("/tmp/a%1.m4a").arg(i);
        a.duration = 2;
        mode().state().audioClips.push_back(a);
    }
    doc().setSelection({0, 1});
    EXPECT_FALSE(CanvasWiring::handleCommandKey(*editor, QStringLiteral("i"), false));
    mode().state().selectedAudioSet = {3, 1};
    ASSERT_TRUE(CanvasWiring::handleCommandKey(*editor, QStringLiteral("i"), false));
    ASSERT_TRUE(mode().trackSettingsPopover());
    EXPECT_TRUE(mode().trackSettingsPopover()->isAudio());
    EXPECT_EQ(mode().trackSettingsPopover()->values().name, QStringLiteral("a1.m4a"));
    doc().setSelection({1});
    ASSERT_TRUE(CanvasWiring::handleCommandKey(*editor, QStringLiteral("i"), false));
    EXPECT_FALSE(mode().trackSettingsPopover()->isAudio());
    mode().trackSettingsPopover()->close();
}

TEST_F(VideoModeKeys, DeleteWithATimelineKeySelectedDeletesTheKeyNotTheAnnotation) {
    doc().setAnnotations({clip(0, 5, {1, 2})});
    doc().setSelection({0});
    ASSERT_TRUE(canvas().onDeleteKeyframeShortcut);
    EXPECT_FALSE(canvas().onDeleteKeyframeShortcut()) << "no key selected";
    mode().debugSelectKeyframe(0, 1);
    EXPECT_TRUE(canvas().onDeleteKeyframeShortcut());
    ASSERT_EQ(doc().annotations().size(), 1u);
    EXPECT_EQ(doc().annotations()[0].animKeys.size(), 1u);
    EXPECT_FALSE(mode().timelineView()->selectedKey());
}

TEST_F(VideoModeKeys, TheInspectorsEaseWithEverySegmentChangesAllButTheLastKey) {
    doc().setAnnotations({clip(0, 5, {0, 1, 2, 3})});
    doc().setSelection({0});
    auto reply = mode().debugSelectKeyframe(0, 3);
    EXPECT_FALSE(reply["segHidden"].get<bool>());
    AnnotationInspector *in = editor->inspector();
    EXPECT_EQ(in->motionSegIdx, 2) << "the last key clamps to the last segment";
    in->motionScopeAll = true;
    const std::size_t steps = doc().undoStack.size();
    mode().easingSegChanged(1);
    const auto &keys = doc().annotations()[0].animKeys;
    for (std::size_t k : {0u, 1u, 2u})
        EXPECT_EQ(keys[k].ease, KeyframeEase::easeIn) << k;
    EXPECT_EQ(keys[3].ease, KeyframeEase::linear);
    EXPECT_EQ(doc().undoStack.size(), steps + 3);

    // A custom curve selects no preset.
    doc().setAnnotations({clip(0, 5, {0, 1})});
    Annotation custom = doc().annotations()[0];
    custom.animKeys[0].easeCP = std::vector<double>{0.1, 0.2, 0.3, 0.4};
    doc().setAnnotations({custom});
    reply = mode().debugSelectKeyframe(0, 0);
    EXPECT_EQ(reply["seg"], -1);
    EXPECT_EQ(reply["cp"], nlohmann::json::parse("[0.1,0.2,0.3,0.4]"));
    auto *label = in->rows().as<QLabel>("motionSegLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 1, 2));
}

// Picking a segment on the inspector's motion strip brings the whole easing section to it: its
// label, the strip and the preset of that segment's first key.
TEST_F(VideoModeKeys, APickedMotionSegmentShowsInTheEasingSection) {
    Annotation a = clip(0, 5, {0, 1, 2, 3});
    a.animKeys[2].ease = KeyframeEase::easeOut;
    doc().setAnnotations({a});
    doc().setSelection({0});
    mode().updateEasingSection();
    AnnotationInspector *in = editor->inspector();
    auto *strip = in->rows().as<IV2KeyStrip>("motionStrip");
    auto *label = in->rows().as<QLabel>("motionSegLabel");
    ASSERT_TRUE(strip && label && strip->onSelectSegment);
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 1, 2));
    strip->onSelectSegment(2);
    EXPECT_EQ(in->motionSegIdx, 2);
    EXPECT_EQ(strip->selectedSegment, 2);
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 3, 4));
    auto *seg = in->rows().as<IV2Seg>("easingSeg");
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->selectedSegment(), int(KeyframeEase::easeOut));
}

TEST_F(VideoModeKeys, TheProbeReportsNoColourGroup) {
    const auto reply = mode().debugVCProbe();
    EXPECT_EQ(reply, nlohmann::json::parse(R"({"ok":true,"groupExists":false,"headerHidden":true,
        "cardHidden":true,"bodyHidden":true,"isVideoMode":true,"globalHidden":false})"));
    const auto key = mode().debugKeyframeButtonFrame();
    EXPECT_GT(key.value("w", 0.0), 0) << key.dump();
    EXPECT_GT(key.value("h", 0.0), 0) << key.dump();
}

TEST_F(VideoModeKeys, TheEasePopoverOpensOverTheTimeline) {
    doc().setAnnotations({clip(0, 5, {1, 2})});
    mode().debugShowEasePopover(0, 0);
    settle();
    KeyframeEasePopover *popover = mode().keyframePopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->size(), QSize(280, 322));
    if (const char *out = std::getenv("PICTAVO_EASE_POPOVER_PNG"))
        popover->grab().save(QString::fromLocal8Bit(out));
    popover->deletePressed();
    settle();
    EXPECT_EQ(doc().annotations()[0].animKeys.size(), 1u);
    EXPECT_FALSE(mode().timelineView()->selectedKey());
}

} // namespace
} // namespace pictavo::test
