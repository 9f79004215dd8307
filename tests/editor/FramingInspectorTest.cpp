/*
 * Tests the card's framing inspector through its sliders, swatches, menus and chips, and checks
 * what reaches the document, the undo stack and the hooks. FramingFixture supplies one canvas and
 * records each hook call; ObjectPaintFixture adds an annotation inspector whose paint grids come
 * from the framing inspector. Input goes from a control to the inspector and on to the canvas,
 * while refreshPanel and syncFramingControls carry state back to the controls. Saved meshes and
 * user pictures live in shared stores, so some tests clear or restore them. Grids are rebuilt with
 * deferred deletion, so pending deletions have to be delivered before a swatch is looked up again.
 */
#include "editor/framing/FramingInspector.h"
#include "EditorTestSupport.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "canvas/card/CardImages.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/library/FrameSourceProvider.h"
#include "document/library/FrameSourceStore.h"
#include "document/paint/MeshStore.h"
#include "editor/framing/FramingColorWell.h"
#include "editor/framing/FramingControlSync.h"
#include "editor/framing/ObjectFramingActions.h"
#include "editor/framing/ObjectShadowSection.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/SwatchBuilders.h"
#include "editor/state/EditorState.h"
#include "foundation/Localization.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"
#include "platform/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

// A framing inspector over one canvas, with its bookkeeping, toasts and menus recorded.
struct FramingFixture {
    // The inspector gets the canvas through a hook that reads this pointer on each call, so a test
    // can put another canvas here and refresh the panel.
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    EditorState state = EditorState::initial(Defaults::standard());
    int userEdits = 0;
    int presetBarUpdates = 0;
    std::vector<QString> toasts;
    // This stands in for the file dialog's answer; an empty value is the answer without a file.
    std::optional<QString> chosenFile;
    // It is passed on as it is: false is a video with its base shown and true one with its base
    // hidden.
    std::optional<bool> baseHidden;
    QMenu *lastMenu = nullptr;
    // Desktop picture fetches: counted, and the last one's completion kept until a test runs it.
    int desktopRequests = 0;
    // Besides holding the completion, this tells whether a fetch is running, because the
    // desktopPictureRequesting hook tests it for being set.
    std::function<void()> pendingDesktop;
    int inspectorModeUpdates = 0;
    // The inspector is declared last and so destroyed first, while the canvas, the state and the
    // counters that its hooks refer to still exist.
    std::unique_ptr<FramingInspector> in;

    // Passing false leaves the panel unbuilt, which gives a test the chance to set further hooks
    // before it calls build itself.
    explicit FramingFixture(bool build = true) {
        FramingInspector::Hooks h;
        h.canvas = [this] { return canvas.get(); };
        h.setUserEditedFraming = [this] { ++userEdits; };
        h.updatePresetBar = [this] { ++presetBarUpdates; };
        h.showToast = [this](const QString &t, double) { toasts.push_back(t); };
        // The menu is only recorded and not opened, so no test is held up by a popup waiting for
        // input.
        h.popUpMenu = [this](QWidget *, QMenu *m) { lastMenu = m; };
        h.chooseImageFile = [this] { return chosenFile; };
        h.presentPicker = [](QWidget *) {};
        h.confirmDeletion = [](const QString &) { return true; };
        h.videoBaseHidden = [this] { return baseHidden; };
        h.requestDesktopPicture = [this](std::function<void()> done) {
            ++desktopRequests;
            pendingDesktop = std::move(done);
        };
        h.desktopPictureRequesting = [this] { return bool(pendingDesktop); };
        h.updateInspectorMode = [this] { ++inspectorModeUpdates; };
        in = std::make_unique<FramingInspector>(std::move(h), state, Defaults::standard());
        if (build)
            in->build();
    }
    CanvasFraming &f() { return canvas->document().framing; }
    std::size_t undoCount() { return canvas->document().undoStack.size(); }
    LabeledSlider *slider(const char *name) { return in->rows().slider(name); }
    void drag(const char *name, double from, double to, int steps = 20) {
        test::dragSlider(slider(name), from, to, steps);
    }
    // Commits the text as the slider's field does after typing. This path differs from a drag in
    // that it accepts values beyond the slider's range.
    void type(const char *name, const char *text) {
        slider(name)->core().fieldCommitted(QString::fromUtf8(text));
    }
    // The desktop picture fetch in flight finds `image`.
    void finishDesktopFetch(const QImage &image) {
        FrameSourceProvider::shared().setDesktopWallpaper(image);
        // The completion is moved out and the member cleared before the call. While it runs the
        // fetch no longer counts as running, and a new request made from inside it would not be
        // overwritten.
        auto done = std::move(pendingDesktop);
        pendingDesktop = nullptr;
        done();
        // The rebuild leaves the old swatches to deferred deletion. Delivering it here makes sure
        // that a search by name finds the new swatch and not one about to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FramingSwatchButton *swatch(const QString &name) {
        return in->section()->findChild<FramingSwatchButton *>(name);
    }
};

QColor framingCentre(const QImage &image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// One flat colour means that the centre pixel identifies the picture even after it was scaled to a
// thumbnail.
QImage framingTestPicture(QColor colour) {
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(FramingInspector, TheSliderDumpEqualsTheControlTables) {
    FramingFixture f;
    const auto dump = FramingInspectorDump::json(*f.in);
    std::ifstream in(std::string(PICTAVO_EDITOR_TESTS_DIR) +
                     "/../fixtures/editor/framing-sliders.json");
    ASSERT_TRUE(in.good());
    const auto expected = nlohmann::json::parse(in);
    // The entries are compared by position, so the order of the sliders is part of what the
    // fixture fixes. Equal sizes are required first because the loop uses the same index on both
    // sides.
    ASSERT_EQ(dump.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto &want = expected[i];
        const nlohmann::json got(dump[i]);
        // Only these keys are compared; another key in the fixture would not be checked.
        for (const char *key : {"field", "title", "min", "max", "minLabel", "maxLabel", "detents",
                                "detentRadius", "width", "allowOverflow", "undo", "setter"})
            EXPECT_EQ(got[key], want[key]) << want["field"] << " " << key;
    }
}

TEST(FramingInspector, ConstructionLogsNoQtWarning) {
    // A Qt message handler is a plain function, so the lambda cannot capture a local and needs a
    // static list. The list outlives the test, hence the clear before use.
    static std::vector<QString> messages;
    messages.clear();
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                messages.push_back(text);
        });
    {
        // Construction, refresh and destruction all take place in this block while the handler is
        // installed, so a warning from any of the three is caught.
        FramingFixture f;
        f.in->refreshPanel();
    }
    // The previous handler is restored before the check, since a failing check must not leave this
    // one in place. The first message is read only on failure, when the list is not empty.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST(FramingInspector, EveryDragIsOneUndoStepAndLightAndGlossNone) {
    struct Case {
        const char *slider;
        double from, to;
        std::size_t steps;
    };
    // The last number is the count of undo steps. The two sliders with 0 act on the light and the
    // gloss, so a drag of them must also leave the preset unmodified and report no user edit.
    const Case cases[] = {
        {"paddingLS", 64, 200, 1},      {"cornerLS", 12, 30, 1},       {"fgHtDotLS", 8, 30, 1},
        {"fgHtSharpLS", 70, 10, 1},     {"fgShadowBlurLS", 26, 60, 1}, {"rotationLS", 0, 30, 1},
        {"insetOpacityLS", 100, 40, 1}, {"bgOpacityLS", 1, 0.3, 1},    {"brightLS", 0, 60, 0},
        {"roughLS", 0, -40, 0},
    };
    for (const Case &c : cases) {
        FramingFixture f;
        // With a preset chosen, the modified flag tells whether the drag counted as a change to
        // the framing.
        f.state.currentPresetName = QStringLiteral("Soft");
        const std::size_t before = f.undoCount();
        f.drag(c.slider, c.from, c.to);
        EXPECT_EQ(f.undoCount() - before, c.steps) << c.slider;
        EXPECT_EQ(f.state.presetModified, c.steps == 1) << c.slider;
        EXPECT_EQ(f.userEdits > 0, c.steps == 1) << c.slider;
    }
    FramingFixture g;
    g.drag("fgHtDotLS", 8, 30);
    EXPECT_DOUBLE_EQ(g.f().bgHalftone.dotSize, 30);
    g.canvas->undo();
    EXPECT_DOUBLE_EQ(g.f().bgHalftone.dotSize, 8) << "the whole drag undoes at once";
    // A drag that ends where it began leaves no step.
    const std::size_t before = g.undoCount();
    // The two drags end where they started as a pair, but each is a drag of its own and keeps its
    // step.
    g.drag("cornerLS", 12, 30, 2);
    g.drag("cornerLS", 30, 12, 2);
    EXPECT_EQ(g.undoCount() - before, 2u);
    // A press and a release at the value already set is the case that leaves nothing behind.
    g.slider("cornerLS")->core().sliderMoved(12, SliderCore::Phase::press);
    g.slider("cornerLS")->core().sliderMoved(12, SliderCore::Phase::release);
    EXPECT_EQ(g.undoCount() - before, 2u);
    // A preset is marked modified once.
    FramingFixture p;
    p.state.currentPresetName = QStringLiteral("Soft");
    p.drag("paddingLS", 64, 100);
    p.drag("paddingLS", 100, 120);
    // The second drag finds the preset already marked, so the preset bar is not updated again.
    EXPECT_EQ(p.presetBarUpdates, 1);
}

