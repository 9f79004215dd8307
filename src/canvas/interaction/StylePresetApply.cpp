/*
 * Carries style presets between the canvas and its annotations. Applying one first sets the
 * pointer's colour and stroke width, then splits on the document's selection: with none, the
 * preset is written to a scratch annotation and read back into the pointer's defaults; otherwise
 * matching annotations are copied, restyled and put back by index. The undo step is recorded
 * before the first replacement. currentAnnoStyle goes the other way and reads a preset out of the
 * selected annotation or the defaults.
 */
#include "canvas/interaction/StylePresetApply.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/StyleProxy.h"
#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/style/PresetStyle.h"
#include "document/presets/LineStyle.h"
#include "document/presets/NextAnnotationStyleFields.h"
#include "document/presets/ShapeStyle.h"

#include <functional>
#include <map>
#include <string_view>

namespace pictavo::StylePresetApply {

namespace {

// Runs `write` on an annotation that holds the style defaults and takes back every default it
// changed: the record's own writer decides which fields a style carries and how its colours
// convert. `filled` stands for the shape default here; the text box default is left alone.
void writeDefaults(NextAnnotationStyle &style, Tool tool,
                   const std::function<void(Annotation &)> &write, bool takeFilled = true) {
    // Loading the carrier with the present defaults is what preserves untouched fields: whatever
    // `write` leaves alone is copied back with the value it came with. Without the load those
    // defaults would fall back to a fresh annotation's values.
    Annotation carrier(tool, {}, {}, Color::systemRed());
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        if (std::string_view(name) != "styleTextBox")
            carrier.*annoMember = style.*styleMember;
    });
    write(carrier);
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        const std::string_view n(name);
        if (n == "styleTextBox" || (n == "styleFilled" && !takeFilled))
            return;
        style.*styleMember = carrier.*annoMember;
    });
}

template <class Style>
void applyStyle(CanvasDocument &doc, PointerController &pointer, const Style &style,
                bool (*family)(Tool)) {
    pointer.color = Color::fromRGBA(style.color);
    pointer.strokeWidth = style.lineWidth;
    if (doc.selection().empty()) {
        // An ellipse carrier, so that a shape style's arc reaches the defaults too.
        writeDefaults(pointer.style, Tool::ellipse, [&](Annotation &a) { style.apply(a); });
        return;
    }
    doc.recordUndo();
    // The loop runs over its own copy of the selection, so it does not depend on what
    // replaceAnnotation does to the document's. Indices outside the list and tools outside the
    // family are passed over.
    const std::set<std::int64_t> selection = doc.selection();
    for (std::int64_t i : selection) {
        if (i < 0 || std::size_t(i) >= doc.annotations().size())
            continue;
        Annotation a = doc.annotations()[std::size_t(i)];
        if (!family(a.tool))
            continue;
        style.apply(a);
        doc.replaceAnnotation(std::size_t(i), std::move(a));
    }
    if (pointer.onRedraw)
        pointer.onRedraw();
}

bool isShape(Tool t) {
    return ToolInfo::isShape(t);
}

} // namespace

Annotation currentAnnoStyle(const PointerController &pointer,
                            const std::optional<Annotation> &selectedAnnotation, Tool tool) {
    if (selectedAnnotation && selectedAnnotation->tool == tool)
        return *selectedAnnotation;
    const NextAnnotationStyle &s = pointer.style;
    Annotation a(tool, {0, 0}, {0, 0}, pointer.color);
    // The text defaults go in first as a base for any tool. The stroke width, the tool's own
    // fields and the padding are set afterwards so that they win over what this copy brought.
    PresetStyle::copyPresetStyle(pointer.defaultTextSpec(), a);
    a.lineWidth = pointer.strokeWidth;
    if (tool == Tool::pencil) {
        a.dashStyle = s.styleDashStyle;
        a.dashed = s.styleDashStyle == 1;
        a.dashGap = s.styleDashGap;
        a.lineCapRound = s.styleLineCapRound;
        a.smoothing = s.styleSmoothing;
    } else if (tool == Tool::callout) {
        a.hasTail = s.styleHasTail;
        a.calloutTailWidth = s.styleCalloutTailWidth;
        a.calloutOval = s.styleCalloutOval;
    } else if (tool == Tool::counter) {
        a.isSquare = s.styleIsSquare;
        a.counterShape = s.styleCounterShape;
        a.counterScale = s.styleCounterScale;
        a.counterNumberStyle = s.styleCounterNumberStyle;
    }
    a.textBoxPadX = s.styleTextBoxPadX;
    a.textBoxPadY = s.styleTextBoxPadY;
    return a;
}

void applyShapeStyle(CanvasDocument &doc, PointerController &pointer, const ShapeStyle &style) {
    applyStyle(doc, pointer, style, &isShape);
}

void applyLineStyle(CanvasDocument &doc, PointerController &pointer, const LineStyle &style) {
    applyStyle(doc, pointer, style, &StyleProxy::isLineTool);
}

void applyAnnoPreset(CanvasDocument &doc, PointerController &pointer, const Annotation &preset,
                     Tool tool) {
    pointer.color = preset.color;
    pointer.strokeWidth = preset.lineWidth;
    if (doc.selection().empty()) {
        NextAnnotationStyle &s = pointer.style;
        // The last argument is false, so the shape default styleFilled stays as it was; the
        // preset's filled goes to styleTextBox below instead.
        writeDefaults(
            s, tool, [&](Annotation &a) { PresetStyle::copyPresetStyle(preset, a); }, false);
        s.styleTextBox = preset.filled;
        // For a preset of another tool the shape comes from its square flag: 1 when isSquare is
        // set, otherwise 0.
        s.styleCounterShape =
            preset.tool == Tool::counter ? preset.counterShape : (preset.isSquare ? 1 : 0);
    }
    std::vector<std::size_t> targets;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < doc.annotations().size() &&
            doc.annotations()[std::size_t(i)].tool == tool)
            targets.push_back(std::size_t(i));
    if (!targets.empty()) {
        doc.recordUndo();
        // Targets follow the ordered selection and try_emplace keeps the first entry, so a group
        // is represented by its lowest updated index. Targets 2, 5 and 7 in groups 1, 0 and 1 give
        // 5 for group 0 and 2 for group 1.
        std::map<std::int64_t, Annotation> firstOfGroup; // ascending group numbers
        for (std::size_t i : targets) {
            Annotation a = doc.annotations()[i];
            PresetStyle::copyPresetStyle(preset, a);
            if (tool == Tool::counter)
                firstOfGroup.try_emplace(a.counterGroup, a);
            doc.replaceAnnotation(i, std::move(a));
        }
        // Syncing waits until the preset is on all targets, so no replacement in the loop above
        // can overwrite a synced look.
        for (const auto &[group, representative] : firstOfGroup)
            CounterGroupStyle::sync(doc, representative);
    }
    if (pointer.onRedraw)
        pointer.onRedraw();
}

} // namespace pictavo::StylePresetApply
