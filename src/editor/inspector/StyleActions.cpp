/*
 * Carries a control's new value to the canvas's setters or its text model, then calls the
 * follow-up hooks, and in most actions ends by giving the keyboard back to the canvas. The setters
 * run before the hooks, so an inspector that refreshes itself reads the new state. Every hook is
 * optional and is tested before it is called. Where the order of a control differs from the stored
 * codes, small tables or tag arithmetic translate between them. Some actions return what
 * neighbouring rows should show, which leaves the widgets to the caller.
 */
#include "editor/inspector/StyleActions.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/LineSetters.h"
#include "canvas/setters/PenSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "canvas/setters/TextAttributeSetters.h"
#include "canvas/setters/TransformSetters.h"
#include "document/presets/NextAnnotationStyle.h"
#include "document/transform/ShapeRecognizer.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace pictavo {

namespace {

// Brings a segment or tag into the range of a table before it is used as an index; -1, for
// instance, becomes the first entry.
int styleActionsClamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

} // namespace

// Neither argument is owned: the canvas is held by reference and must outlive this object, as must
// `defaults` when it is not null.
StyleActions::StyleActions(CanvasView &canvas, Defaults *defaults)
    : canvas_(canvas), defaults_(defaults) {}

void StyleActions::focus() {
    if (hooks.focusCanvas)
        hooks.focusCanvas();
}

void StyleActions::toast(const QString &text) {
    if (hooks.toast)
        hooks.toast(text, 2.0);
    else
        Toast::show(text, 2.0);
}

// --- Switches

void StyleActions::capToggled(bool on) {
    StrokeSetters::setLineCapRound(canvas_.styles(), on);
    focus();
}

void StyleActions::lineJumpToggled(bool on) {
    LineSetters::setLineJump(canvas_.styles(), on);
    focus();
}

void StyleActions::knockoutToggled(bool on) {
    EffectSetters::setKnockout(canvas_.styles(), on);
    focus();
}

void StyleActions::autoContrastToggled(bool on) {
    canvas_.textEditor().model().setAutoContrastText(on);
    focus();
}

void StyleActions::italicToggled(bool on) {
    canvas_.textEditor().model().setItalic(on);
    focus();
}

void StyleActions::verticalToggled(bool on) {
    TextAttributeSetters::setVertical(canvas_.styles(), canvas_.textEditor().model(), on);
    focus();
}

void StyleActions::halftoneFadeInvertToggled(bool on) {
    EffectSetters::setHalftoneFadeInvert(canvas_.styles(), on);
    focus();
}

void StyleActions::counterPosToggled(bool on) {
    PenSetters::setCounterPositionOrder(canvas_.styles(), on);
    focus();
}

// --- Segments

StyleActions::DashRows StyleActions::dashSegChanged(int segment) {
    // The segment is the dash style itself here, without a table. Segment 0 disables both
    // neighbours, 1 enables both, and 2 enables only the gap.
    StrokeSetters::setDashStyle(canvas_.styles(), segment);
    focus();
    return {.capEnabled = segment == 1, .gapEnabled = segment == 1 || segment == 2};
}

StyleActions::LineDashRows StyleActions::lineDashSegChanged(int segment) {
    // A segment outside the table counts as 0, solid. Segment 1 gives style 2, so the cap switch
    // is disabled and the gap enabled; segment 3 gives style 3, which hides the stroke and gap
    // rows and shows the width pair.
    const std::int64_t d = segment >= 0 && segment < int(lineDashOrder.size())
                               ? lineDashOrder[std::size_t(segment)]
                               : 0;
    StrokeSetters::setDashStyle(canvas_.styles(), d);
    LineDashRows rows;
    rows.dashStyle = d;
    rows.capEnabled = d != 2;
    rows.strokeRowHidden = rows.gapHidden = d == 3;
    rows.gapEnabled = d == 1 || d == 2;
    rows.widthPairShown = d == 3;
    rows.jumpAndWaveEnabled = d != 3;
    // The widths are read after the dash setter has run, and from two places: the start from the
    // pointer's stroke width, the end from the style.
    rows.widthStart = canvas_.pointer().strokeWidth;
    rows.widthEnd = canvas_.styles().style().styleWidthEnd;
    focus();
    return rows;
}

void StyleActions::triangleDirChanged(int segment) {
    ShapeSetters::setTriangleDir(canvas_.styles(), segment);
    focus();
}

void StyleActions::fillPatternChanged(int segment) {
    FillSetters::setFillPattern(canvas_.styles(), segment);
    if (hooks.updateContextualControls)
        hooks.updateContextualControls();
    focus();
}

void StyleActions::underlineSegChanged(int segment) {
    canvas_.textEditor().model().setTextUnderline(segment);
    focus();
}

