/*
 * Builds the column of style controls for annotations and carries their changes to the canvas.
 * `build` creates the rows and registers them by name in `rows_`; later code finds a control by
 * that name and has to cope with a missing one. The canvas is asked for through a hook at each
 * use, and stored callbacks hold the inspector by QPointer, so they do nothing once either is
 * gone. A picker typically calls a setter on the canvas's styles, refreshes the inspector and
 * returns the focus. InspectorDump reads the finished sliders back as JSON.
 */
#include "editor/inspector/AnnotationInspector.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/CornerStyleSetter.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/LineSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StyleEntries.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"
#include "document/text/AnnotationFont.h"
#include "editor/inspector/FontMenus.h"
#include "editor/inspector/GradientEditing.h"
#include "editor/inspector/InspectorBuilders.h"
#include "editor/inspector/InspectorColorPopover.h"
#include "editor/inspector/InspectorIcons.h"
#include "editor/inspector/PaintSwatchGrids.h"
#include "editor/inspector/PresetSheets.h"
#include "editor/inspector/SliderGesture.h"
#include "editor/inspector/StyleControlBinding.h"
#include "editor/inspector/StylePresetGrids.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/rows/InspectorSwitch.h"
#include "kit/slider/LabeledSlider.h"

#include <QAction>
#include <QMenu>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// shapeKindPicked uses the segment index as the position here, so this order has to match the
// segments shown: 0 is rect and 6 is pen.
constexpr std::array<Tool, 7> inspectorShapeTools{
    Tool::rect, Tool::ellipse, Tool::triangle, Tool::star, Tool::polygon, Tool::heart, Tool::pen};
// The same rule holds for lineKindPicked: 0 is line, 1 is curve, 2 is leader.
constexpr std::array<Tool, 3> inspectorLineTools{Tool::line, Tool::curve, Tool::leader};

// Pen is left out although the shape picker offers it: a selected pen path is not changed into
// another shape by a pick.
bool inspectorClosedShape(Tool t) {
    return t == Tool::rect || t == Tool::ellipse || t == Tool::triangle || t == Tool::star ||
           t == Tool::polygon || t == Tool::heart;
}

// Arrow counts as a line here although the line picker has no segment for it, so a selected arrow
// can still be turned into a line, curve or leader.
bool inspectorLineTool(Tool t) {
    return t == Tool::line || t == Tool::arrow || t == Tool::curve || t == Tool::leader;
}

GradientEditing::Paint inspectorPaintOf(AnnotationInspector::GradientTarget t) {
    using T = AnnotationInspector::GradientTarget;
    switch (t) {
    case T::fill:
        return GradientEditing::Paint::fill;
    case T::stroke:
        return GradientEditing::Paint::stroke;
    case T::outline:
        return GradientEditing::Paint::outline;
    case T::outline2:
        return GradientEditing::Paint::outline2;
    }
    // Reached only by a value outside the enumerators; it keeps the function returning a defined
    // result.
    return GradientEditing::Paint::fill;
}

} // namespace

// One set shared by all inspectors and made on first use. The reference is not const, so a caller
// that replaces a function changes it for every later use.
AnnotationInspector::DrawnIcons &AnnotationInspector::drawnIcons() {
    using namespace InspectorIcons;
    static DrawnIcons icons{
        [](int c) { return pixmap(shapeKindIcon(c)); },
        [](int c) { return pixmap(cornerStyleIcon(c)); },
        [](int c) { return pixmap(textBoxModeIcon(c)); },
        [](int c) { return pixmap(dashStyleIcon(c)); },
        [](int end, bool mirrored) { return pixmap(lineEndIcon(end, mirrored)); }};
    return icons;
}

AnnotationInspector::AnnotationInspector(Hooks hooks, Defaults *defaults, QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)), defaults_(defaults) {}