TEST(FramingInspector, BackgroundAndOutlineFills) {
    // A bare card gets room before a background shows; a padded one keeps its padding.
    for (double padding : {0.0, 10.0}) {
        FramingFixture f;
        f.f().bgPadding = padding;
        f.f().bgInset = 0;
        f.in->bgColorPicked(QColor(255, 0, 0));
        EXPECT_EQ(f.f().bgKind, BGKind::solid);
        // A background behind a card without padding and outline would not be seen, so 0 becomes
        // 64. The 10 is the user's own choice and stays, and in both cases colour and padding
        // share one step.
        EXPECT_DOUBLE_EQ(f.f().bgPadding, padding == 0 ? 64 : 10);
        EXPECT_EQ(f.undoCount(), 1u);
        // The same colour again changes nothing and leaves no step.
        f.in->bgColorPicked(QColor(255, 0, 0));
        EXPECT_EQ(f.undoCount(), 1u);
    }
    FramingFixture f;
    f.in->outlineTabSelected(1); // tab "2"
    // The tab index counts from 0 and the outline number from 1. Which outline the shared sliders
    // and colour pickers change depends on this target.
    EXPECT_EQ(f.in->outlineEditTarget(), 2);
    EXPECT_EQ(f.undoCount(), 0u) << "switching the tab is no framing change";
    f.in->insetColorPicked(QColor(0, 0, 255));
    // The first colour gives an outline of width 0 a width of 12, as it would otherwise be painted
    // with nothing to see.
    EXPECT_DOUBLE_EQ(f.f().bgInset2, 12);
    EXPECT_EQ(f.f().bgInset2Kind, InsetKind::solid);
    EXPECT_DOUBLE_EQ(f.f().bgInset, 0);
    f.drag("insetLS", 12, 20);
    f.drag("insetBrightnessLS", 0, 50);
    EXPECT_DOUBLE_EQ(f.f().bgInset2, 20);
    // The slider's 50 is stored as 0.3, so the model's range is smaller than the percentage
    // suggests.
    EXPECT_NEAR(f.f().bgInset2Brightness, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(f.f().bgInsetBrightness, 0);
    f.in->insetGradientPicked(2);
    EXPECT_EQ(f.f().bgInset2Kind, InsetKind::gradient);
    // Outline 1 gets a solid fill of its own here, so the check at the end can tell whether the
    // automatic colour for outline 2 spilled over.
    f.in->outlineTabSelected(0);
    f.in->insetColorPicked(QColor(0, 255, 0));
    f.in->outlineTabSelected(1);
    // The automatic colour clears the gradient number, the stops and the colour of the outline, so
    // that no earlier fill remains beside the new kind.
    f.in->insetAutoPicked();
    EXPECT_EQ(f.f().bgInset2Kind, InsetKind::auto_);
    EXPECT_EQ(f.f().bgInset2Gradient, -1);
    EXPECT_TRUE(f.f().bgInset2Stops.empty());
    EXPECT_FALSE(f.f().bgInset2Color);
    EXPECT_EQ(f.f().bgInsetKind, InsetKind::solid) << "outline 1 is left alone";
    EXPECT_DOUBLE_EQ(f.f().bgInset2, 20) << "the width stays";
}

TEST(FramingInspector, MeshSwatchesToggleSelectAndOpenTheEditor) {
    FramingFixture f;
    // The arguments are the mesh number and the click count. Each single press is an undo step,
    // whether it selects the mesh or switches the background off.
    f.in->bgMeshPressed(3, 1);
    EXPECT_EQ(f.f().bgKind, BGKind::gradient);
    EXPECT_EQ(f.f().bgGradient, 3);
    f.in->bgMeshPressed(3, 1);
    EXPECT_EQ(f.f().bgKind, BGKind::none) << "the current mesh toggles the background off";
    f.in->bgMeshPressed(3, 1);
    EXPECT_EQ(f.f().bgKind, BGKind::gradient);
    EXPECT_EQ(f.undoCount(), 3u);
    // A double click on another mesh: the press selects it, the second opens its editor.
    f.in->bgMeshPressed(5, 1);
    // The second click of a double click must not act as another press on the current mesh, which
    // would switch off the background that the first click has just set.
    f.in->bgMeshPressed(5, 2);
    EXPECT_EQ(f.f().bgGradient, 5);
    EXPECT_EQ(f.undoCount(), 4u);
    ASSERT_NE(f.in->meshPicker(), nullptr);
    MeshSpec edited = MeshStore::all()[5];
    edited.points.front().r = 0.123;
    // The editor was opened on entry 5, so saving writes to that entry in the shared store and
    // adds none.
    f.in->meshPicker()->onSave(edited);
    EXPECT_DOUBLE_EQ(MeshStore::all()[5].points.front().r, 0.123) << "the save updates entry 5";
    EXPECT_EQ(f.f().bgGradient, 5);
    // Streaming edits of one opening are one step.
    const std::size_t before = f.undoCount();
    // Without a number the editor starts on a mesh that is no saved entry. Its changes go to the
    // card's own mesh, and both of them join the step of this opening.
    f.in->presentMeshEditor(std::nullopt, FramingInspector::MeshTarget::background);
    f.in->meshPicker()->onChange(edited);
    f.in->meshPicker()->onChange(MeshStore::all()[1]);
    EXPECT_EQ(f.undoCount() - before, 1u);
    EXPECT_TRUE(f.f().bgMeshSpec.has_value());
}

TEST(FramingInspector, TheGradientPickerMakesCustomStopsAtOnce) {
    FramingFixture f;
    f.in->bgGradientPicked(2);
    f.in->openFramingGradientPicker(false, std::nullopt);
    // Opening the picker already turns the chosen gradient into stops of the card's own. That is a
    // change to the document, so it makes the second step after the pick.
    EXPECT_EQ(f.f().bgLinearGradient, CardSetters::customGradient);
    EXPECT_GE(f.f().bgLinearStops.size(), 2u);
    EXPECT_EQ(f.undoCount(), 2u);
}

TEST(FramingInspector, CropLinksEdgesAndKeepsAFixedSize) {
    FramingFixture f;
    f.drag("cropTopLS", 0, 10);
    EXPECT_NEAR(f.f().bgCropTop, 0.10, 1e-9);
    // The partner starts from a value of its own, so the linked move below shows that the
    // difference is kept and the two are not made equal.
    f.drag("cropBottomLS", 0, 5);
    EXPECT_NEAR(f.f().bgCropTop, 0.10, 1e-9) << "unlinked edges move alone";
    f.in->cropLinkTB = true;
    f.drag("cropTopLS", 10, 25);
    EXPECT_NEAR(f.f().bgCropTop, 0.25, 1e-9);
    // Top goes from 10 to 25, so bottom goes from 5 to 20. The partner's slider has to follow as
    // well, or the next drag would start from an old position.
    EXPECT_NEAR(f.f().bgCropBottom, 0.20, 1e-9) << "bottom moved by 15 with the linked top";
    EXPECT_DOUBLE_EQ(f.slider("cropBottomLS")->value(), 20);
    EXPECT_DOUBLE_EQ(f.f().bgCropLeft, 0) << "left and right are not linked";
    // A partner at 85 stops at 90.
    FramingFixture g;
    g.drag("cropBottomLS", 0, 85);
    g.in->cropLinkTB = true;
    g.drag("cropTopLS", 0, 20);
    // The partner would reach 105 and stops at 90, while the dragged edge still gets its full 20.
    EXPECT_NEAR(g.f().bgCropBottom, 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(g.slider("cropBottomLS")->value(), 90);
    // Unlinked edges move alone; a fixed size survives the drag's end.
    FramingFixture h;
    h.in->sizeTabSelected(1);
    ASSERT_TRUE(h.f().bgSizeMode);
    // With automatic sizing the canvas size is held only while a crop is dragged. Here the user
    // has fixed it, so the end of the drag must not release it.
    const auto size = h.f().bgCanvasSize;
    ASSERT_TRUE(size.has_value());
    h.drag("cropLeftLS", 0, 30);
    EXPECT_NEAR(h.f().bgCropLeft, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(h.f().bgCropRight, 0);
    EXPECT_EQ(h.f().bgCanvasSize, size);
}

TEST(FramingInspector, CornersPanOpacityAndSnapping) {
    for (double radius : {3.0, 10.0}) {
        FramingFixture f;
        f.f().bgCorner = radius;
        f.in->cornerStylePicked(1);
        EXPECT_EQ(f.f().bgCornerStyle, 2);
        // The second button is corner style 2. A radius below 6 is raised to 24 so that the style
        // can be seen, while 10 is large enough and stays.
        EXPECT_DOUBLE_EQ(f.f().bgCorner, radius < 6 ? 24 : radius);
        if (radius < 6) {
            EXPECT_DOUBLE_EQ(f.slider("cornerLS")->value(), 24);
        }
    }
    FramingFixture f;
    f.drag("panLS", 0, 100);
    // The slider runs from -100 to 100 and the model from 0 to 1, with 100 stored as 1 and -100 as
    // 0. The one slider sets both axes.
    EXPECT_DOUBLE_EQ(f.f().bgPanX, 1.0);
    EXPECT_DOUBLE_EQ(f.f().bgPanY, 1.0);
    f.drag("panLS", 100, -100);
    EXPECT_DOUBLE_EQ(f.f().bgPanX, 0.0);
    // The typed number is a percentage although the slider itself runs up to 1, so "50" means 0.5
    // and is shown again with its sign.
    f.type("bgOpacityLS", "50");
    EXPECT_DOUBLE_EQ(f.f().bgOpacity, 0.5);
    EXPECT_EQ(f.slider("bgOpacityLS")->field()->text(), QStringLiteral("50%"));
    struct Snap {
        const char *slider;
        double to, expect;
    };
    // Values near a detent jump to it and others are kept: rotation 41 goes to 45 but 39 stays,
    // yaw 3.5 goes to 0 but 5 stays.
    for (const Snap &s :
         {Snap{"rotationLS", 41, 45}, Snap{"rotationLS", 39, 39}, Snap{"yawLS", 3.5, 0},
          Snap{"yawLS", 5, 5}, Snap{"pitchLS", -4, 0}, Snap{"fgShadowAngleLS", 94, 90}}) {
        FramingFixture g;
        // A single move takes the slider straight to the target, so no detent on the way can play
        // a part.
        g.drag(s.slider, 20, s.to, 1);
        EXPECT_DOUBLE_EQ(g.slider(s.slider)->value(), s.expect) << s.slider << " " << s.to;
    }
    FramingFixture r;
    r.drag("rotationLS", 0, 44);
    // The drag ends at 44 and snaps to 45, and the model gets the snapped angle in radians, not
    // the raw one.
    EXPECT_NEAR(r.f().bgRotation, std::numbers::pi / 4, 1e-9);
}

TEST(FramingInspector, ChipsAndTheirDots) {
    FramingFixture f;
    auto dotOf = [&](const char *id) {
        // The layout is asked for anew on each call, since the video state changes which groups
        // exist. A group that is missing or has no dot function counts as having no dot.
        const IV2Layout l = f.in->layout();
        const IV2Group *g = l.chipGroup(QString::fromLatin1(id));
        return g && g->dot && g->dot();
    };
    const IV2Layout l = f.in->layout();
    ASSERT_EQ(l.mainGroups.size(), 1u);
    EXPECT_EQ(l.mainGroups[0].title, QStringLiteral("キャンバス"));
    EXPECT_EQ(l.mainGroups[0].rows.size(), 2u);
    QStringList titles;
    for (const IV2Group &g : l.chipGroups)
        titles << g.title;
    // The layout includes the colour group even though this fixture has no colour rows. It is the
    // panel that leaves out a chip without rows, which is why other tests count nine.
    EXPECT_EQ(titles, (QStringList{"クロップ", "フレーム", "配置", "角丸", "アウトライン", "影",
                                   "回転", "ハーフトーン", "不透明度", "色補正"}));
    EXPECT_EQ(l.presetSummary, LE(QStringLiteral("カスタム")));
    // Leftovers this small must not light the dot; the limit lies between 0.0005 and 0.002. The
    // corner works the same way, with 0.5 still counting as square.
    f.f().bgCropTop = f.f().bgCropBottom = f.f().bgCropLeft = f.f().bgCropRight = 0.0005;
    EXPECT_FALSE(dotOf("crop"));
    f.f().bgCropLeft = 0.002;
    EXPECT_TRUE(dotOf("crop"));
    f.f().bgCorner = 0.5;
    EXPECT_FALSE(dotOf("radius"));
    f.f().bgCorner = 0.6;
    EXPECT_TRUE(dotOf("radius"));
    f.f().bgShadowSpecs = {ShadowSpec{}};
    f.f().bgShadowsOn = true;
    EXPECT_TRUE(dotOf("shadow"));
    f.canvas->setBgShadowsOn(false, false);
    EXPECT_FALSE(dotOf("shadow"));
    // Switching the shadow off turns the dot off but keeps the layers, so switching it on again
    // can bring back the same shadow.
    EXPECT_FALSE(f.f().bgShadowSpecs.empty()) << "the layers stay";
    f.f().bgYaw = 0.01;
    EXPECT_TRUE(dotOf("rotate"));
    f.f().imageColor.brightness = 0.2;
    EXPECT_TRUE(dotOf("coloradj"));
    f.baseHidden = false; // video with the base shown: ten chips, no colour dot
    EXPECT_EQ(f.in->layout().chipGroups.size(), 10u);
    EXPECT_FALSE(dotOf("coloradj"));
    f.baseHidden = true;
    // With the base hidden the colour chip has no picture to adjust, and the group leaves the
    // layout.
    EXPECT_EQ(f.in->layout().chipGroups.size(), 9u);
    f.state.currentPresetName = QStringLiteral("Soft");
    EXPECT_EQ(f.in->layout().presetSummary, QStringLiteral("Soft"));
}

// The colour rows are made after the window's first frame: the colour chip holds their place in
// the grid from the first show, so the grid keeps its rows and the sections below it stay put.
TEST(FramingInspector, TheColourChipHoldsItsPlaceUntilTheColourRowsExist) {
    FramingFixture f(false);
    // The hook is set but returns null until the rows are made, and that is how the panel tells
    // rows still to come from no colour section at all. The QPointer starts out null.
    QPointer<QWidget> colourRows;
    f.in->hooks().colorSection = [&]() -> QWidget * { return colourRows; };
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(f.in->build());
    layout->addStretch(1);
    window.resize(296, 1400);
    f.in->refreshPanel();
    window.show();
    QApplication::processEvents();
    IV2ChipGrid *grid = f.in->panel()->chipGrid();
    ASSERT_NE(grid, nullptr);
    // Count, height and position are noted while the rows are missing and must be the same after
    // they arrive.
    const std::size_t chips = grid->chips().size();
    const int gridHeight = grid->height();
    const QPoint belowGrid = grid->geometry().bottomLeft();
    EXPECT_EQ(chips, 10u) << "the colour chip shows before its rows exist";

    auto *rows = new QWidget;
    rows->setMinimumHeight(120);
    // The hook reads this variable by reference, so the next refresh finds the rows.
    colourRows = rows;
    f.in->refreshPanel();
    QApplication::processEvents();
    EXPECT_EQ(grid->chips().size(), chips);
    EXPECT_EQ(grid->height(), gridHeight);
    EXPECT_EQ(grid->geometry().bottomLeft(), belowGrid);
    ASSERT_TRUE(f.in->panel()->selectChip(QStringLiteral("coloradj")));
    QApplication::processEvents();
    EXPECT_TRUE(rows->isVisibleTo(&window)) << "the chip opens the colour rows once they exist";

    // Without any colour section the chip is not offered.
    FramingFixture bare;
    // No colour hook is set here, so the panel has no reason to hold a place and shows nine chips.
    bare.in->refreshPanel();
    EXPECT_EQ(bare.in->panel()->chipGrid()->chips().size(), 9u);
}

TEST(FramingInspector, ShadowMenusSwitchAndDistance) {
    FramingFixture f;
    QMenu *contour = f.in->shadowMenu("fgShadowContourPill");
    ASSERT_NE(contour, nullptr);
    ASSERT_GE(contour->actions().size(), 2);
    EXPECT_EQ(contour->actions()[0]->text(), LE(QStringLiteral("ガウス")));
    // The contour is changed directly so that choosing the first entry afterwards is a real change
    // and not a repeat of the value in use.
    f.f().bgShadowSpecs.front().contour = ShadowSpec::Contour::ring;
    contour->actions()[0]->trigger();
    EXPECT_EQ(f.f().bgShadowSpecs.front().contour, ShadowSpec::Contour::gaussian);
    contour->actions()[1]->trigger();
    EXPECT_EQ(f.f().bgShadowSpecs.front().contour, ShadowSpec::Contour::linear);
    const std::size_t steps = f.undoCount();
    contour->actions()[1]->trigger();
    EXPECT_EQ(f.undoCount(), steps) << "an unchanged pick leaves no step";

    // The card switch on with every layer invisible raises only the first.
    FramingFixture g;
    ShadowSpec a, b;
    a.opacity = b.opacity = 0;
    g.f().bgShadowSpecs = {a, b};
    g.f().bgShadowsOn = false;
    g.in->fgShadowsOnToggled(true);
    // Switching on a shadow whose layers are all invisible would show nothing, so the first one
    // gets an opacity of 0.5. The switch and the opacity share one undo step.
    EXPECT_DOUBLE_EQ(g.f().bgShadowSpecs[0].opacity, 0.5);
    EXPECT_DOUBLE_EQ(g.f().bgShadowSpecs[1].opacity, 0);
    EXPECT_EQ(g.undoCount(), 1u);

    // A distance on a shadow without offset takes the angle slider's direction.
    FramingFixture h;
    ShadowSpec flat;
    // An offset of zero has no direction to scale. The distance of 40 therefore takes its
    // direction from the angle slider, and 90 degrees gives 0 across and 40 along y.
    flat.offsetX = flat.offsetY = 0;
    h.f().bgShadowSpecs = {flat};
    h.slider("fgShadowAngleLS")->setValue(90);
    h.drag("fgShadowDistLS", 0, 40, 1);
    EXPECT_NEAR(h.f().bgShadowSpecs[0].offsetX, 0, 1e-9);
    EXPECT_NEAR(h.f().bgShadowSpecs[0].offsetY, 40, 1e-9);
    h.in->fgShadowColorChanged(QColor(255, 0, 0, 128));
    EXPECT_DOUBLE_EQ(h.f().bgShadowSpecs[0].color[0], 1.0);
    // The alpha of the chosen colour becomes the layer's opacity, here 128 of 255, or about 0.502.
    EXPECT_NEAR(h.f().bgShadowSpecs[0].opacity, 128 / 255.0, 1e-6);
}

TEST(FramingInspector, FramesButtonsOrientationAndColours) {
    FramingFixture f;
    f.in->framePicked(int(FrameStyle::macWindow));
    EXPECT_EQ(f.f().bgFrame, FrameStyle::macWindow);
    f.in->framePicked(int(FrameStyle::macWindow));
    EXPECT_EQ(f.f().bgFrame, FrameStyle::none) << "the current frame's button removes it";
    f.in->framePicked(int(FrameStyle::ipad));
    EXPECT_FALSE(f.in->rows().get("ipadOrientRow")->isHidden());
    // The canvas size is taken with the tablet frame upright, so the difference after turning
    // shows that the layout was computed again and not just the flag set.
    const QSizeF portrait = f.canvas->document().layout().canvas;
    f.in->ipadOrientChanged(1);
    EXPECT_TRUE(f.f().bgIpadLandscape);
    EXPECT_NE(f.canvas->document().layout().canvas, portrait) << "re-laid out";
    f.in->framePicked(int(FrameStyle::iphone));
    EXPECT_TRUE(f.in->rows().get("ipadOrientRow")->isHidden());
    EXPECT_FALSE(f.in->rows().get("frameColorRow")->isHidden());
    // The menu offers only the colours that fit the frame, so a colour's number is not its place
    // in the menu: colour 6 is the third entry here.
    f.f().bgFrameColor = 6;
    QMenu *menu = f.in->frameColorMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    f.in->frameColorPicked(1);
    EXPECT_EQ(f.f().bgFrameColor, 1);
    const std::size_t steps = f.undoCount();
    f.in->frameColorPicked(1);
    EXPECT_EQ(f.undoCount(), steps) << "the colour already chosen leaves no step";
    f.in->framePicked(int(FrameStyle::winWindow));
    EXPECT_TRUE(f.in->rows().get("frameColorRow")->isHidden());
    // A frame without a choice of colours gives no menu, so callers have to test for null.
    EXPECT_EQ(f.in->frameColorMenu(), nullptr);
}

TEST(FramingInspector, ObjectBalanceOfANonImageShowsItsNotice) {
    auto canvas = test::openCanvas(test::plainCapture());
    canvas->document().setAnnotations({test::arrowAt({10, 10}, {80, 40})});
    canvas->document().setSelection({0});
    std::vector<QString> toasts;
    ObjectFramingActions::Hooks h;
    h.canvas = [&] { return canvas.get(); };
    h.showToast = [&](const QString &t, double) { toasts.push_back(t); };
    ObjectFramingActions actions(h);
    // The result tells whether the action's name is known, not whether something changed. The
    // arrow only leads to a notice, yet the action counts as handled; an unknown name gives false.
    EXPECT_TRUE(actions.perform("imageAutoBalanceToggled", 1, nullptr));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], LE(QStringLiteral("画像オブジェクトを選択してください")));
    EXPECT_FALSE(actions.perform("unknownAction", 0, nullptr));
}

TEST(FramingInspector, TheObjectShadowSectionEditsTheSelection) {
    auto canvas = test::openCanvas(test::plainCapture());
    CanvasDocument &doc = canvas->document();
    doc.setAnnotations({test::arrowAt({10, 10}, {80, 40})});
    doc.setSelection({0});
    AnnotationInspector::Hooks hooks;
    hooks.canvas = [&] { return canvas.get(); };
    QMenu *shown = nullptr;
    hooks.popUpMenu = [&](QWidget *, QMenu *m) { shown = m; };
    AnnotationInspector in(std::move(hooks), nullptr);
    in.build();
    // The shadow section is built onto an inspector that is already built and adds its controls to
    // that inspector's rows, where the lookups below find them.
    ObjectShadowSection::build(in);
    ASSERT_TRUE(in.rows().contains("rowShadowAdvGrid"));
    const std::size_t before = doc.undoStack.size();
    test::dragSlider(in.rows().slider("shadowBlurLS"), 0, 40);
    EXPECT_EQ(doc.undoStack.size() - before, 1u) << "one drag, one step";
    ASSERT_FALSE(doc.annotations()[0].shadows.empty());
    EXPECT_DOUBLE_EQ(doc.annotations()[0].shadows[0].blur, 40);
    auto *contourPill = in.rows().get("shadowContourPill");
    ASSERT_NE(contourPill, nullptr);
    // A real click on the pill goes through its own connection and hands the menu to the hook, so
    // both the wiring and the menu are tested.
    QTest::mouseClick(contourPill, Qt::LeftButton);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->actions()[0]->text(), LE(QStringLiteral("ガウス")));
    // The entries follow the order Gaussian, linear, ring, so the third one is the ring.
    shown->actions()[2]->trigger();
    EXPECT_EQ(doc.annotations()[0].shadows[0].contour, ShadowSpec::Contour::ring);
    in.rows().as<FramingColorWell>("shadowColorWell")->choose(QColor(0, 0, 255, 51));
    EXPECT_DOUBLE_EQ(doc.annotations()[0].shadows[0].color[2], 1.0);
    // The alpha 51 of 255 is 0.2, which the slider shows as 20. The colour well and the slider
    // edit the same opacity and must agree.
    EXPECT_NEAR(in.rows().slider("shadowOpacityDetailLS")->value(), 20, 1e-6)
        << "the opacity slider follows the alpha";
}

