// The outline group: the tab of the edited outline, its width and its fill chooser. Every control
// reads the edited outline when it acts.
#include "editor/framing/FramingInspector.h"

#include "document/paint/GradientStore.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/framing/FramingColor.h"
#include "editor/state/EditorState.h"
#include "foundation/Localization.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// The fill tab that shows an outline kind: art 0, solid 1, gradient 2, image 3.
int framingTabForInsetKind(InsetKind kind) {
    // The numbers must match the order in which buildOutlineGroup hands its panels to
    // FramingFillTabs. Automatic has no tab of its own and falls to solid, whose control also
    // offers the automatic choice.
    switch (kind) {
    case InsetKind::mesh:
        return 0;
    case InsetKind::gradient:
        return 2;
    case InsetKind::image:
        return 3;
    default:
        return 1;
    }
}

} // namespace

void FramingInspector::buildOutlineGroup() {
    QPointer<FramingInspector> self(this);
    QWidget *divider = InspectorRows::labeledDivider(QStringLiteral("アウトライン"));
    divider->hide();
    auto *tabs =
        rows_.add("outlineTabBar", new InspectorTabBar({QStringLiteral("1"), QStringLiteral("2")},
                                                       InspectorRows::rowWidth, false));
    tabs->onSelect = [self](int i) {
        if (self)
            self->outlineTabSelected(i);
    };
    LabeledSlider *width = slider("insetLS");

    // The fill chooser of the edited outline.
    QWidget *art = swatchHolder("insetArtGrid");
    // Must be set before the grid is filled, since fillArtGrid builds the swatches' object names
    // from it.
    art->setObjectName(QStringLiteral("insetArtGrid"));
    // Finds the holder through the registry, so it has to follow swatchHolder. Annotation grids
    // already attached are refilled as well.
    rebuildArtGrids();

    SwatchColorControl::Options solid;
    solid.width = InspectorRows::rowWidth;
    solid.autoTitle = QStringLiteral("A");
    solid.onPick = [self](const QColor &c) {
        if (self)
            self->insetColorPicked(c);
    };
    solid.onAuto = [self] {
        if (self)
            self->insetAutoPicked();
    };
    auto *solidControl = rows_.add("insetColorControl", new SwatchColorControl(solid));
    SwatchColorControl *gradControl = gradientControl(true);
    QWidget *gradPanel =
        InspectorRows::fullColumn({InspectorRows::sectionHeader(QStringLiteral("グラデーション")),
                                   gradControl, slider("insetGradAngleLS")},
                                  14);
    QWidget *imagePanel =
        InspectorRows::fullColumn({buildPictureGrid(false), slider("insetBlurLS")}, 14);
    QWidget *footer =
        InspectorRows::fullColumn({slider("insetOpacityLS"), slider("insetBrightnessLS")}, 14);
    // Art, solid, gradient, image: this order gives the tab numbers 0 to 3 that
    // framingTabForInsetKind returns.
    auto *fill =
        rows_.add("insetFillTabs", new FramingFillTabs(art, solidControl, gradPanel, imagePanel,
                                                       InspectorRows::rowWidth, footer, nullptr));
    // Solid is only the starting tab; outlineTabSelected later chooses the one that fits the
    // outline's kind.
    fill->select(1);
    // The well refers to the chooser by its registered name and opens it in a popover, which is
    // why the chooser is not among the column's rows below.
    ColorWellRow *well = fillWell("insetWell", "insetFillTabs");
    columnRows("fgOutlineSection", {divider, tabs, width, well});
}

void FramingInspector::outlineTabSelected(int index) {
    // Which outline the controls edit is no framing change: no undo step, no bookkeeping.
    state_.inspector.outlineEditTarget = index + 1;
    // Runs after the target is stored, so the controls read the newly chosen outline: tab 0 edits
    // outline 1, tab 1 edits outline 2.
    syncControls();
    CanvasView *c = canvas();
    if (!c)
        return;
    const CanvasFraming &f = c->document().framing;
    const int tab =
        framingTabForInsetKind(outlineEditTarget() == 2 ? f.bgInset2Kind : f.bgInsetKind);
    if (auto *bar = rows_.as<InspectorTabBar>("outlineTabBar"))
        bar->select(index);
    // The chooser may not exist yet while the group's build is held back, so each row is looked up
    // and checked.
    if (auto *fill = rows_.as<FramingFillTabs>("insetFillTabs")) {
        fill->select(tab);
        fill->container()->show(tab);
    }
}

void FramingInspector::insetColorPicked(const QColor &color) {
    pick([&](CanvasView &c) {
        const CanvasFraming &f = c.document().framing;
        // A colour on an outline with no width would not be seen. A width of 0.3 becomes 12 first,
        // while 0.5 or more is kept.
        if ((outlineEditTarget() == 2 ? f.bgInset2 : f.bgInset) < 0.5)
            c.setBgInsetWidth(editedOutline(), 12);
        c.setBgInsetColor(editedOutline(), FramingColor::fromQColor(color));
    });
}

void FramingInspector::insetAutoPicked() {
    pick([&](CanvasView &c) {
        // Automatic drops the colour, gradient index and stops of the edited outline, so nothing
        // of the earlier fill lingers. The width is left alone: an outline of width 0 stays at 0.
        CanvasFraming &f = c.document().framing;
        if (outlineEditTarget() == 2) {
            f.bgInset2Kind = InsetKind::auto_;
            f.bgInset2Color.reset();
            f.bgInset2Gradient = -1;
            f.bgInset2Stops.clear();
        } else {
            f.bgInsetKind = InsetKind::auto_;
            f.bgInsetColor.reset();
            f.bgInsetGradient = -1;
            f.bgInsetStops.clear();
        }
        // The fields above are written directly, without a canvas setter, so the redraw has to be
        // asked for here.
        c.refreshCard(CardRefresh::redraw);
    });
}

void FramingInspector::insetGradientPicked(long long index) {
    pick([&](CanvasView &c) {
        // Sets the kind and, if needed, the width before the gradient itself is stored.
        setEditedInsetKind(c, InsetKind::gradient);
        CanvasFraming &f = c.document().framing;
        const bool second = outlineEditTarget() == 2;
        (second ? f.bgInset2Gradient : f.bgInsetGradient) = index;
        (second ? f.bgInset2Stops : f.bgInsetStops).clear();
        // By now the edited outline holds the picked index and its stops are empty, so stops from
        // an earlier gradient do not stay beside the new choice.
        c.refreshCard(CardRefresh::redraw);
    });
}

void FramingInspector::setEditedInsetKind(CanvasView &c, InsetKind kind) {
    // Text still being typed on the canvas is committed before the framing is touched.
    c.document().commitTextField();
    CanvasFraming &f = c.document().framing;
    const bool second = outlineEditTarget() == 2;
    // A reference, so raising the width below writes straight into the edited outline's field. The
    // caller must redraw the card, as this method does not.
    double &width = second ? f.bgInset2 : f.bgInset;
    // A fill shows only on an outline with some width.
    if (width < 0.5)
        width = 12;
    (second ? f.bgInset2Kind : f.bgInsetKind) = kind;
}

void FramingInspector::insetMeshPicked(long long index) {
    // Unlike the gradient pick, this leaves the whole change to the canvas setter and neither sets
    // the kind nor asks for a redraw itself.
    pick([&](CanvasView &c) { c.setBgInsetMesh(editedOutline(), index); });
}

} // namespace pictavo
