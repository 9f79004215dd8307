// The framing section of a new editor window shows its canvas card and the open group at once and
// makes the other groups, the presets' grid and the fill choosers after the window's first frame.
// What the window shows must not depend on when they were made.
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "kit/inspector/IV2EditorCard.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/slider/LabeledSlider.h"

#include <QDir>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class FramingSectionLater : public EditorWindowTest {
protected:
    static AnnotationEditor *openEditor(const char *name) {
        AnnotationEditor::present(shot(writeShot(name, 600, 400)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        if (e)
            e->window()->resize(1280, 900);
        return e;
    }
};

QImage inspectorLook(AnnotationEditor &e) {
    return e.window()->findChild<QWidget *>(QStringLiteral("inspectorScroll"))->grab().toImage();
}

QString galleryDir() {
    return test::lookGrabFolderOrScratch(QStringLiteral("FramingSectionLater"));
}

// Each slider of the section as a row of text: name, value and range.
std::vector<std::string> sliderStates(FramingInspector &f) {
    std::vector<std::string> out;
    for (const std::string &name : f.rows().names())
        if (const LabeledSlider *s = f.rows().slider(name))
            out.push_back(name + "=" + std::to_string(s->value()) + " [" +
                          std::to_string(s->core().sliderMin()) + "," +
                          std::to_string(s->core().sliderMax()) + "]");
    return out;
}

} // namespace

TEST_F(FramingSectionLater, GroupsMadeAfterTheFirstFrameLookAndActAsIfMadeAtOnce) {
    // The first frame: only what the panel shows is made, and it looks as a window that makes
    // everything in its constructor (its annotation rows wait for the first frame in both).
    QImage laterFirst, atOnceFirst;
    {
        AnnotationEditor *e = openEditor("framing-first.png");
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->framingInspector()->isComplete());
        EXPECT_FALSE(e->inspector()->isBuilt());
        laterFirst = inspectorLook(*e);
        clearEditors();
    }
    {
        AnnotationEditor *e = openEditor("framing-first.png");
        ASSERT_NE(e, nullptr);
        e->inspector()->holdBuild(true);
        // Asking for the rows makes them all there and then.
        ASSERT_NE(e->framingInspector()->rows().get("fgShadowTypePill"), nullptr);
        EXPECT_TRUE(e->framingInspector()->isComplete());
        EXPECT_FALSE(e->inspector()->isBuilt());
        atOnceFirst = inspectorLook(*e);
        e->inspector()->holdBuild(false);
        clearEditors();
    }
    EXPECT_TRUE(laterFirst.save(galleryDir() + QStringLiteral("/framing-later-first.png")));
    EXPECT_TRUE(atOnceFirst.save(galleryDir() + QStringLiteral("/framing-at-once-first.png")));
    EXPECT_EQ(laterFirst.size(), atOnceFirst.size());
    EXPECT_TRUE(laterFirst == atOnceFirst);

    // Once the window is on screen the rest follows on its own.
    AnnotationEditor *later = openEditor("framing-later.png");
    ASSERT_NE(later, nullptr);
    FramingInspector *lf = later->framingInspector();
    for (int i = 0; i < 250 && !lf->isComplete(); ++i)
        settle(20);
    ASSERT_TRUE(lf->isComplete());
    AnnotationEditor *atOnce = openEditor("framing-at-once.png");
    ASSERT_NE(atOnce, nullptr);
    FramingInspector *af = atOnce->framingInspector();
    ASSERT_NE(af->rows().get("fgShadowTypePill"), nullptr);
    waitForInspectorRows(*later);
    waitForInspectorRows(*atOnce);
    settle(50);

    // Every control exists in both, in step with the same card.
    EXPECT_EQ(lf->rows().names(), af->rows().names());
    EXPECT_EQ(sliderStates(*lf), sliderStates(*af));
    EXPECT_EQ(FramingInspectorDump::json(*lf), FramingInspectorDump::json(*af));
    EXPECT_EQ(lf->debugFramingState(), af->debugFramingState());
    EXPECT_EQ(lf->panel()->debugDump(), af->panel()->debugDump());
    for (const char *popover : {"bgFillTabs", "insetFillTabs", "fgShadowDetailVC"}) {
        QWidget *w = lf->rows().get(popover);
        ASSERT_NE(w, nullptr) << popover;
        EXPECT_EQ(w->parentWidget(), lf->section()) << popover;
        EXPECT_TRUE(w->isHidden()) << popover;
    }

    // Each group opened, and the presets open, draw the same pixels.
    std::vector<QString> groups;
    for (const IV2Group &g : lf->panel()->currentLayout().chipGroups)
        groups.push_back(g.id);
    ASSERT_GE(groups.size(), 9u);
    for (const QString &id : groups) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(lf->panel()->selectChip(id));
        ASSERT_TRUE(af->panel()->selectChip(id));
        settle(30);
        const QImage a = inspectorLook(*later), b = inspectorLook(*atOnce);
        EXPECT_TRUE(a.save(galleryDir() + QStringLiteral("/framing-later-%1.png").arg(id)));
        EXPECT_TRUE(b.save(galleryDir() + QStringLiteral("/framing-at-once-%1.png").arg(id)));
        EXPECT_TRUE(a == b);
    }
    lf->panel()->togglePresets(); // the open state is one for every editor
    af->refreshPanel();
    lf->refreshPanel();
    settle(30);
    auto *laterPresets = dynamic_cast<FramingPresetSection *>(lf->rows().get("fgPresetSection"));
    auto *atOncePresets = dynamic_cast<FramingPresetSection *>(af->rows().get("fgPresetSection"));
    ASSERT_TRUE(laterPresets && atOncePresets);
    EXPECT_TRUE(laterPresets->isVisible());
    EXPECT_FALSE(laterPresets->cards().empty());
    EXPECT_EQ(laterPresets->cards().size(), atOncePresets->cards().size());
    EXPECT_EQ(laterPresets->gridRows(), atOncePresets->gridRows());
    const QImage a = inspectorLook(*later), b = inspectorLook(*atOnce);
    EXPECT_TRUE(a.save(galleryDir() + QStringLiteral("/framing-later-presets.png")));
    EXPECT_TRUE(a == b);
    lf->panel()->togglePresets();
}