TEST(FramingInspector, PicturesAreAddedFollowedAndDeleted) {
    const QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString dir = pictures.path();
    auto picture = [&](const char *name, QColor colour) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
        img.save(path);
        return path;
    };
    FramingFixture f;
    f.chosenFile = picture("zebra.png", Qt::red);
    f.in->addWallpaperPressed();
    auto names = FrameSourceStore::userImageURLs();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].filename().string().rfind("wp-", 0), 0u);
    EXPECT_EQ(f.f().bgKind, BGKind::wallpaper);
    // User pictures are numbered from 1 in the order of their stored names; 0 is the desktop
    // picture and -1 the capture itself.
    EXPECT_EQ(f.f().bgWallpaper, 1);
    // A second picture whose stored name sorts first is still the one selected.
    f.chosenFile = picture("apple.png", Qt::blue);
    f.in->addWallpaperPressed();
    names = FrameSourceStore::userImageURLs();
    ASSERT_EQ(names.size(), 2u);
    // The stored name still contains the original one, which tells where the new picture landed in
    // the sorted list. The checks below work for either order.
    const long long added = names[0].filename().string().find("apple") != std::string::npos ? 1 : 2;
    EXPECT_EQ(f.f().bgWallpaper, added);
    // Deleting the picture below the current one keeps the background on its picture.
    const long long other = added == 1 ? 2 : 1;
    // Removing a picture with a lower number moves the current one down by one, so the stored
    // number must follow or the background would show another picture. Removing one with a higher
    // number needs no change.
    if (other < added) {
        f.in->deleteWallpaperPressed(other);
        EXPECT_EQ(f.f().bgWallpaper, added - 1);
    } else {
        f.in->deleteWallpaperPressed(other);
        EXPECT_EQ(f.f().bgWallpaper, added);
    }
    // Deleting the current picture falls back to the desktop picture.
    f.in->deleteWallpaperPressed(f.f().bgWallpaper);
    EXPECT_EQ(f.f().bgKind, BGKind::wallpaper);
    // The number of the removed picture would now point at nothing or at a neighbour, so the
    // background goes back to 0.
    EXPECT_EQ(f.f().bgWallpaper, 0);
    EXPECT_TRUE(FrameSourceStore::userImageURLs().empty());
    // A failed copy says so and changes nothing.
    const CanvasFraming before = f.f();
    const std::size_t steps = f.undoCount();
    f.chosenFile = dir + QStringLiteral("/missing.png");
    f.in->addWallpaperPressed();
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0], LE(QStringLiteral("画像を追加できませんでした")));
    EXPECT_EQ(f.f(), before);
    EXPECT_EQ(f.undoCount(), steps);
    // The current picture swatch toggles the background off and on.
    f.in->wallpaperPicked(-1);
    // The first press selects the capture, the second takes the background away and the third
    // brings it back.
    EXPECT_EQ(f.f().bgWallpaper, -1);
    f.in->wallpaperPicked(-1);
    EXPECT_EQ(f.f().bgKind, BGKind::none);
    f.in->wallpaperPicked(-1);
    EXPECT_EQ(f.f().bgKind, BGKind::wallpaper);
}

