/*
 * Sorts tools into style families, lights the matching pill in the tool strip, and prepares the
 * canvas when the tool changes.
 */
#include "editor/inspector/ToolSwitching.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/StyleToolSets.h"
#include "editor/state/EditorToolTables.h"

namespace pictavo::ToolSwitching {

QString styleFamily(Tool t) {
    if (ToolInfo::isShape(t))
        return QStringLiteral("shape");
    if (StyleToolSets::line(t))
        return QStringLiteral("line");
    return QString::fromLatin1(ToolInfo::caseName(t));
}

bool pillHighlighted(Tool button, Tool current) {
    if (button == current)
        return true;
    if (button == Tool::rect)
        return ToolInfo::isShape(current);
    if (button == Tool::arrow)
        return EditorToolTables::isRememberedLineKind(current);
    return false;
}

void enterTool(CanvasView &canvas, Tool next, std::optional<QString> &lastFamily) {
    if (next == Tool::select)
        return;
    canvas.document().setSelection({});
    if (next == Tool::crop)
        return;
    const QString family = styleFamily(next);
    // With no family remembered yet, the current style is kept. Arrow to rect resets the style;
    // arrow to crop to line does not, because crop returns before lastFamily is touched.
    if (lastFamily && *lastFamily != family)
        canvas.pointer().style = NextAnnotationStyle::initial();
    lastFamily = family;
    canvas.refresh();
}

} // namespace pictavo::ToolSwitching
