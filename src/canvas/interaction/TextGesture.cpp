/*
 * Decides what a text-related press opens and hands the work to callbacks on the pointer
 * controller. A double click hit-tests the document and starts text or object editing, while the
 * text tool's drag or click builds a text annotation from the style defaults and passes it on with
 * a position and size. Nothing is added to the document here, and an entry callback that is not
 * set makes its request do nothing.
 */
#include "canvas/interaction/TextGesture.h"

#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasDocument.h"
#include "document/presets/NextAnnotationStyleFields.h"

#include <set>
#include <string_view>

namespace pictavo {

bool TextGesture::openOnDoubleClick(const HitTester &hits, QPointF p, bool skipVideoClips) {
    CanvasDocument &doc = p_.doc_;
    const auto i = hits.hitIndex(p, skipVideoClips);
    if (!i || doc.annotations()[*i].locked)
        return false;
    const Annotation &a = doc.annotations()[*i];
    // The callback may decline by returning false. The click then falls through to the final false
    // and is treated like a miss.
    if ((a.tool == Tool::text || a.tool == Tool::callout) && p_.beginTextEditing &&
        p_.beginTextEditing(*i))
        return true;
    // Needs embedded image data or a video path. The object is selected before the editor callback
    // runs, and the click counts as handled even when no callback is set.
    if (a.tool == Tool::object && (a.imagePNG || !a.videoObjectPath.isEmpty())) {
        doc.setSelection({std::int64_t(*i)});
        if (p_.onEditSmartObject)
            p_.onEditSmartObject(*i);
        return true;
    }
    return false;
}

void TextGesture::askForEntry(const QRectF &box) {
    if (!p_.beginTextEntry)
        return;
    Annotation spec = defaultSpec(p_);
    // The drag's height becomes the font size, with a floor of 8: a box 40 high gives 40, one 3
    // high gives 8.
    spec.fontSize = std::max(box.height(), 8.0);
    // A braced list is evaluated from left to right, so the font size is read before spec is moved
    // from. Swapping the two would break that.
    p_.beginTextEntry({box.topLeft(), spec.fontSize, std::move(spec)});
}

void TextGesture::askForEntryAt(QPointF point) {
    if (!p_.beginTextEntry)
        return;
    Annotation spec = defaultSpec(p_);
    const double size = spec.fontSize;
    p_.beginTextEntry({point, size, std::move(spec)});
}

void TextGesture::openCalloutEntry(std::size_t index) {
    if (p_.beginCalloutTextEntry)
        p_.beginCalloutTextEntry(index);
}

Annotation TextGesture::defaultSpec(const PointerController &pointer) {
    // The style defaults a new text takes; everything else keeps the record's fixed values.
    static const std::set<std::string_view> taken = [] {
        std::set<std::string_view> names{
            "styleFontFamily",    "styleFontWeight",    "styleIsItalic",
            "styleTextAlign",     "styleTextVAlign",    "styleLineSpacingMul",
            "styleLetterSpacing", "styleTextUnderline", "styleTextUnderlineColor",
            "styleVertical",      "styleHasTextShadow", "styleTextBox",
            "styleTextBoxStyle",  "styleTextBoxPadX",   "styleTextBoxPadY",
            "styleOpacity",       "styleSmartInvert",   "styleKnockout",
            "styleShadows",       "styleShadowsOn",     "styleShadowOpacity",
            "styleFillColor",     "styleFillOpacity",   "styleStrokeEnabled",
            "styleStrokeOpacity", "styleCornerRadius",  "styleGradientAngle",
            "styleAutoContrast"};
        // Adds whole families by prefix, so "styleOutline" also brings in the styleOutline2
        // fields. The set is built once and holds views, not copies, so the names forEach passes
        // must live as long as the program.
        next_annotation_style_fields::forEach([&](const char *name, auto, auto) {
            const std::string_view n(name);
            for (std::string_view prefix :
                 {"styleOutline", "styleFillKind", "styleFillGradient", "styleFillMesh",
                  "styleFillImage", "styleFillBrightness", "styleFillBlur", "styleStrokeKind",
                  "styleStrokeGradient", "styleStrokeMesh", "styleStrokeImage",
                  "styleStrokeBrightness", "styleStrokeBlur", "styleHalftone"})
                if (n.starts_with(prefix))
                    names.insert(n);
        });
        return names;
    }();
    Annotation a(Tool::text, QPointF(), QPointF(), pointer.color);
    next_annotation_style_fields::forEach([&](const char *name, auto styleMember, auto annoMember) {
        if (taken.count(name))
            a.*annoMember = pointer.style.*styleMember;
    });
    // A fixed starting size; askForEntry replaces it with one taken from the drag.
    a.fontSize = 24;
    return a;
}

} // namespace pictavo
