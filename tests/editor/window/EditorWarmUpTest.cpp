// What start-up makes ahead for the first editor window: the window finds it ready and looks as it
// does when it makes everything itself.
#include "editor/window/EditorWarmUp.h"
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "canvas/icons/IconSet.h"
#include "canvas/icons/Icons.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/framing/FramingPresetThumbs.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/PresetThumb.h"

#include <QDir>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class EditorWarmUpTest : public EditorWindowTest {};

FramingPresetSection *presetSection(AnnotationEditor &e) {
    return dynamic_cast<FramingPresetSection *>(
        e.framingInspector()->rows().get("fgPresetSection"));
}

} // namespace

TEST_F(EditorWarmUpTest, TheFirstWindowDrawsNoPresetPictureAndLooksTheSame) {
    const auto open = [](const char *name) {
        AnnotationEditor::present(shot(writeShot(name, 640, 420)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        e->window()->resize(1280, 860);
        waitForInspectorRows(*e);
        settle(50);
        return e;
    };
    // Made by the window itself: its pictures and its icons.
    FramingPresetThumbs::forget();
    Icons::resetLucideForTesting();
    const std::size_t beforeCold = IconImage::rasterisedCount();
    AnnotationEditor *cold = open("warm-up-cold.png");
    const std::size_t coldIcons = IconImage::rasterisedCount() - beforeCold;
    ASSERT_NE(cold, nullptr);
    ASSERT_NE(presetSection(*cold), nullptr);
    EXPECT_GT(presetSection(*cold)->thumbnailsRendered(), 0);
    const QImage coldLook = cold->window()->grab().toImage();
    clearEditors();

    // Made ahead: the grid draws none of its pictures, and they are the presets' pictures; the
    // tool strip's, the chips' and the rail's icons are the ones drawn ahead.
    FramingPresetThumbs::forget();
    Icons::resetLucideForTesting();
    EditorWarmUp::start();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    const std::size_t beforeWarm = IconImage::rasterisedCount();
    AnnotationEditor *warm = open("warm-up-warm.png");
    // Of the icons the window draws, those drawn ahead are not drawn again: the tool strip's 15
    // at least (the chips' icons the first window of the process kept for every later one).
    const std::size_t warmIcons = IconImage::rasterisedCount() - beforeWarm;
    EXPECT_LE(warmIcons + 15, coldIcons) << warmIcons << " of " << coldIcons;
    ASSERT_NE(warm, nullptr);
    FramingPresetSection *section = presetSection(*warm);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->thumbnailsRendered(), 0);
    ASSERT_FALSE(section->cards().empty());
    for (PresetCardView *card : section->cards()) {
        const std::optional<FramingPreset> preset = PresetStore::find(card->presetName());
        ASSERT_TRUE(preset.has_value());
        EXPECT_EQ(card->thumbnail(), PresetThumb::render(*preset, QSizeF(260, 172), false))
            << card->presetName().toStdString();
    }
    const QImage warmLook = warm->window()->grab().toImage();
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("EditorWarmUp"));
    EXPECT_TRUE(coldLook.save(dir + QStringLiteral("/editor-warm-up-cold.png")));
    EXPECT_TRUE(warmLook.save(dir + QStringLiteral("/editor-warm-up-warm.png")));
    EXPECT_EQ(coldLook.size(), warmLook.size());
    EXPECT_TRUE(coldLook == warmLook);
}

// A launch's first window shows its picture first: the presets' pictures (gradients drawn on
// every core, not in that window's first frame) wait until it is whole, then are drawn ahead as
// before. Asked for before the window exists, as a launch does.
TEST_F(EditorWarmUpTest, ThePresetPicturesWaitUntilTheFirstWindowIsWhole) {
    const std::vector<FramingPreset> presets = PresetStore::all();
    ASSERT_GE(presets.size(), 3u);
    FramingPresetThumbs::forget();
    AnnotationEditor::showPictureFirstInNextWindow();
    EditorWarmUp::start();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    settle(50);
    // The warm-up's other parts are done; this picture is still to be drawn by whoever needs it.
    bool drawnHere = false;
    FramingPresetThumbs::picture(presets.front(), false, &drawnHere);
    EXPECT_TRUE(drawnHere) << "the presets' pictures were drawn before the first window";

    auto *e = new AnnotationEditor(shot(writeShot("warm-up-first.png", 640, 420)));
    ASSERT_FALSE(e->panelsBuilt());
    // The window made, its panels not yet (no turn of the event loop since).
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    FramingPresetThumbs::picture(presets.back(), false, &drawnHere);
    EXPECT_TRUE(drawnHere) << "drawn before the window was whole";

    e->ensurePanelsBuilt();
    settle(50);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // Drawn ahead once the window is whole: the grid finds the rest ready.
    FramingPresetThumbs::picture(presets.at(presets.size() / 2), false, &drawnHere);
    EXPECT_FALSE(drawnHere);
    e->closeForReal();
    settle();
}