TEST(FramingInspector, TheDesktopPictureIsFetchedOnceKeyThenEveryTwentySeconds) {
    FramingFixture f;
    // The clock is moved by hand in seconds, so the test needs no real waiting. Before the window
    // has become key the clock has no effect.
    f.in->advanceDesktopClock(60);
    EXPECT_EQ(f.desktopRequests, 0) << "nothing before the window was key";
    f.in->windowBecameKey();
    ASSERT_EQ(f.desktopRequests, 1) << "no swatch shows the desktop picture yet";
    f.in->windowBecameKey();
    EXPECT_EQ(f.desktopRequests, 1) << "never a second fetch while one runs";
    f.finishDesktopFetch(framingTestPicture(Qt::red));
    FramingSwatchButton *desktop = f.swatch(QStringLiteral("bgPicture0"));
    ASSERT_NE(desktop, nullptr);
    ASSERT_FALSE(desktop->image().isNull()) << "the grids were rebuilt with the thumbnail";
    EXPECT_EQ(framingCentre(desktop->image()).red(), 255);

    // 19 and 1 add up to the 20 seconds, so these two calls check both sides of the limit.
    f.in->advanceDesktopClock(19);
    EXPECT_EQ(f.desktopRequests, 1);
    f.in->advanceDesktopClock(1);
    ASSERT_EQ(f.desktopRequests, 2) << "20 s after the window was key";
    // A turn of the clock that falls into a running fetch is dropped and not made up later; the
    // next request comes 20 seconds after this one.
    f.in->advanceDesktopClock(20);
    EXPECT_EQ(f.desktopRequests, 2) << "the previous fetch still runs";
    f.finishDesktopFetch(framingTestPicture(Qt::blue));
    // The card's and the outline's picture grids both show the desktop picture, so both have to be
    // rebuilt when it changes.
    for (const char *name : {"bgPicture0", "insetPicture0"}) {
        FramingSwatchButton *b = f.swatch(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(framingCentre(b->image()).blue(), 255) << name << " shows the new picture";
    }
    // The add cell beside them keeps its dashed plus.
    FramingSwatchButton *add = f.swatch(QStringLiteral("bgPictureAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->image().isNull());
    f.in->advanceDesktopClock(20);
    EXPECT_EQ(f.desktopRequests, 3);
    f.finishDesktopFetch(framingTestPicture(Qt::green));
    f.in->windowBecameKey();
    EXPECT_EQ(f.desktopRequests, 3) << "a shown desktop picture is not fetched on activation";
    f.in->advanceDesktopClock(20);
    EXPECT_EQ(f.desktopRequests, 4) << "the clock was started once and keeps its pace";
}

// A desktop picture changed while another window was key: becoming key makes the grids again
// and the card reads the picture afresh instead of drawing the backdrop it kept.
TEST(FramingInspector, BecomingKeyRebuildsThePictureGridsAndRereadsTheBackdrop) {
    FramingFixture f;
    FrameSourceProvider::shared().setDesktopWallpaper(framingTestPicture(Qt::red));
    f.in->rebuildFrameGrids();
    f.f().bgKind = BGKind::wallpaper;
    f.f().bgWallpaper = 0;
    const CanvasDocument &doc = f.canvas->document();
    CardImages &images = f.canvas->cardImages();
    // The first read makes the card keep the red backdrop, which is the state that becoming key
    // has to clear.
    ASSERT_TRUE(images.backgroundImage(doc));
    EXPECT_EQ(framingCentre(*images.backgroundImage(doc)).red(), 255);
    FramingSwatchButton *before = f.swatch(QStringLiteral("bgPicture0"));
    ASSERT_NE(before, nullptr);

    FrameSourceProvider::shared().setDesktopWallpaper(framingTestPicture(Qt::blue));
    EXPECT_EQ(framingCentre(*images.backgroundImage(doc)).red(), 255) << "kept until then";
    f.in->windowBecameKey();
    // From here on the earlier swatch is gone, so its pointer must not be used and the new one is
    // looked up by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.desktopRequests, 0) << "a desktop picture at hand is not fetched";
    // Becoming key only empties the store of backdrops. The picture is read again at the next
    // request, which follows below.
    EXPECT_EQ(images.backdropCount(), 0u);
    ASSERT_TRUE(images.backgroundImage(doc));
    EXPECT_EQ(framingCentre(*images.backgroundImage(doc)).blue(), 255);
    FramingSwatchButton *after = f.swatch(QStringLiteral("bgPicture0"));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(framingCentre(after->image()).blue(), 255) << "the swatch shows the new picture";
}

// The annotations' fill, stroke and outline choosers take the section's meshes and pictures.
struct ObjectPaintFixture : FramingFixture {
    std::unique_ptr<AnnotationInspector> objects;
    ObjectPaintFixture() {
        Annotation rect(Tool::rect, {20, 20}, {160, 110}, Color::rgba(1, 0, 0));
        // The stroke starts switched off, so choosing a paint for it has to switch it on too,
        // within the same undo step.
        rect.strokeEnabled = false;
        canvas->document().setAnnotations({rect});
        canvas->document().setSelection({0});
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [this] { return canvas.get(); };
        // The editor runs one inspector pass for both inspectors.
        hooks.updateInspectorMode = [this] { ++inspectorModeUpdates; };
        objects = std::make_unique<AnnotationInspector>(std::move(hooks), nullptr);
        // The inspector has to be built before the framing inspector can place its mesh and
        // picture grids in it.
        objects->build();
        in->attachObjectPaintGrids(*objects);
    }
    const Annotation &shape() { return canvas->document().annotations()[0]; }
    FramingSwatchButton *cell(const QString &name) {
        // These cells sit in the annotation inspector's column, so the swatch lookup of the base
        // fixture, which searches the framing section, does not find them.
        return objects->column()->findChild<FramingSwatchButton *>(name);
    }
};

TEST(FramingInspector, AnnotationPaintsTakeMeshesAndPicturesFromTheirGrids) {
    struct Case {
        const char *cell;
        std::function<bool(const Annotation &)> took;
    };
    // In an annotation's paint, kind 2 with a mesh number is a saved mesh and kind 3 with an image
    // number is a picture. The number at the end of a cell's name is the number that has to be
    // stored.
    const Case cases[] = {
        {"fillArtGridMesh3",
         [](const Annotation &a) { return a.fillKind == 2 && a.fillMesh == 3; }},
        {"strokeArtGridMesh2",
         [](const Annotation &a) {
             return a.strokeEnabled && a.strokeKind == 2 && a.strokeMesh == 2;
         }},
        {"outlineArtGridMesh1",
         [](const Annotation &a) { return a.outlineKind == 2 && a.outlineMesh == 1; }},
        {"outline2ArtGridMesh4",
         [](const Annotation &a) { return a.outline2Kind == 2 && a.outline2Mesh == 4; }},
        {"fillPicture-1", [](const Annotation &a) { return a.fillKind == 3 && a.fillImage == -1; }},
        {"strokePicture0",
         [](const Annotation &a) {
             return a.strokeEnabled && a.strokeKind == 3 && a.strokeImage == 0;
         }},
        {"outlinePicture-1",
         [](const Annotation &a) { return a.outlineKind == 3 && a.outlineImage == -1; }},
        {"outline2Picture0",
         [](const Annotation &a) { return a.outline2Kind == 3 && a.outline2Image == 0; }},
    };
    for (const Case &c : cases) {
        ObjectPaintFixture f;
        FramingSwatchButton *b = f.cell(QString::fromLatin1(c.cell));
        ASSERT_NE(b, nullptr) << c.cell;
        const std::size_t before = f.undoCount();
        // The card's framing is copied first, since the grids are made by the framing inspector
        // and a pick in them could otherwise reach the card's background unnoticed.
        const CanvasFraming framing = f.f();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(c.took(f.shape())) << c.cell;
        EXPECT_EQ(f.undoCount() - before, 1u) << c.cell << " (a stroke switched on included)";
        // One pass updates both inspectors, so a single pick must ask for it once and not once for
        // each inspector.
        EXPECT_EQ(f.inspectorModeUpdates, 1) << c.cell;
        EXPECT_EQ(f.userEdits, 0) << c.cell << " is no framing change";
        EXPECT_TRUE(f.f() == framing) << c.cell;
        // The same pick again changes nothing and leaves no step.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(f.undoCount() - before, 1u) << c.cell;
        f.canvas->undo();
        EXPECT_FALSE(c.took(f.shape())) << c.cell << " undoes at once";
    }
    // With nothing selected the pick becomes the next annotation's style, with no history.
    ObjectPaintFixture f;
    // Without a selection the pick has no annotation to change. It goes to the style, which is not
    // part of the undo history.
    f.canvas->document().setSelection({});
    const std::size_t before = f.undoCount();
    QTest::mouseClick(f.cell(QStringLiteral("fillArtGridMesh5")), Qt::LeftButton);
    EXPECT_EQ(f.canvas->styles().style().styleFillKind, 2);
    EXPECT_EQ(f.canvas->styles().style().styleFillMesh, 5);
    EXPECT_EQ(f.undoCount(), before);
}

TEST(FramingInspector, AnnotationPaintGridsFollowTheSavedMeshesAndTheirEditor) {
    // Each paint's add cell opens the editor on that paint of the selection, and on no other.
    struct Case {
        // The pointers to members let one loop check all four paints, each with its own mesh,
        // number and kind fields.
        const char *prefix;
        std::optional<MeshSpec> Annotation::*spec;
        std::int64_t Annotation::*index;
        std::int64_t Annotation::*kind;
    };
    const Case cases[] = {
        {"fill", &Annotation::fillMeshSpec, &Annotation::fillMesh, &Annotation::fillKind},
        {"stroke", &Annotation::strokeMeshSpec, &Annotation::strokeMesh, &Annotation::strokeKind},
        {"outline", &Annotation::outlineMeshSpec, &Annotation::outlineMesh,
         &Annotation::outlineKind},
        {"outline2", &Annotation::outline2MeshSpec, &Annotation::outline2Mesh,
         &Annotation::outline2Kind},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        ObjectPaintFixture f;
        const std::size_t meshes = MeshStore::all().size();
        // Numbers start at 0, so a mesh that is appended gets the present count as its number, and
        // its cell must not exist before the save.
        const QString added =
            QString::fromLatin1(c.prefix) + QStringLiteral("ArtGridMesh%1").arg(meshes);
        EXPECT_EQ(f.cell(added), nullptr);
        FramingSwatchButton *add =
            f.cell(QString::fromLatin1(c.prefix) + QStringLiteral("ArtGridMeshAdd"));
        ASSERT_NE(add, nullptr);
        // This copy holds the paints before the edit; the later checks that the other paints are
        // untouched compare with it.
        const Annotation before = f.shape();
        const std::size_t steps = f.undoCount();
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_NE(f.in->meshPicker(), nullptr);
        EXPECT_EQ(f.undoCount(), steps) << "opening changes nothing";
        // The editor streams its changes: one opening is one step.
        MeshSpec edited = MeshStore::all()[0];
        edited.points.front().g = 0.321;
        f.in->meshPicker()->onChange(edited);
        edited.points.front().g = 0.654;
        f.in->meshPicker()->onChange(edited);
        EXPECT_EQ(f.undoCount() - steps, 1u);
        const Annotation &a = f.shape();
        EXPECT_EQ(a.*c.kind, 2);
        ASSERT_TRUE((a.*c.spec).has_value());
        // The second change replaces the first, so 0.654 is what remains while both belong to one
        // step.
        EXPECT_DOUBLE_EQ((a.*c.spec)->points.front().g, 0.654);
        for (const Case &other : cases) {
            // Both loops go over the same array by reference, so comparing addresses is enough to
            // leave out the paint being edited.
            if (&other != &c) {
                EXPECT_EQ(a.*other.spec, before.*other.spec) << other.prefix << " untouched";
            }
        }
        // Saving appends the mesh; every grid then offers it and the paint takes its number.
        f.in->meshPicker()->onSave(edited);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(MeshStore::all().size(), meshes + 1);
        EXPECT_EQ(f.shape().*c.index, std::int64_t(meshes));
        // After the save the paint refers to the stored mesh by number, and its own copy of the
        // mesh is cleared so that it does not take precedence.
        EXPECT_FALSE((f.shape().*c.spec).has_value());
        EXPECT_NE(f.cell(added), nullptr);
        EXPECT_NE(f.in->section()->findChild<FramingSwatchButton *>(
                      QStringLiteral("insetArtGridMesh%1").arg(meshes)),
                  nullptr);
        f.canvas->undo();
        EXPECT_EQ(f.shape().*c.index, before.*c.index) << "the save is a step of its own";
        // The undo changes the annotation but not the shared store. The added mesh is removed by
        // hand, so the next case starts with the same list.
        std::vector<MeshSpec> all = MeshStore::all();
        all.pop_back();
        MeshStore::save(all);
    }
}

// A picture added from an annotation paint's grid paints that paint at once and joins every
// grid; the card keeps its background. The saved meshes there carry delete badges.
TEST(FramingInspector, AnnotationPaintGridsAddPicturesAndOfferMeshDeleting) {
    const QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString dir = pictures.path();
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString path = dir + QStringLiteral("/leaf.png");
    ASSERT_TRUE(img.save(path));
    for (const char *paint : {"fill", "outline2"}) {
        SCOPED_TRACE(paint);
        ObjectPaintFixture f;
        // Pictures left in the shared store would shift the numbers. After clearing them the
        // picture added here is number 1, and the grids are rebuilt to match the empty store.
        for (const auto &url : FrameSourceStore::userImageURLs())
            FrameSourceStore::remove(url);
        f.in->rebuildFrameGrids();
        const CanvasFraming framing = f.f();
        const std::size_t before = f.undoCount();
        f.chosenFile = path;
        FramingSwatchButton *add =
            f.cell(QString::fromLatin1(paint) + QStringLiteral("PictureAdd"));
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        // The old cells have to be gone before the new ones are looked up by the same kind of
        // name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(FrameSourceStore::userImageURLs().size(), 1u);
        const Annotation &a = f.shape();
        if (std::string(paint) == "fill") {
            EXPECT_EQ(a.fillKind, 3);
            EXPECT_EQ(a.fillImage, 1);
        } else {
            EXPECT_EQ(a.outline2Kind, 3);
            EXPECT_EQ(a.outline2Image, 1);
        }
        EXPECT_EQ(f.undoCount() - before, 1u);
        EXPECT_TRUE(f.f() == framing) << "the card's background is not the annotation's paint";
        // The fill and stroke grids are in the annotation column and the other two in the framing
        // section, so each name is searched for in both places.
        for (const char *grid : {"fillPicture1", "strokePicture1", "insetPicture1", "bgPicture1"})
            EXPECT_NE(f.cell(QString::fromLatin1(grid)) ? f.cell(QString::fromLatin1(grid))
                                                        : f.swatch(QString::fromLatin1(grid)),
                      nullptr)
                << grid;
        FrameSourceStore::remove(FrameSourceStore::userImageURLs().front());
    }
    ObjectPaintFixture f;
    const QWidget *grid = f.objects->rows().get("strokeArtGrid");
    ASSERT_NE(grid, nullptr);
    // The swatches carry no meta-object of their own: found by their C++ type.
    std::size_t badged = 0;
    // Counts the delete badges around swatches. The number must equal that of the saved meshes, so
    // the add cell, which is no saved mesh, carries none.
    for (QWidget *w : grid->findChildren<QWidget *>())
        if (auto *view = dynamic_cast<HoverDeleteView *>(w))
            badged += view->deleteButton() != nullptr &&
                      view->findChild<FramingSwatchButton *>() != nullptr;
    EXPECT_EQ(badged, MeshStore::all().size());
    // The fill's grids with their add cells, to be looked at (PICTAVO_GRAB_DIR).
    if (const QString dir = test::lookGrabFolder(QStringLiteral("FramingInspector"));
        !dir.isEmpty())
        for (const char *name : {"fillArtGrid", "fillImageGrid", "outline2ArtGrid"}) {
            // The grid is fitted to its contents before the grab, as it has not been laid out in a
            // shown window.
            QWidget *w = f.objects->rows().get(name);
            w->adjustSize();
            w->grab().save(
                QDir(dir).filePath(QStringLiteral("paint-lent-%1.png").arg(QLatin1String(name))));
        }
}

// A user picture not read yet leaves its swatch empty at once: its file is read on a worker, and
// the card's and the annotations' grids are made again once it is there, with its thumbnail.
TEST(FramingInspector, AUserPictureSwatchShowsItsThumbnailOnceItsFileWasRead) {
    const QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(30, 150, 140));
    const QString path = pictures.filePath(QStringLiteral("arriving-later.png"));
    ASSERT_TRUE(img.save(path));
    ObjectPaintFixture f;
    for (const auto &url : FrameSourceStore::userImageURLs())
        FrameSourceStore::remove(url);
    ASSERT_TRUE(FrameSourceStore::addImage(path.toStdString()));
    f.in->rebuildFrameGrids();
    const auto swatchImage = [&](const char *name) {
        const QString n = QString::fromLatin1(name);
        FramingSwatchButton *b = f.swatch(n) ? f.swatch(n) : f.cell(n);
        // The two empty results differ: no value means that there is no such swatch, a null image
        // that the swatch is there but its picture has not been read yet.
        return b ? std::optional<QImage>(b->image()) : std::nullopt;
    };
    const char *grids[] = {"bgPicture1", "insetPicture1", "fillPicture1", "outline2Picture1"};
    for (const char *grid : grids)
        ASSERT_TRUE(swatchImage(grid)) << grid;
    // The first grid asked before the read could start; the others may find it done already.
    EXPECT_TRUE(swatchImage("bgPicture1")->isNull()) << "the swatch was made after a read";
    ASSERT_TRUE(test::eventuallyTrue([&] {
        // The swatches are looked up by name on each try, because the rebuild replaces them and a
        // pointer kept from before would refer to a deleted one.
        for (const char *grid : grids)
            if (!swatchImage(grid) || swatchImage(grid)->isNull())
                return false;
        return true;
    })) << "the grids were not made again with the picture";
    for (const char *grid : grids)
        EXPECT_EQ(framingCentre(*swatchImage(grid)), QColor(30, 150, 140)) << grid;
    // The background's picture chooser as the panel shows it, to be looked at
    // (PICTAVO_GRAB_DIR).
    if (const QString dir = test::lookGrabFolder(QStringLiteral("FramingInspector"));
        !dir.isEmpty()) {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: #1e1e22;"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(f.in->section());
        window.resize(296, 1400);
        window.show();
        auto *tabs = f.in->rows().as<FramingFillTabs>("bgFillTabs");
        QWidget *holder = f.in->rows().get("wallpaperHolder");
        // The loop opens each tab in turn and saves only the one on which the picture holder is
        // visible, so it does not rely on that tab's position.
        for (int tab = 0; tabs && holder && tab < 4; ++tab) {
            tabs->select(tab);
            tabs->container()->show(tab);
            tabs->adjustSize();
            QApplication::processEvents();
            if (holder->isVisibleTo(tabs))
                tabs->grab().save(QDir(dir).filePath(QStringLiteral("user-picture-arrived.png")));
        }
        // The section is taken out of the window before the window ends. As its child it would be
        // deleted with it, while the inspector in f is still in use.
        layout->removeWidget(f.in->section());
        f.in->section()->setParent(nullptr);
    }
    // The picture is removed again because the store is shared with the tests that run later.
    FrameSourceStore::remove(FrameSourceStore::userImageURLs().front());
}

TEST(FramingInspector, ABlankCanvasKeepsOnlyItsSizeAndColourThenAShotBringsTheChipsBack) {
    FramingFixture f;
    auto chips = [&] {
        // Chips of the previous layout may still wait for their deletion and would be counted as
        // well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList ids;
        // The chips carry no meta-object of their own: found by their C++ type.
        for (QWidget *w : f.in->section()->findChildren<QWidget *>())
            if (auto *chip = dynamic_cast<IV2Chip *>(w))
                ids << chip->groupID();
        return ids;
    };
    f.in->refreshPanel();
    EXPECT_EQ(chips().size(), 9) << "every chip but the colour adjustment, which has no rows here";
    // The canvas is replaced under a living inspector. The refresh has to take the new one from
    // the hook and drop everything that depended on a capture.
    f.canvas = test::openCanvas(test::plainCapture(400, 300, true));
    f.in->refreshPanel();
    EXPECT_TRUE(chips().isEmpty()) << chips().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(f.in->rows().get("sizeTabBar")->isHidden());
    // The background colour and the size stay available, while the choice between automatic and
    // fixed size goes, as a blank canvas has no capture to follow.
    EXPECT_FALSE(f.in->rows().get("bgWell")->isHidden());
    EXPECT_FALSE(f.in->rows().get("sizePanelContainer")->isHidden());
    f.canvas = test::openCanvas(test::plainCapture());
    f.in->refreshPanel();
    EXPECT_EQ(chips().size(), 9);
    EXPECT_FALSE(f.in->rows().get("sizeTabBar")->isHidden());
}

TEST(FramingInspector, TypedSizesFixTheCanvasAndFollowTheRatio) {
    FramingFixture f;
    f.f().bgRatio = 16.0 / 9;
    f.type("widthLS", "1600");
    EXPECT_TRUE(f.f().bgSizeMode);
    // A typed side switches to a fixed size, and the ratio gives the other: 1600 divided by 16/9
    // is 900. Typing 450 as the height then gives a width of 800.
    EXPECT_EQ(f.f().bgCanvasSize, QSizeF(1600, 900));
    EXPECT_DOUBLE_EQ(f.slider("heightLS")->value(), 900) << "the other side shows the result";
    f.type("heightLS", "450");
    EXPECT_EQ(f.f().bgCanvasSize, QSizeF(800, 450));
    EXPECT_DOUBLE_EQ(f.slider("widthLS")->value(), 800);
    // Beyond the slider's range a typed side still goes through.
    f.f().bgRatio = 0;
    f.type("widthLS", "5000");
    // With ratio 0 the sides are independent, so the height keeps the 450 typed before.
    EXPECT_EQ(f.f().bgCanvasSize, QSizeF(5000, 450));
}

} // namespace
} // namespace pictavo