void StyleActions::underlineColorChanged(const std::optional<Color> &color) {
    // A colour well keeps the keyboard: the user may still be picking.
    canvas_.textEditor().model().setTextUnderlineColor(color);
}

void StyleActions::textAlignChanged(int segment) {
    canvas_.textEditor().model().setTextAlign(segment);
    focus();
}

void StyleActions::textVAlignChanged(int segment) {
    canvas_.textEditor().model().setTextVAlign(segment);
    focus();
}

void StyleActions::textBoxSegChanged(int segment) {
    canvas_.textEditor().model().setTextBoxMode(segment);
    // The hook comes after the setter so that the inspector sees the new box mode.
    if (hooks.updateInspectorMode)
        hooks.updateInspectorMode();
    focus();
}

// Segment 1 gives mode 2 and segment 2 gives mode 1; out-of-range values take the nearest end, so
// -1 gives 0 and 7 gives 1.
std::int64_t StyleActions::textPathModeForSegment(int segment) {
    static constexpr std::array<std::int64_t, 3> modes{0, 2, 1};
    return modes[std::size_t(styleActionsClamp(segment, 0, 2))];
}

void StyleActions::textPathSegChanged(int segment) {
    TextAttributeSetters::setTextPathMode(canvas_.styles(), canvas_.textEditor().model(),
                                          textPathModeForSegment(segment));
    if (hooks.updateInspectorMode)
        hooks.updateInspectorMode();
    focus();
}

void StyleActions::textPathSideChanged(int segment) {
    canvas_.textEditor().model().setTextPathInside(segment == 1);
    focus();
}

void StyleActions::calloutShapePicked(int index) {
    ShapeSetters::setCalloutOval(canvas_.styles(), index == 1);
    if (hooks.updateInspectorMode)
        hooks.updateInspectorMode();
    focus();
}

void StyleActions::halftoneStyleChanged(int segment, bool objectRows) {
    EffectSetters::setHalftoneStyle(canvas_.styles(), segment);
    // `objectRows` selects the hook; the same choice is made twice, first to test it and then to
    // call it, because calling an empty std::function throws.
    if (objectRows ? bool(hooks.syncObjectControls) : bool(hooks.updateInspectorMode))
        (objectRows ? hooks.syncObjectControls : hooks.updateInspectorMode)();
    focus();
}

void StyleActions::halftoneColorModeChanged(int segment, bool objectRows) {
    EffectSetters::setHalftoneColorMode(canvas_.styles(), segment);
    if (objectRows ? bool(hooks.syncObjectControls) : bool(hooks.updateInspectorMode))
        (objectRows ? hooks.syncObjectControls : hooks.updateInspectorMode)();
    focus();
}

void StyleActions::halftoneFadeChanged(int segment) {
    EffectSetters::setHalftoneFade(canvas_.styles(), segment);
    if (hooks.syncObjectControls)
        hooks.syncObjectControls();
    focus();
}

// As with the underline colour, focus() is left out here and in halftoneBgChanged, so the canvas
// does not take the keyboard from the colour well.
void StyleActions::halftoneFgChanged(const std::optional<Color> &color) {
    EffectSetters::setHalftoneFg(canvas_.styles(), color);
}

void StyleActions::halftoneBgChanged(const std::optional<Color> &color) {
    EffectSetters::setHalftoneBg(canvas_.styles(), color);
}

bool StyleActions::smartInvertModeChanged(int segment) {
    EffectSetters::setSmartInvertMode(canvas_.styles(), segment);
    focus();
    return segment != 0;
}

void StyleActions::counterGroupChanged(int group) {
    ShapeSetters::setCounterGroup(canvas_.styles(), group);
    focus();
}

void StyleActions::counterNumberStyleChanged(int style) {
    ShapeSetters::setCounterNumberStyle(canvas_.styles(), style);
    focus();
}

// --- Menus

bool StyleActions::smartInvertStylePicked(int tag) {
    // Tag 0 gives style 3 and tag 3 gives style 2, so the answer is true only for the last item. A
    // tag above 3 counts as 3 and also answers true.
    const std::int64_t style = smartInvertStyleMap[std::size_t(styleActionsClamp(tag, 0, 3))];
    EffectSetters::setSmartInvertStyle(canvas_.styles(), style);
    focus();
    return style == 2;
}

void StyleActions::smartInvertScopePicked(int tag) {
    // Negative tags become 0; there is no upper limit here.
    EffectSetters::setSmartInvertScope(canvas_.styles(), std::max(tag, 0));
    focus();
}

void StyleActions::smartInvertFixedColorChanged(const std::optional<Color> &color) {
    EffectSetters::setSmartInvertFixedColor(canvas_.styles(), color);
    focus();
}