// A group the panel shows before the first frame is filled as it is shown, and a control in it
// acts on the canvas at once.
TEST_F(FramingSectionLater, TheOpenGroupIsMadeBeforeItShowsAndActs) {
    AnnotationEditor *e = openEditor("framing-open-group.png");
    ASSERT_NE(e, nullptr);
    FramingInspector *f = e->framingInspector();
    ASSERT_FALSE(f->isComplete());
    const std::optional<QString> open = f->panel()->editorCard()
                                            ? std::optional(f->panel()->editorCard()->groupID())
                                            : std::nullopt;
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(*open, QStringLiteral("crop"));
    // The crop group's column already holds its rows; the shadow group's waits empty. (Not
    // rows(): asking it makes the rest.)
    const auto rowsIn = [f](const char *group) {
        for (const IV2Group &g : f->panel()->currentLayout().chipGroups)
            if (g.id == QLatin1String(group) && !g.rows.empty() && g.rows.front()->layout())
                return g.rows.front()->layout()->count();
        return -1;
    };
    EXPECT_GT(rowsIn("crop"), 0);
    EXPECT_EQ(rowsIn("shadow"), 0);
    LabeledSlider *top = f->rows().slider("cropTopLS");
    ASSERT_NE(top, nullptr);
    top->core().onBegin();
    top->core().onChange(10);
    top->core().onEnd();
    EXPECT_GT(e->canvas()->document().framing.bgCropTop, 0.0);
}
