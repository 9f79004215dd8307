#pragma once

#include <QString>
#include <array>
#include <optional>

namespace pictavo {

// The side panels, in the order of the rail.
enum class EditorPanel { canvas, annotation, history, terminal };

inline constexpr std::array<EditorPanel, 4> allEditorPanels{
    EditorPanel::canvas, EditorPanel::annotation, EditorPanel::history, EditorPanel::terminal};

QString rawValue(EditorPanel panel);
std::optional<EditorPanel> editorPanelFromRaw(const QString &raw);

// The two panels that share the inspector.
inline bool isEditing(EditorPanel p) {
    return p == EditorPanel::canvas || p == EditorPanel::annotation;
}

// Which panel the shell shows; the owner keeps it and copies it into the shell.
struct EditorPanelState {
    EditorPanel selected = EditorPanel::canvas;
    EditorPanel editing = EditorPanel::canvas; // the last editing panel selected
    bool expanded = true;

    void select(EditorPanel panel) {
        selected = panel;
        expanded = true;
        if (isEditing(panel))
            editing = panel;
    }
    void returnToEditing() {
        selected = editing;
        expanded = true;
    }
    bool operator==(const EditorPanelState &) const = default;
};

} // namespace pictavo