QWidget *AnnotationInspector::build() {
    // The column is built once. Later calls return the same widget, or null after a parent widget
    // has destroyed it. The flag is set before the builders run, so a nested call does not start a
    // second build.
    if (built_)
        return column_;
    built_ = true;
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("annotationInspectorColumn"));
    layout_ = new QVBoxLayout(column_);
    // Rows are 244 wide and centred; headers and tab panels span the 268 of the column.
    layout_->setContentsMargins(0, 8, 0, 16);
    layout_->setSpacing(12);
    // The order of construction: selectors, effects, colour panels, lines, text and counters,
    // shapes, paint editors, transforms and image rows, the object panel.
    InspectorBuild::styleSelectors(*this);
    InspectorBuild::effects(*this);
    InspectorBuild::colourPanels(*this);
    InspectorBuild::linesFirst(*this);
    InspectorBuild::text(*this);
    InspectorBuild::counters(*this);
    InspectorBuild::linesAndShapes(*this);
    InspectorBuild::counterShape(*this);
    InspectorBuild::paintEditors(*this);
    InspectorBuild::transforms(*this);
    InspectorBuild::objectPanel(*this);
    InspectorBuild::objectHalftone(*this);
    // Takes the spare height below the last row, so that the rows stay at the top.
    layout_->addStretch(1);
    // Has to follow the builders, because it fetches the preset stacks by name from `rows_`. The
    // rowsBuilt hook comes last and can therefore find all rows.
    buildPresetGrids();
    PaintSwatchGrids::rebuild(*this);
    if (hooks_.rowsBuilt)
        hooks_.rowsBuilt();
    return column_;
}

void AnnotationInspector::buildPresetGrids() {
    QPointer<AnnotationInspector> self(this);
    StylePresetGrids::Hooks h;
    h.canvas = [self]() -> CanvasView * { return self ? self->canvas() : nullptr; };
    h.syncObjectControls = [self] {
        if (self)
            self->syncObjectControls();
    };
    h.focusCanvas = [self] {
        if (self)
            self->focusCanvas();
    };
    h.askText = [self](const QString &message, const QString &placeholder, const QString &initial,
                       std::function<void(std::optional<QString>)> done) {
        // The window is looked up when the question is asked: during `build` the column has no
        // parent yet and would be its own window. With the inspector or the column gone, the
        // parent is null.
        PresetSheets::askText(self && self->column_ ? self->column_->window() : nullptr, message,
                              placeholder, initial, std::move(done));
    };
    h.confirmDelete = [self](std::function<void()> done) {
        PresetSheets::confirmDelete(self && self->column_ ? self->column_->window() : nullptr,
                                    std::move(done));
    };
    presetGrids_ = std::make_unique<StylePresetGrids>(
        rows_.get("shapePresetStack"), rows_.get("linePresetStack"),
        rows_.get("annoPresetStack"), std::move(h));
    // Shapes and lines are filled here at once; the third stack is only handed over.
    presetGrids_->rebuildShapePresets();
    presetGrids_->rebuildLinePresets();
}

AnnotationInspector::~AnnotationInspector() {
    // Released while the column's widgets still exist. Left to member destruction, it would go
    // after the column deleted below.
    iv2Object.reset();
    // The QPointer is null if a parent widget has already destroyed the column, which prevents a
    // second delete.
    if (column_)
        delete column_.data();
}

// Null without a hook or without a current canvas. Callers test the result each time and do not
// keep it across events.
CanvasView *AnnotationInspector::canvas() const {
    return hooks_.canvas ? hooks_.canvas() : nullptr;
}

FontMenus *AnnotationInspector::fontMenus() {
    CanvasView *c = canvas();
    if (!c)
        return nullptr;
    // FontMenus holds a reference to its canvas, so the cached object serves only the canvas it
    // was made for. When the canvas changes, the old menus are destroyed before the new ones are
    // made, and the pills and the focus callback are attached again.
    if (!fontMenus_ || fontMenusCanvas_ != c) {
        fontMenus_.reset();
        fontMenus_ = std::make_unique<FontMenus>(*c, AnnotationFont::availableFamilies());
        fontMenusCanvas_ = c;
        fontMenus_->fontFamilyPill = rows_.as<PulldownPill>("fontFamilyPill");
        fontMenus_->fontWeightPill = rows_.as<PulldownPill>("fontWeightPill");
        QPointer<AnnotationInspector> self(this);
        fontMenus_->focusCanvas = [self] {
            if (self)
                self->focusCanvas();
        };
    }
    return fontMenus_.get();
}