namespace pictavo {
namespace {

// The section in a window as the inspector column shows it, grabbed with each chip open (the
// PNGs go to PICTAVO_GRAB_DIR when it is set, for looking at).
TEST(FramingInspectorGrab, EachChipOpensItsGroup) {
    // The fixture is declared before the window, so the window and the section in it go first,
    // while the canvas is still there.
    FramingFixture f;
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #1e1e22;"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(f.in->section());
    layout->addStretch(1);
    window.resize(296, 1400);
    f.in->refreshPanel();
    window.show();
    QApplication::processEvents();
    const QString out = test::lookGrabFolder(QStringLiteral("FramingInspector"));
    const IV2Layout l = f.in->layout();
    for (const IV2Group &g : l.chipGroups) {
        // Selecting a chip opens its group. The events are processed before the check so that the
        // rows are shown and laid out.
        ASSERT_TRUE(f.in->panel()->selectChip(g.id)) << g.id.toStdString();
        QApplication::processEvents();
        for (QWidget *row : g.rows)
            EXPECT_TRUE(row->isVisibleTo(&window)) << g.id.toStdString();
        const QImage image = window.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!out.isEmpty())
            image.save(out + QStringLiteral("/framing-%1.png").arg(g.id));
    }
    // The popovers' contents: both fill choosers on every tab, the shadow details.
    for (const char *name : {"bgFillTabs", "insetFillTabs"}) {
        auto *tabs = f.in->rows().as<FramingFillTabs>(name);
        ASSERT_NE(tabs, nullptr);
        for (int tab = 0; tab < 4; ++tab) {
            tabs->select(tab);
            // Both the tab button and the container behind it are switched here, so that the grab
            // shows the right panel. The fit to the new contents follows, and the minimum height
            // catches a tab that came out empty.
            tabs->container()->show(tab);
            tabs->adjustSize();
            const QImage image = tabs->grab().toImage();
            EXPECT_GT(image.height(), 40) << name << " " << tab;
            if (!out.isEmpty())
                image.save(out + QStringLiteral("/framing-%1-%2.png").arg(name).arg(tab));
        }
    }
    QWidget *detail = f.in->rows().get("fgShadowDetailVC");
    detail->adjustSize();
    if (!out.isEmpty())
        detail->grab().save(out + QStringLiteral("/framing-shadow-detail.png"));
}

} // namespace
} // namespace pictavo

