/*
 * Builds the inspector's rows for the four paints, the counter badge, the shape and line kinds,
 * the presets and two opacity sliders. A table describes each paint by its control names and
 * setter functions, and buildPaintMember turns one entry into a colour well plus a hidden tab
 * panel that the well opens in a popover. Controls are registered by name, which is how the badge
 * and the swatch rebuilds find them later. Colour and gradient picks go through
 * PaintSwatchGrids::pick and then refresh the inspector. The art, picture and preset stacks start
 * empty here.
 */
#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/PenSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StrokeSetters.h"
#include "document/paint/GradientStore.h"
#include "editor/inspector/PaintSwatchGrids.h"
#include "editor/inspector/StyleControlBinding.h"
#include "editor/state/EditorToolTables.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/controls/EditorButtons.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"

#include <QVBoxLayout>

namespace pictavo::InspectorBuild {

namespace {

using Target = AnnotationInspector::GradientTarget;

// Channels pass as fractions with alpha kept: 0x7A (122 of 255) becomes about 0.478.
Color paintColor(const QColor &c) {
    return Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// One member of the paint editor family.
struct Member {
    // Also the stem of the grid names: PaintSwatchGrids looks up the same prefix with "ArtGrid"
    // and "ImageGrid" added, so the two tables must use the same spelling.
    const char *prefix; // field prefix: "fill", "outline", "outline2", "stroke"
    const char *wellLabel;
    std::optional<QColor> initial;
    std::optional<QString> autoTitle;
    // A member needs this or autoTitle for its none function to be reachable: buildPaintMember
    // wires onAuto only when one of them is set. Fill and stroke use this flag, the outlines use
    // the title.
    bool transparentFirst;
    Target target;
    // Nine names of the same type, filled by position in the table: two of them swapped would
    // still compile and would attach the wrong control. The sliders are looked up by these names,
    // while the other controls are registered under them.
    const char *colorControl, *gradControl, *angle, *blur, *opacity, *brightness, *tabs, *well,
        *row;
    // The solid pick and the first swatch (none: no fill, automatic, no stroke).
    void (*pick)(SelectionStyle &, CanvasView &, const QColor &);
    // Plain function pointers, so an entry can't capture anything; whatever a setter needs must
    // come in through its arguments.
    void (*none)(SelectionStyle &);
    void (*gradient)(SelectionStyle &, long long);
    bool syncsObjectRows; // outlines re-read the object rows, fill and stroke the inspector
};

// The slot is a template argument because the table holds plain function pointers and has no place
// to carry it. The unused canvas parameter keeps the signature that the stroke's pick needs.
template <OutlineSetters::Slot slot>
void outlinePick(SelectionStyle &s, CanvasView &, const QColor &c) {
    OutlineSetters::setOutlineColorStyle(s, slot, paintColor(c));
}
template <OutlineSetters::Slot slot> void outlineNone(SelectionStyle &s) {
    OutlineSetters::setOutlineColorStyle(s, slot, std::nullopt);
}
template <OutlineSetters::Slot slot> void outlineGradient(SelectionStyle &s, long long i) {
    OutlineSetters::setOutlineGradient(s, slot, i);
}

// paintEditors picks entries by position: 0 fill, 1 outline, 2 second outline, 3 stroke.
// Reordering the table would put the editors under the wrong headings. It is built on the first
// call and shared afterwards, so references to its entries stay valid.
const std::array<Member, 4> &paintMembers() {
    static const std::array<Member, 4> m{{
        {"fill", "塗り", QColor(0x00, 0x7A, 0xFF), std::nullopt, true, Target::fill,
         "objFillColorControl", "objFillGradControl", "fillGradAngleLS", "fillBlurLS",
         "fillOpacityLS", "fillBrightnessLS", "fillFillTabs", "fillWell", "rowFillColor",
         [](SelectionStyle &s, CanvasView &, const QColor &c) {
             FillSetters::setFillColorStyle(s, paintColor(c));
         },
         [](SelectionStyle &s) { FillSetters::setFilled(s, false); },
         [](SelectionStyle &s, long long i) { FillSetters::setFillGradient(s, i); }, false},
        {"outline", "アウトライン", std::nullopt, QStringLiteral("A"), false, Target::outline,
         "objOutlineColorControl", "objOutlineGradControl", "outlineGradAngleLS", "outlineBlurLS",
         "outlineOpacityLS", "outlineBrightnessLS", "objOutlineFillTabs", "outlineWell",
         "rowOutlineColor", outlinePick<OutlineSetters::Slot::first>,
         outlineNone<OutlineSetters::Slot::first>, outlineGradient<OutlineSetters::Slot::first>,
         true},
        {"outline2", "アウトライン 2", std::nullopt, QStringLiteral("A"), false, Target::outline2,
         "objOutline2ColorControl", "objOutline2GradControl", "outline2GradAngleLS",
         "outline2BlurLS", "outline2OpacityLS", "outline2BrightnessLS", "objOutline2FillTabs",
         "outline2Well", "rowOutline2Color", outlinePick<OutlineSetters::Slot::second>,
         outlineNone<OutlineSetters::Slot::second>, outlineGradient<OutlineSetters::Slot::second>,
         true},
        {"stroke", "カラー", QColor(0xFF, 0x3B, 0x30), std::nullopt, true, Target::stroke,
         "objColorControl", "objStrokeGradControl", "lineGradAngleLS", "strokeBlurLS",
         "colorOpacityLS", "strokeBrightnessLS", "objStrokeFillTabs", "strokeWell",
         "rowColorSection",
         [](SelectionStyle &s, CanvasView &c, const QColor &q) {
             // The stroke is switched on before it is coloured, so a pick made while it is off
             // still shows. The pen targets are worked out from the canvas, which is why pick
             // receives it.
             StrokeSetters::setStrokeEnabled(s, true);
             PenSetters::applyColor(s, StyleControlBinding::targetsFor(c).pen, paintColor(q));
         },
         [](SelectionStyle &s) { StrokeSetters::setStrokeEnabled(s, false); },
         [](SelectionStyle &s, long long i) {
             // A gradient, like a colour, also switches the stroke on; both calls run inside one
             // pick and make one undo step.
             StrokeSetters::setStrokeEnabled(s, true);
             StrokeSetters::setStrokeGradient(s, i);
         },
         false},
    }};
    return m;
}

// The layout is part of the contract: PaintSwatchGrids skips a grid that has none, and casts the
// art grid's layout to QBoxLayout without checking.
QWidget *paintEmptyStack() {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    return w;
}

// Builds the solid and gradient controls first, then the panes that hold them, then the tabs, and
// last the well that opens the tabs. Only the well is appended as a row. The handlers copy what
// they need from the entry and reach the inspector through a weak pointer.
void buildPaintMember(AnnotationInspector &in, const Member &m) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);
    const bool objectRows = m.syncsObjectRows;
    // Runs after a pick has been applied, so the controls re-read the new style; the canvas takes
    // the focus last.
    auto followUp = [weak, objectRows] {
        if (!weak)
            return;
        if (objectRows)
            weak->syncObjectControls();
        else
            weak->updateInspectorMode();
        weak->focusCanvas();
    };