void AnnotationInspector::focusCanvas() {
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void AnnotationInspector::updateInspectorMode() {
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
}

void AnnotationInspector::syncObjectControls() {
    if (hooks_.syncObjectControls)
        hooks_.syncObjectControls();
}

// Makes a new StyleActions for the canvas of this moment, or nothing without one. The result
// refers to that canvas, so it is meant for immediate use and not for storing. Its hooks lead back
// to this inspector.
std::optional<StyleActions> AnnotationInspector::actions() {
    CanvasView *c = canvas();
    if (!c)
        return std::nullopt;
    std::optional<StyleActions> a(std::in_place, *c, defaults_);
    QPointer<AnnotationInspector> self(this);
    a->hooks.updateInspectorMode = [self] {
        if (self)
            self->updateInspectorMode();
    };
    a->hooks.syncObjectControls = [self] {
        if (self)
            self->syncObjectControls();
    };
    a->hooks.updateContextualControls = [self] {
        // The tool is read when the hook runs, not when the actions are made, so a tool changed by
        // the action itself is the one passed on.
        if (self && self->hooks_.updateContextualControls && self->canvas())
            self->hooks_.updateContextualControls(self->canvas()->pointer().tool);
    };
    a->hooks.focusCanvas = [self] {
        if (self)
            self->focusCanvas();
    };
    return a;
}

// Registers the row and places it below the earlier ones, so call order is screen order. A null
// row is ignored, and a row with an empty name is shown but cannot be found through `rows_`.
// Before `build` has made the layout a row is registered without being placed.
void AnnotationInspector::append(QWidget *row, std::string_view name) {
    if (!row)
        return;
    if (!name.empty())
        rows_.add(name, row);
    // A 244-wide row in the 268-wide column gets (268 - 244) / 2 = 12 on each side.
    if (layout_)
        layout_->addWidget(row, 0, Qt::AlignHCenter);
}

void AnnotationInspector::popUpMenu(QWidget *pill, QMenu *menu) {
    // A popUpMenu hook replaces the native popup entirely, including its width and position.
    if (hooks_.popUpMenu) {
        hooks_.popUpMenu(pill, menu);
        return;
    }
    menu->setMinimumWidth(pill->width());
    // The menu opens 4 below the pill: for a pill 24 high at local y = 28. popup() returns at
    // once, so the choice arrives later through the menu's actions.
    menu->popup(pill->mapToGlobal(QPoint(0, pill->height() + 4)));
}

// Returns a copy of the hook, which may be empty; the caller has to test it before calling.
std::function<void(const QColor &, std::function<void(const QColor &)>)>
AnnotationInspector::colorChooser() {
    return hooks_.pickColor;
}

AccordionHeaderView *AnnotationInspector::accordionHeader(const QString &title) {
    auto *header =
        new AccordionHeaderView(title, InspectorRows::panelWidth, InspectorRows::panelInset);
    QPointer<AnnotationInspector> self(this);
    // The header owns this callback, so it refers to itself weakly as well. The hook is looked up
    // at the click and may be set after the header was made.
    QPointer<AccordionHeaderView> weakHeader(header);
    header->onToggle = [self, weakHeader] {
        if (self && weakHeader && self->hooks_.toggleAccordion)
            self->hooks_.toggleAccordion(weakHeader);
    };
    return header;
}

QMenu *AnnotationInspector::pillMenu(const QStringList &items, std::function<void(int)> picked) {
    return InspectorRows::pillMenu(column_, items, std::move(picked));
}

// The control is made without a parent; adding it to a layout gives it one. Labels are numbered
// from 0 in list order, and `action` is bound with that order in mind. With `localise` false the
// labels appear exactly as given.
IV2Seg *AnnotationInspector::segments(const QStringList &labels, std::function<void(int)> action,
                                      bool localise) {
    auto *seg = new IV2Seg;
    seg->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        seg->setLabel(localise ? LE(labels[i]) : labels[i], i);
    seg->setTrackingMode(IV2Seg::Tracking::selectOne);
    StyleControlBinding::bindSegment(seg, std::move(action));
    return seg;
}

IV2Seg *AnnotationInspector::imageSegments(const std::vector<QPixmap> &images,
                                           std::function<void(int)> action) {
    auto *seg = new IV2Seg;
    seg->setSegmentCount(int(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i)
        seg->setImage(QIcon(images[i]), int(i), true);
    seg->setTrackingMode(IV2Seg::Tracking::selectOne);
    StyleControlBinding::bindSegment(seg, std::move(action));
    return seg;
}

QAbstractButton *AnnotationInspector::toggle(std::function<void(bool)> action) {
    auto *sw = new InspectorSwitch;
    StyleControlBinding::bindSwitch(sw, std::move(action));
    return sw;
}

// Without a canvas `f` is not called. The StyleActions lives only for this call, so `f` must not
// keep a reference to it.
void AnnotationInspector::act(const std::function<void(StyleActions &)> &f) {
    if (auto a = actions())
        f(*a);
}

// --- Sliders

LabeledSlider *AnnotationInspector::slider(std::string_view field) {
    // The spec supplies both the slider's look and its wiring, which decides where a change is
    // written. An unknown field gives null and registers nothing.
    const InspectorSliders::Spec *spec = InspectorSliders::find(field);
    if (!spec)
        return nullptr;
    LabeledSlider *s = InspectorSliders::make(*spec);
    switch (spec->wiring) {
    case InspectorSliders::Wiring::style:
        wireStyle(s, std::string(field));
        break;
    case InspectorSliders::Wiring::anchorPoints:
        wireAnchorPoints(s);
        break;
    case InspectorSliders::Wiring::documentColor:
        wireDocumentColor(s, std::string(field));
        break;
    case InspectorSliders::Wiring::clipColor:
        wireClipColor(s, std::string(field));
        break;
    }
    // Registered under the field name, the same key that showValue's callers and the dump use. The
    // caller still has to place the slider in the layout.
    rows_.add(field, s);
    return s;
}

void AnnotationInspector::wireStyle(LabeledSlider *s, std::string field) {
    // One drag is one undo step: the press records it (with a selection) and the setters record
    // none until the release.
    QPointer<AnnotationInspector> self(this);
    // The three callbacks are matched by position and have the same type, so the compiler would
    // not notice a swap: inspector mode, object controls, focus.
    StyleControlBinding::bindSlider(
        s, [self]() -> CanvasView * { return self ? self->canvas() : nullptr; }, field,
        {[self] {
             if (self)
                 self->updateInspectorMode();
         },
         [self] {
             if (self)
                 self->syncObjectControls();
         },
         [self] {
             if (self)
                 self->focusCanvas();
         }});
}

void AnnotationInspector::wireAnchorPoints(LabeledSlider *s) {
    QPointer<AnnotationInspector> self(this);
    s->core().onChange = [self](double v) {
        CanvasView *c = self ? self->canvas() : nullptr;
        if (!c)
            return;
        // The slider's value is rounded to a whole count: 2.6 gives 3 points and 0.4 gives 0.
        const auto n = static_cast<std::int64_t>(std::lround(v));
        // With a selection the count is applied through the setter. With none, the slider picks
        // the tool to draw with: 0 gives line, any other count gives leader.
        if (!c->document().selection().empty()) {
            PenSetters::setControlPointCount(c->styles(), n);
        } else {
            const Tool tool = n == 0 ? Tool::line : Tool::leader;
            if (self->hooks_.setActiveTool)
                self->hooks_.setActiveTool(tool);
            else
                c->pointer().setTool(tool);
        }
        self->updateInspectorMode();
        self->focusCanvas();
    };
}

namespace {

// The colour component a slider of the colour panels writes, from its percentage.
struct ColorComponent {
    // A row fills in exactly one of the two member pointers and leaves the other null. The wiring
    // in the slider table must therefore match: a clip field sent to wireDocumentColor would
    // follow a null member pointer.
    std::string_view field;
    double ColorAdjustment::*document;
    double Annotation::*clip;
    // The limits apply after dividing the slider's percentage by 100: a contrast of 150 is stored
    // as 1.5, and 250 is held at 2.
    double lower, upper;
};

constexpr std::array<ColorComponent, 8> colorComponents{{
    {"colorBrightLS", &ColorAdjustment::brightness, nullptr, -1, 1},
    {"colorContrastLS", &ColorAdjustment::contrast, nullptr, 0, 2},
    {"colorSaturLS", &ColorAdjustment::saturation, nullptr, 0, 2},
    {"colorTempLS", &ColorAdjustment::temperature, nullptr, -1, 1},
    {"clipColorBrightLS", nullptr, &Annotation::clipColorBrightness, -1, 1},
    {"clipColorContrastLS", nullptr, &Annotation::clipColorContrast, 0, 2},
    {"clipColorSaturLS", nullptr, &Annotation::clipColorSaturation, 0, 2},
    {"clipColorTempLS", nullptr, &Annotation::clipColorTemperature, -1, 1},
}};

// The result points into a constant table with static lifetime, so the slider callbacks may keep
// it. An unlisted field gives null, which makes those callbacks do nothing.
const ColorComponent *componentFor(std::string_view field) {
    for (const auto &c : colorComponents)
        if (c.field == field)
            return &c;
    return nullptr;
}

// The colour panels' drag: one undo step whatever the selection, then the drag coalesces.
void colourGesture(SliderCore &core, QPointer<AnnotationInspector> self) {
    SliderGesture::install(
        core, [self] { return self ? self->canvas() : nullptr; }, SliderGesture::Step::always);
}

} // namespace

void AnnotationInspector::wireDocumentColor(LabeledSlider *s, std::string field) {
    QPointer<AnnotationInspector> self(this);
    const ColorComponent *component = componentFor(field);
    colourGesture(s->core(), self);
    s->core().onChange = [self, component](double v) {
        CanvasView *c = self ? self->canvas() : nullptr;
        // The finite test is needed because std::clamp lets a NaN through, and it would then be
        // stored in the colour.
        if (!c || !component || !std::isfinite(v))
            return;
        // While a video shows the sliders grade the movie, not the still under it.
        const auto &hooks = self->hooks_;
        std::optional<ColorAdjustment> video = hooks.videoColor ? hooks.videoColor() : std::nullopt;
        // Starts from the complete current adjustment, so that writing one component leaves the
        // other three as they are.
        ColorAdjustment adj = video ? *video : c->document().framing.imageColor;
        adj.*(component->document) = std::clamp(v / 100, component->lower, component->upper);
        // The still's colour is written when no video shows, when there is no setVideoColor hook,
        // or when that hook returns false.
        if (!video || !hooks.setVideoColor || !hooks.setVideoColor(adj))
            setImageColor(*c, adj);
        if (self->hooks_.refreshEditedMark)
            self->hooks_.refreshEditedMark();
    };
}

void AnnotationInspector::wireClipColor(LabeledSlider *s, std::string field) {
    QPointer<AnnotationInspector> self(this);
    const ColorComponent *component = componentFor(field);
    colourGesture(s->core(), self);
    s->core().onChange = [self, component](double v) {
        CanvasView *c = self ? self->canvas() : nullptr;
        if (!c || !component || !std::isfinite(v))
            return;
        const double value = std::clamp(v / 100, component->lower, component->upper);
        // Only video clips carry a clip colour; the press recorded the undo step.
        const QScopedValueRollback coalescing(c->document().coalescingEdit, true);
        // The coalescing flag is true for the rest of this callback and then returns to its former
        // value, also when an exception leaves the callback. Annotations without a movie path are
        // passed over.
        c->styles().apply(false, [component, value](Annotation &a) {
            if (!a.videoObjectPath.isEmpty())
                a.*(component->clip) = value;
        });
        if (self->hooks_.refreshEditedMark)
            self->hooks_.refreshEditedMark();
    };
}

// Takes null because callers pass the result of a lookup by name, which finds nothing when that
// row was not built.
void AnnotationInspector::showValue(LabeledSlider *slider, double value) {
    if (slider)
        slider->setValue(value);
}

// --- Pickers

void AnnotationInspector::shapeKindPicked(int index) {
    CanvasView *c = canvas();
    if (!c || index < 0 || index >= int(inspectorShapeTools.size()))
        return;
    const Tool k = inspectorShapeTools[std::size_t(index)];
    // Pen only becomes the active tool: it is not passed to rememberShapeKind and does not change
    // a selected shape.
    if (k == Tool::pen) {
        if (hooks_.setActiveTool)
            hooks_.setActiveTool(k);
        updateInspectorMode();
    } else {
        if (hooks_.rememberShapeKind)
            hooks_.rememberShapeKind(k);
        const auto selected = c->queries().selectedAnnotation();
        // A selected closed shape is converted in place; otherwise the pick sets the tool for the
        // next drawing. Index 3, for example, turns a selected rect into a star, but with a line
        // selected it leaves the line alone and activates the star tool.
        if (selected && inspectorClosedShape(selected->tool)) {
            ShapeSetters::setSelectedShape(c->styles(), k);
            updateInspectorMode();
        } else {
            if (hooks_.setActiveTool)
                hooks_.setActiveTool(k);
            if (hooks_.updateContextualControls)
                hooks_.updateContextualControls(k);
        }
    }
    focusCanvas();
}

void AnnotationInspector::lineKindPicked(int index) {
    CanvasView *c = canvas();
    if (!c || index < 0 || index >= int(inspectorLineTools.size()))
        return;
    const Tool k = inspectorLineTools[std::size_t(index)];
    // Remembered in both cases below, whether the pick converts the selected line or chooses the
    // tool.
    if (hooks_.rememberLineKind)
        hooks_.rememberLineKind(k);
    const auto selected = c->queries().selectedAnnotation();
    if (selected && inspectorLineTool(selected->tool)) {
        LineSetters::setSelectedLineKind(c->styles(), k);
        updateInspectorMode();
    } else {
        if (hooks_.setActiveTool)
            hooks_.setActiveTool(k);
        if (hooks_.updateContextualControls)
            hooks_.updateContextualControls(k);
    }
    focusCanvas();
}

void AnnotationInspector::cornerStylePicked(int index) {
    CanvasView *c = canvas();
    if (!c || index < 0 || index > 2)
        return;
    // A corner style needs a radius to show: below 6 the radius becomes 24 first.
    if (c->styles().style().styleCornerRadius < 6) {
        // A radius of exactly 6 is kept, while 5.9 becomes 24. The live style is also written
        // directly, so the next pick reads 24 in the test above, and the slider is set to show the
        // same number.
        ShapeSetters::setCornerRadius(c->styles(), 24);
        c->styles().style().styleCornerRadius = 24;
        showValue(rows_.slider("objCornerLS"), 24);
    }
    // Segments count from 0 and the styles passed on from 1: index 0...2 becomes 1...3.
    CornerStyleSetter::setLiveCornerStyle(c->styles(), -1, index + 1, -1, std::nullopt);
    focusCanvas();
}

void AnnotationInspector::counterGroupPicked(int index) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // Has to come before the lookup below, which reads the group back from the selection or,
    // without one, from the live style.
    ShapeSetters::setCounterGroup(c->styles(), index);
    if (LabeledSlider *start = rows_.slider("counterStartLS")) {
        const auto rep = c->queries().selectedAnnotation();
        // Each group has its own start number, so the slider must follow the group. With start
        // numbers 1, 5 and 9, group 1 shows 5. The clamp keeps the index at 0...2, and the size
        // test covers a list with fewer entries.
        const std::int64_t g = std::clamp<std::int64_t>(
            rep ? rep->counterGroup : c->styles().style().styleCounterGroup, 0, 2);
        const auto &numbers = c->document().counterStartNumbers;
        if (std::size_t(g) < numbers.size())
            showValue(start, double(numbers[std::size_t(g)]));
    }
    focusCanvas();
}

void AnnotationInspector::magKindPicked(int index) {
    if (CanvasView *c = canvas()) {
        // Only segment 1 turns the scope on; every other index turns it off.
        ShapeSetters::setMagnifierScope(c->styles(), index == 1);
        updateInspectorMode();
        focusCanvas();
    }
}

void AnnotationInspector::counterNumStylePicked(int index) {
    if (CanvasView *c = canvas()) {
        // An index outside the four styles goes to the nearest one: -1 becomes 0 and 7 becomes 3.
        ShapeSetters::setCounterNumberStyle(c->styles(), std::clamp(index, 0, 3));
        focusCanvas();
    }
}

void AnnotationInspector::mosaicStylePicked(int index) {
    if (CanvasView *c = canvas()) {
        EffectSetters::setMosaicStyle(c->styles(), index);
        updateInspectorMode();
        focusCanvas();
    }
}

void AnnotationInspector::counterShapePicked(int index) {
    if (CanvasView *c = canvas()) {
        ShapeSetters::setCounterShape(c->styles(), index);
        updateInspectorMode();
        focusCanvas();
    }
}

void AnnotationInspector::outlineTargetPicked(int index) {
    // The target counts from 1, so segment 0 selects outline 1. This changes only which outline
    // the inspector shows, so no setter runs and the focus stays where it is.
    objOutlineTarget = index + 1;
    updateInspectorMode();
}

// --- Colour popover and gradients

InspectorColorPopover &AnnotationInspector::colorPopover() {
    // Made on first use and then shared by all wells of this inspector. The inspector owns it, so
    // the reference must not outlive the inspector.
    if (!popover_)
        popover_ = std::make_unique<InspectorColorPopover>();
    return *popover_;
}

void AnnotationInspector::openColorPopover(QWidget *content, ColorWellRow *well) {
    colorPopover().open(content, well);
}

void AnnotationInspector::openGradientPicker(GradientTarget target,
                                             std::optional<long long> editingIndex) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // One gradient editor at a time: the open one closes without its close callback.
    if (GradientPickerController *open = GradientPickerController::current()) {
        // The old picker's callback resets `gradientEditing_`. If it ran after the new session is
        // stored below, it would end that session.
        open->onClose = nullptr;
        open->close();
    }
    const GradientEditing::Paint paint = inspectorPaintOf(target);
    const auto stops = GradientEditing::startingStops(*c, paint, editingIndex);
    // Holds the paint and the edited swatch for as long as the picker is open; the callbacks below
    // do nothing without it.
    gradientEditing_ = std::make_unique<GradientEditing>(paint, editingIndex);
    auto *picker = new GradientPickerController(stops);
    // The picker deletes itself on closing, so no pointer to it is kept here.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AnnotationInspector> self(this);
    picker->onChange = [self](const GradientSpec &spec) {
        CanvasView *cv = self ? self->canvas() : nullptr;
        if (!cv || !self->gradientEditing_)
            return;
        // Every change goes to the canvas while the picker is still open; saving is a separate
        // step in onSave.
        self->gradientEditing_->change(*cv, spec.stops);
        self->syncObjectControls();
    };
    picker->onSave = [self, target](const GradientSpec &spec) {
        if (!self || !self->gradientEditing_)
            return;
        self->gradientEditing_->save(spec.stops);
        // Only the swatch rows that can show the saved gradient are rebuilt: fill and stroke
        // together, or the one outline that was edited.
        self->rebuildGradientSwatches(
            target == GradientTarget::outline || target == GradientTarget::outline2, target);
        self->syncObjectControls();
    };
    picker->onClose = [self] {
        if (self)
            self->gradientEditing_.reset();
    };
    // Shown only after the callbacks are set, so the first change already reaches the canvas.
    picker->presentAttached();
    updateInspectorMode();
}