// The position in this table is the menu tag, with the centre first. The coordinates are fractions
// with y growing downwards, so bottom left is (0, 1). rotationPivotMenuPicked clamps to 8, which
// has to follow the table if its size changes.
const std::array<StyleActions::PivotAnchor, 9> &StyleActions::pivotAnchors() {
    static const std::array<PivotAnchor, 9> anchors{{
        {"中央", 0.5, 0.5},
        {"左上", 0, 0},
        {"上", 0.5, 0},
        {"右上", 1, 0},
        {"左", 0, 0.5},
        {"右", 1, 0.5},
        {"左下", 0, 1},
        {"下", 0.5, 1},
        {"右下", 1, 1},
    }};
    return anchors;
}

QString StyleActions::rotationPivotMenuPicked(int tag) {
    const PivotAnchor &anchor = pivotAnchors()[std::size_t(styleActionsClamp(tag, 0, 8))];
    // The commit comes before the pivot setter, so the setter works on the selection as the commit
    // leaves it.
    canvas_.textEditor().session().commitEditingToSelectionForHiddenAttr();
    TransformSetters::setRotationPivot(canvas_.styles(), anchor.x, anchor.y);
    focus();
    return LE(QString::fromUtf8(anchor.title));
}

const std::array<const char *, 5> &StyleActions::lineEndTitles() {
    static const std::array<const char *, 5> titles{"なし", "矢印", "三角", "白丸", "黒丸"};
    return titles;
}

std::array<StyleActions::LineEndItem, 5> StyleActions::lineEndItems(bool endChip) {
    std::array<LineEndItem, 5> items;
    // The loop index is both the title's position and the line-end code. Code 3 on the end chip
    // gets tag 7, which endChipPicked takes apart again as 7 / 2 = 3 and odd, the end.
    for (std::size_t code = 0; code < items.size(); ++code)
        items[code] = {LE(QString::fromUtf8(lineEndTitles()[code])), std::int64_t(code),
                       int(2 * code + (endChip ? 1 : 0))};
    return items;
}

void StyleActions::endChipPicked(int tag) {
    // The clamp keeps the code among the five line ends: tag 11 would give 5 and becomes 4.
    const std::int64_t lineEnd = std::clamp(tag / 2, 0, 4);
    const bool end = tag % 2 != 0;
    NextAnnotationStyle &style = canvas_.styles().style();
    // The line ends outlive the selection and the editor: the next line and the next editor
    // start with the last choice.
    (end ? style.styleHeadEnd : style.styleHeadStart) = lineEnd;
    // Start and end are stored under separate keys, so choosing one leaves the remembered other
    // untouched.
    if (defaults_)
        defaults_->setInt(end ? NextAnnotationStyle::headEndKey : NextAnnotationStyle::headStartKey,
                          lineEnd);
    if (end)
        LineSetters::setHeadEnd(canvas_.styles(), lineEnd);
    else
        LineSetters::setHeadStart(canvas_.styles(), lineEnd);
    if (hooks.syncObjectControls)
        hooks.syncObjectControls();
    if (hooks.updateInspectorMode)
        hooks.updateInspectorMode();
    focus();
}

// --- Buttons

bool StyleActions::penSnapPressed() {
    CanvasDocument &doc = canvas_.document();
    const auto &sel = doc.selection();
    // The order of the tests matters: the size is checked before the first element is read, and
    // the index is checked against the list before it is used.
    const bool onePencil = sel.size() == 1 && *sel.begin() >= 0 &&
                           std::size_t(*sel.begin()) < doc.annotations().size() &&
                           doc.annotations()[std::size_t(*sel.begin())].tool == Tool::pencil;
    if (!onePencil) {
        toast(LE("整えるペンを 1 つ選択してください"));
        return false;
    }
    const auto at = std::size_t(*sel.begin());
    const Annotation &stroke = doc.annotations()[at];
    // A stroke of one or two points never reaches the recogniser and ends in the same message as
    // an unrecognised one.
    const auto recognized =
        stroke.points.size() > 2 ? ShapeRecognizer::recognizeShape(stroke) : std::nullopt;
    if (!recognized) {
        toast(LE("図形を判定できませんでした"));
        return false;
    }
    // Recorded only after both refusals, so a failed attempt leaves no undo step, and before the
    // replacement, so that undo brings the pencil stroke back.
    doc.recordUndo();
    doc.replaceAnnotation(at, recognized->annotation);
    canvas_.refresh();
    // The label is read from `recognized`; `stroke` refers to the annotation just replaced and
    // should not be used from here on.
    toast(LE("%@に整えました", LE(recognized->label)));
    if (hooks.updateInspectorMode)
        hooks.updateInspectorMode();
    focus();
    return true;
}

} // namespace pictavo