    SwatchColorControl::Options solid;
    solid.initial = m.initial;
    solid.width = InspectorRows::rowWidth;
    solid.autoTitle = m.autoTitle;
    solid.transparentFirst = m.transparentFirst;
    const auto pick = m.pick;
    const auto none = m.none;
    // Each pick is one undo step, whatever number of setters it runs.
    solid.onPick = [weak, pick, followUp](const QColor &c) {
        if (CanvasView *cv = weak ? weak->canvas() : nullptr) {
            // The inner function borrows the colour and the canvas by reference. That holds
            // because PaintSwatchGrids::pick calls it before returning; a delayed call would need
            // copies.
            PaintSwatchGrids::pick(*cv, [&](SelectionStyle &s) { pick(s, *cv, c); });
            followUp();
        }
    };
    if (m.autoTitle || m.transparentFirst)
        solid.onAuto = [weak, none, followUp] {
            if (CanvasView *cv = weak ? weak->canvas() : nullptr) {
                PaintSwatchGrids::pick(*cv, none);
                followUp();
            }
        };
    auto *solidControl = r.add(m.colorControl, new SwatchColorControl(solid));

    SwatchColorControl::Options grad;
    grad.width = InspectorRows::rowWidth;
    // Counted while the row is being built; nothing in this function updates the number if the
    // store changes later.
    grad.gradientCount = int(GradientStore::all().size());
    grad.solidsHidden = true;
    // Solids are hidden in this control, so there is no colour to apply.
    grad.onPick = [](const QColor &) {};
    const auto gradient = m.gradient;
    grad.onPickGradient = [weak, gradient, followUp](long long i) {
        if (CanvasView *cv = weak ? weak->canvas() : nullptr) {
            PaintSwatchGrids::pick(*cv, [&](SelectionStyle &s) { gradient(s, i); });
            followUp();
        }
    };
    const Target target = m.target;
    // Creating and editing share one picker: no index means a new gradient, an index names the one
    // to edit. Neither handler paints or records an undo step itself.
    grad.onPickCustomGradient = [weak, target] {
        if (weak)
            weak->openGradientPicker(target, std::nullopt);
    };
    grad.onEditGradient = [weak, target](long long i) {
        if (weak)
            weak->openGradientPicker(target, i);
    };
    auto *gradControl = r.add(m.gradControl, new SwatchColorControl(grad));