void AnnotationInspector::rebuildGradientSwatches(bool outlinesOnly, GradientTarget target) {
    std::vector<std::string_view> names;
    // `target` matters only for outlines: with `outlinesOnly` true, outline2 selects its own
    // control and any other target the first outline's. Otherwise fill and stroke are both
    // rebuilt.
    if (!outlinesOnly)
        names = {"objFillGradControl", "objStrokeGradControl"};
    else
        names = {target == GradientTarget::outline2 ? "objOutline2GradControl"
                                                    : "objOutlineGradControl"};
    for (auto name : names)
        if (auto *control = rows_.as<SwatchColorControl>(name))
            control->rebuildGradients();
}

void setImageColor(CanvasView &canvas, const ColorAdjustment &adjustment) {
    CanvasDocument &doc = canvas.document();
    // An unchanged colour causes no repaint and no edit notice, for instance when a drag stays at
    // the end of a range.
    if (doc.framing.imageColor == adjustment)
        return;
    doc.framing.imageColor = adjustment;
    // Repaints before reporting the edit. No undo step is recorded here; for the colour sliders
    // the gesture set up by colourGesture takes care of it.
    canvas.refresh();
    if (doc.onEdited)
        doc.onEdited();
}

// Gives null for -1 or for an index equal to the size. The pointer refers into the vector and is
// valid only until the vector is changed or reallocated.
const Annotation *safeAt(const std::vector<Annotation> &annotations, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(annotations.size()))
        return nullptr;
    return &annotations[std::size_t(index)];
}

