/*
 * Splits one style code into separate settings and sends each to its own setter, on the text model
 * or on the outline.
 */
#include "canvas/automation/TextStylePreset.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/OutlineSetters.h"
#include "document/TextStyle.h"

namespace pictavo::TextStylePreset {

Look lookOf(std::int64_t code) {
    const TextStyle style = TextStyleInfo::fromRaw(code).value_or(TextStyle::standard);
    Look look;
    // Only the family is chosen here: roundedBox shares it with rounded, and the box flag comes
    // from hasBox.
    if (style == TextStyle::rounded || style == TextStyle::roundedBox)
        look.family = QStringLiteral("__rounded__");
    else if (style == TextStyle::mono || style == TextStyle::monoBox)
        look.family = QStringLiteral("__mono__");
    look.box = TextStyleInfo::hasBox(style);
    look.outlineWidth = TextStyleInfo::outlined(style) ? 3 : 0;
    return look;
}

void debugSetStyle(CanvasView &canvas, std::int64_t code) {
    const Look look = lookOf(code);
    TextModel &model = canvas.textEditor().model();
    // All three settings are written every time, even an empty family, so none keeps its former
    // value.
    model.setFontFamily(look.family);
    model.setTextBox(look.box);
    OutlineSetters::setOutlineWidth(canvas.styles(), OutlineSetters::Slot::first,
                                    look.outlineWidth);
}

} // namespace pictavo::TextStylePreset