    // An angle slider already in the registry is reused; the inspector is asked for one only when
    // that lookup gives null.
    LabeledSlider *angle = r.slider(m.angle) ? r.slider(m.angle) : in.slider(m.angle);
    LabeledSlider *blur = in.slider(m.blur);
    LabeledSlider *opacity = in.slider(m.opacity);
    LabeledSlider *brightness = in.slider(m.brightness);
    // Opacity and brightness go to the tabs as their footer, apart from the panes, while the angle
    // sits in the gradient pane and the blur in the picture pane.
    QWidget *footer = InspectorRows::fullColumn({opacity, brightness}, 14);
    // A std::string, because two C strings can't be joined with +. For the fill the names become
    // "fillArtGrid" and "fillImageGrid".
    const std::string prefix = m.prefix;
    QWidget *art = r.add(prefix + "ArtGrid", paintEmptyStack());
    QWidget *image = r.add(prefix + "ImageGrid", paintEmptyStack());
    QWidget *gradPane = InspectorRows::fullColumn({gradControl, angle}, 14);
    QWidget *imagePane = InspectorRows::fullColumn({image, blur}, 14);
    auto *tabs = r.add(m.tabs, new FramingFillTabs(art, solidControl, gradPane, imagePane,
                                                   InspectorRows::rowWidth, footer, nullptr));
    auto *well =
        r.add(m.well, new ColorWellRow(QString::fromUtf8(m.wellLabel), InspectorRows::rowWidth));
    // Kept by the column (hidden) until the popover hosts it.
    tabs->setParent(in.column());
    tabs->hide();
    // Once the popover hosts the tabs, their lifetime can follow another parent, so the well
    // tracks them weakly and does nothing when they are gone.
    QPointer<QWidget> content(tabs);
    QPointer<ColorWellRow> weakWell(well);
    well->onOpen = [weak, content, weakWell] {
        if (weak && content && weakWell)
            weak->openColorPopover(content, weakWell);
    };
    in.append(well, m.row);
}

} // namespace