// --- Dump

nlohmann::ordered_json InspectorDump::json(const AnnotationInspector &inspector) {
    // Follows the order of the slider table, and the ordered JSON type keeps the keys in the order
    // written, so two dumps can be compared as text.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const InspectorSliders::Spec &spec : InspectorSliders::table()) {
        const LabeledSlider *s = inspector.rows().slider(spec.field);
        // A slider that was not built is left out rather than written with empty values.
        if (!s)
            continue;
        const SliderCore &core = s->core();
        nlohmann::ordered_json row;
        row["field"] = std::string(spec.field);
        row["title"] = spec.title;
        row["min"] = core.sliderMin();
        row["max"] = core.sliderMax();
        row["minLabel"] = core.displayString(core.sliderMin()).toStdString();
        row["maxLabel"] = core.displayString(core.sliderMax()).toStdString();
        row["snap"] = core.snap;
        row["displayStep"] = core.displayStep;
        // With a radius of 0 an empty list is written, even if the slider holds detents.
        row["detents"] = core.detentRadius > 0 ? core.detents : std::vector<double>{};
        row["detentRadius"] = core.detentRadius;
        row["width"] = s->width();
        row["allowOverflow"] = core.allowOverflow;
        // Stays empty for a style slider without an entry in StyleEntries; the other three wirings
        // have fixed names.
        std::string setter;
        switch (spec.wiring) {
        case InspectorSliders::Wiring::style:
            if (const auto *e = StyleEntries::entryForControl(spec.field))
                setter = std::string(e->setter);
            break;
        case InspectorSliders::Wiring::anchorPoints:
            setter = "setControlPointCount";
            break;
        case InspectorSliders::Wiring::documentColor:
            setter = "setImageColor";
            break;
        case InspectorSliders::Wiring::clipColor:
            setter = "setClipColor";
            break;
        }
        row["setter"] = setter;
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace pictavo
