/*
 * Applies a text attribute wherever it matters at that moment: to the defaults in style_ when
 * nothing is selected, to the open editor's spec, and to the selected annotations that bear text.
 * Most setters write the default first and then pass a small edit to applyTextModel, which does
 * the rest. The edits for paths and boxes are mostly wrapped by textOnly, so counters and callouts
 * pass through them unchanged.
 */
#include "canvas/interaction/text/TextModel.h"

#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextPaths.h"
#include "canvas/state/CanvasDocument.h"
#include "document/presets/NextAnnotationStyle.h"

#include <map>

namespace pictavo {

namespace {

bool bearsText(Tool t) {
    return t == Tool::counter || t == Tool::text || t == Tool::callout;
}

// An edit that reaches texts only; counters and callouts keep their values.
TextModel::Edit textOnly(std::function<void(Annotation &)> edit) {
    // The test also covers editingSpec: while a callout is being edited its spec has the callout
    // tool and is skipped.
    return [edit = std::move(edit)](Annotation &a) {
        if (a.tool == Tool::text)
            edit(a);
    };
}

} // namespace

TextModel::TextModel(CanvasDocument &document, TextEditingSession &session,
                     NextAnnotationStyle &style)
    : doc_(document), session_(session), style_(style) {}

// Looks at the raw selection, not at what bears text. With only a shape selected, a setter changes
// neither the defaults nor the shape. beginTextEditing empties the selection, so a change made
// while typing in an existing text also becomes the default.
bool TextModel::nothingSelected() const {
    return doc_.selection().empty();
}

// Runs `edit` on the session's spec and once more on each target, so an edit must set values
// outright and not add to them.
void TextModel::applyTextModel(const Edit &edit) {
    edit(session_.editingSpec);
    if (session_.mainOpen()) {
        if (session_.hooks.reconfigureMain)
            session_.hooks.reconfigureMain();
    } else if (session_.calloutOpen() && session_.editingCalloutIndex) {
        if (session_.hooks.refitCallout)
            session_.hooks.refitCallout();
    }
    const auto &list = doc_.annotations();
    // Targets are gathered first, so a selection without any text, counter or callout records no
    // undo step and leaves the list alone.
    std::vector<std::size_t> targets;
    for (std::int64_t i : doc_.selection()) // a std::set: ascending
        if (i >= 0 && std::size_t(i) < list.size() && bearsText(list[std::size_t(i)].tool))
            targets.push_back(std::size_t(i));
    if (!targets.empty()) {
        if (!doc_.coalescingEdit)
            doc_.recordUndo();
        // All edits go into a copy that is handed over once, so the document never holds a
        // half-changed selection.
        std::vector<Annotation> next = list;
        std::map<std::int64_t, Annotation> groups; // group -> its first edited counter
        for (std::size_t i : targets) {
            Annotation &a = next[i];
            edit(a);
            a.syncStaticParamsToKeyframes();
            // try_emplace keeps the first entry. If counters 2 and 5 of one group are selected,
            // counter 2 stands for the group, copied after its edit so that it carries the new
            // value.
            if (a.tool == Tool::counter)
                groups.try_emplace(a.counterGroup, a);
        }
        // Runs on the copy before it is handed over, so the group's other counters change within
        // the same undo step.
        for (const auto &[group, representative] : groups)
            CounterGroupStyle::sync(next, representative);
        doc_.setAnnotations(std::move(next));
    }
    if (redisplay)
        redisplay();
}

void TextModel::setLineSpacingMul(double value) {
    if (nothingSelected())
        style_.styleLineSpacingMul = value;
    applyTextModel([value](Annotation &a) { a.lineSpacingMul = value; });
}

void TextModel::setLetterSpacing(double value) {
    if (nothingSelected())
        style_.styleLetterSpacing = value;
    applyTextModel([value](Annotation &a) { a.letterSpacing = value; });
}

// Path settings have no default in style_; they reach only the open editor and the selection.
void TextModel::setTextPathCurvature(double radians) {
    applyTextModel(textOnly([radians](Annotation &a) { a.textPathCurvature = radians; }));
}

void TextModel::setTextPathPointCount(int count) {
    // Capturing by reference is enough, since applyTextModel has run the edit for the last time
    // when it returns.
    TextMetricsCache &metrics = session_.metricsCache();
    applyTextModel(
        [count, &metrics](Annotation &a) { TextPaths::resamplePath(count, a, metrics); });
}

void TextModel::setTextBoxPad(double value) {
    // The vertical padding follows the horizontal one: 10 across gives 6 down.
    const double y = value * 0.6;
    if (nothingSelected()) {
        style_.styleTextBoxPadX = value;
        style_.styleTextBoxPadY = y;
    }
    applyTextModel([value, y](Annotation &a) {
        a.textBoxPadX = value;
        a.textBoxPadY = y;
    });
}

void TextModel::setAutoContrastText(bool value) {
    if (nothingSelected())
        style_.styleAutoContrast = value;
    applyTextModel([value](Annotation &a) { a.autoContrastText = value; });
}

void TextModel::setFontFamily(const std::optional<QString> &family) {
    if (nothingSelected())
        style_.styleFontFamily = family;
    applyTextModel([family](Annotation &a) { a.fontFamily = family; });
}

void TextModel::setFontWeight(double value) {
    if (nothingSelected())
        style_.styleFontWeight = value;
    applyTextModel([value](Annotation &a) { a.fontWeight = value; });
}

void TextModel::setItalic(bool value) {
    if (nothingSelected())
        style_.styleIsItalic = value;
    applyTextModel([value](Annotation &a) { a.isItalic = value; });
}

void TextModel::setTextUnderline(std::int64_t value) {
    if (nothingSelected())
        style_.styleTextUnderline = value;
    applyTextModel([value](Annotation &a) { a.textUnderline = value; });
}

void TextModel::setTextUnderlineColor(const std::optional<Color> &value) {
    if (nothingSelected())
        style_.styleTextUnderlineColor = value;
    applyTextModel([value](Annotation &a) { a.textUnderlineColor = value; });
}

void TextModel::setTextAlign(std::int64_t value) {
    if (nothingSelected())
        style_.styleTextAlign = value;
    applyTextModel([value](Annotation &a) { a.textAlign = value; });
}

void TextModel::setTextVAlign(std::int64_t value) {
    if (nothingSelected())
        style_.styleTextVAlign = value;
    applyTextModel([value](Annotation &a) { a.textVAlign = value; });
}

void TextModel::setTextBoxMode(std::int64_t value) {
    if (nothingSelected()) {
        // Mode 0 only turns the box off and keeps the stored style; any other mode turns it on and
        // becomes the style. The edit below treats the annotations the same way.
        style_.styleTextBox = value != 0;
        if (value != 0)
            style_.styleTextBoxStyle = value;
    }
    applyTextModel(textOnly([value](Annotation &a) {
        a.filled = value != 0;
        if (value != 0) {
            a.textBoxStyle = value;
            a.textPathMode = 0; // a text with a box has no path
        }
    }));
}

void TextModel::setTextPathInside(bool value) {
    applyTextModel(textOnly([value](Annotation &a) { a.textPathInside = value; }));
}

void TextModel::setTextBox(bool value) {
    if (nothingSelected())
        style_.styleTextBox = value;
    // Changes only the flag. textBoxStyle stays, so a box that is turned on again has the style it
    // had before.
    applyTextModel(textOnly([value](Annotation &a) { a.filled = value; }));
}

} // namespace pictavo