// Rows are appended in call order: both outlines, fill, stroke, badge, kinds, presets, opacities.
// Moving a call moves its row.
void paintEditors(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);

    // Outline 1 and 2 with their header and target tabs.
    in.append(in.accordionHeader(QStringLiteral("アウトライン")), "rowOutlineDivider");
    auto *target =
        r.add("objOutlineSeg", new InspectorTabBar({QStringLiteral("1"), QStringLiteral("2")},
                                                   InspectorRows::rowWidth, false));
    target->onSelect = picker(in, &AnnotationInspector::outlineTargetPicked);
    in.append(target, "rowOutlineSeg");
    in.append(in.slider("outlineLS"), "rowOutlineWidth");
    buildPaintMember(in, paintMembers()[1]);
    in.append(InspectorRows::labeledDivider(QStringLiteral("アウトライン 2")),
              "rowOutline2Divider");
    in.append(in.slider("outline2LS"), "rowOutline2Width");
    buildPaintMember(in, paintMembers()[2]);
    buildPaintMember(in, paintMembers()[0]);
    buildPaintMember(in, paintMembers()[3]);

    // The counter's badge opens the fill's popover.
    auto *badge = new ColorWellRow(QStringLiteral("バッジ"), InspectorRows::rowWidth);
    QPointer<ColorWellRow> weakBadge(badge);
    badge->onOpen = [weak, weakBadge] {
        // The tabs are looked up at the click and not while building. The name must match the tabs
        // name in the fill's table entry, since the badge has no panel of its own.
        if (weak && weakBadge)
            weak->openColorPopover(weak->rows().get("fillFillTabs"), weakBadge);
    };
    r.add("counterBadgeWell", badge);
    in.append(badge, "rowCounterBadge");

    // Shape and line kinds.
    auto kindPanel = [&](const char *name, const std::vector<Tool> &tools,
                         void (AnnotationInspector::*pickedFn)(int)) {
        auto *panel = r.add(name, new BubbleTabPanel);
        std::vector<QPixmap> images;
        QStringList tips;
        for (Tool t : tools) {
            // Images and tips grow together, so position n in both describes tools[n]: in the
            // shape panel, position 3 is the star.
            images.push_back(EditorImages::toolImage(int(ToolInfo::rawValue(t))));
            tips << QString::fromUtf8(EditorToolTables::typeNameSource(t));
        }
        panel->setSegments(images, tips);
        panel->onSelect = picker(in, pickedFn);
        return InspectorRows::bubbleTabRow(panel);
    };
    in.append(kindPanel("shapeSeg",
                        {Tool::rect, Tool::ellipse, Tool::triangle, Tool::star, Tool::polygon,
                         Tool::heart, Tool::pen},
                        &AnnotationInspector::shapeKindPicked),
              "rowShapeKind");
    in.append(kindPanel("lineSeg", {Tool::line, Tool::curve, Tool::leader},
                        &AnnotationInspector::lineKindPicked),
              "rowLineKind");

    // The three preset rows; their swatches come from the preset rebuilds.
    for (auto [row, stack] : {std::pair{"rowShapePreset", "shapePresetStack"},
                              std::pair{"rowAnnoPreset", "annoPresetStack"},
                              std::pair{"rowLinePreset", "linePresetStack"}}) {
        // The stack is registered separately from its row, so its swatches can be replaced while
        // the divider above them stays.
        QWidget *presets = r.add(stack, paintEmptyStack());
        in.append(InspectorRows::fullColumn(
                      {InspectorRows::labeledDivider(QStringLiteral("プリセット")), presets}, 8),
                  row);
    }

    in.append(in.slider("objOpacityLS"), "rowOpacity");
    // A different slider from the one in the stroke editor's footer, which is "colorOpacityLS".
    in.append(in.slider("strokeOpacityLS"), "rowStrokeOpacity");
}

} // namespace pictavo::InspectorBuild