namespace pictavo {
namespace {

// The background pass fills the section's controls from the card, writes nothing to the
// document, and a second pass writes no widget.
TEST(FramingInspectorSync, TheControlsFollowTheCardAndASecondPassWritesNothing) {
    FramingFixture fx;
    // The values are written straight into the framing, past the sliders, so the controls can only
    // learn of them through the pass under test.
    fx.f().bgPadding = 37;
    fx.f().bgShadowsOn = false;
    fx.f().bgCorner = 18;
    const auto undo = fx.undoCount();
    const CanvasFraming before = fx.f();
    // The result is the number of widgets written. It must be above 0 the first time, or the zero
    // of the second pass would prove nothing.
    EXPECT_GT(syncFramingControls(*fx.in), 0);
    EXPECT_DOUBLE_EQ(fx.slider("paddingLS")->value(), 37);
    EXPECT_DOUBLE_EQ(fx.slider("cornerLS")->value(), 18);
    EXPECT_EQ(syncFramingControls(*fx.in), 0) << "the controls already show the card";
    // Filling the controls could set off their change signals. Equal undo count, framing and user
    // edits show that no such signal came back as an edit.
    EXPECT_EQ(fx.undoCount(), undo);
    EXPECT_TRUE(fx.f() == before) << "the pass only reads the card";
    EXPECT_EQ(fx.userEdits, 0);
}

// The pass rings the swatch of the card's paint in use in each swatch array, and only that one.
TEST(FramingInspectorSync, TheSwatchInUseIsRingedInEachGrid) {
    struct Case {
        const char *name;
        std::function<void(CanvasFraming &)> set;
        const char *holder;
        // This lists the tags expected to be ringed in the holder; an empty list means that no
        // swatch there is in use.
        std::vector<long long> ringed;
    } cases[] = {
        {"saved mesh 3 behind the card",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::gradient;
             f.bgGradient = 3;
         },
         "gradientRowsStack",
         {3}},
        {"a custom mesh rings no saved one",
         [](CanvasFraming &f) {
             // The mesh number is still 3 here, but a mesh of the card's own takes precedence, so
             // ringing entry 3 would point at a mesh that is not shown.
             f.bgKind = BGKind::gradient;
             f.bgGradient = 3;
             f.bgMeshSpec = MeshStore::all()[1];
         },
         "gradientRowsStack",
         {}},
        {"the capture as the background picture",
         [](CanvasFraming &f) {
             f.bgKind = BGKind::wallpaper;
             // The capture has the tag -1, so a test for positive numbers would miss both it and
             // the desktop picture with its 0.
             f.bgWallpaper = -1;
         },
         "wallpaperHolder",
         {-1}},
        {"a solid background rings no picture",
         [](CanvasFraming &f) { f.bgKind = BGKind::solid; },
         "wallpaperHolder",
         {}},
        {"the outline painted with mesh 2",
         [](CanvasFraming &f) {
             f.bgInsetKind = InsetKind::mesh;
             f.bgInsetMesh = 2;
         },
         "insetArtGrid",
         {2}},
        {"the outline painted with the desktop picture",
         [](CanvasFraming &f) {
             f.bgInsetKind = InsetKind::image;
             f.bgInsetImage = 0;
         },
         "insetImageGrid",
         {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FramingFixture fx;
        c.set(fx.f());
        syncFramingControls(*fx.in);
        QWidget *holder = fx.in->rows().get(c.holder);
        ASSERT_NE(holder, nullptr);
        std::vector<long long> ringed;
        std::size_t swatches = 0;
        // The class has no meta-object of its own: found by its C++ type (a delete badge is a
        // child of the swatch's view too).
        for (QWidget *w : holder->findChildren<QWidget *>()) {
            auto *b = dynamic_cast<FramingSwatchButton *>(w);
            if (!b)
                continue;
            // Only swatches that carry a tag property are counted.
            swatches += b->property("tag").isValid();
            if (b->isCurrent())
                ringed.push_back(b->tag);
        }
        // The cases that expect no ring would also pass on an empty holder, so there have to be
        // several swatches first.
        EXPECT_GT(swatches, 1u);
        EXPECT_EQ(ringed, c.ringed);
    }
}

} // namespace
} // namespace pictavo
