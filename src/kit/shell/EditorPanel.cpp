/*
 * Maps panels to their string names and back; the way back searches through rawValue, so the two
 * directions can't disagree.
 */
#include "kit/shell/EditorPanel.h"

namespace pictavo {

QString rawValue(EditorPanel panel) {
    switch (panel) {
    case EditorPanel::canvas:
        return QStringLiteral("canvas");
    case EditorPanel::annotation:
        return QStringLiteral("annotation");
    case EditorPanel::history:
        return QStringLiteral("history");
    case EditorPanel::terminal:
        return QStringLiteral("terminal");
    }
    return {};
}

// The match is exact and case-sensitive: "history" is found, while "History" or an empty string
// gives nullopt.
std::optional<EditorPanel> editorPanelFromRaw(const QString &raw) {
    for (EditorPanel p : allEditorPanels)
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

} // namespace pictavo
