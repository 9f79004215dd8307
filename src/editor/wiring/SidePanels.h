#pragma once

#include "kit/shell/EditorPanel.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace pictavo {

class Defaults;
class EditorShellView;
class PanelResizeGrip;
struct EditorWindowState;

// The editor's side panel: which of the framing inspector, the annotation inspector, the history
// and the terminal shows, whether it is open, and the terminal's width. The state lives in the
// editor's window state; every change the user makes is written to the user defaults.
class SidePanels : public QObject {
public:
    // The editor's side of a panel change (any may be empty).
    struct Hooks {
        std::function<void()> applyFit;
        std::function<void(bool expanded)> showExpanded; // the header's inspector toggle
        std::function<void()> focusCanvas;
        std::function<bool()> focusHistory;  // false when the history list is gone
        std::function<bool()> focusTerminal; // false when no pane is in a window
        std::function<void()> mountTerminal; // the terminal panel opened
        std::function<void()> terminalClosed;
        std::function<bool()> terminalAllowed;
        // The framing panel: the text committed, the select tool, nothing selected.
        std::function<void()> enterCanvasPanel;
        // The annotation panel: the arrow tool in place of select or crop with nothing selected.
        std::function<void()> enterAnnotationPanel;
        std::function<void()> updateInspectorMode;
    };

    SidePanels(EditorShellView &shell, EditorWindowState &window, Defaults &defaults, Hooks hooks);

    const EditorPanelState &state() const;
    bool terminalOpen() const;
    PanelResizeGrip *grip() const;

    // The saved state of a new editor, shown without saving.
    void restore();
    // Shows the state in the shell and the toggle; `save` writes the three panel keys.
    void apply(bool save);
    // A rail click.
    void choose(EditorPanel panel);
    void setSidebarOpen(bool open, bool save);
    void setInspectorOpen(bool open, bool save);
    void setTerminalOpen(bool open);
    // Ctrl+B, Ctrl+Alt+B and the terminal's toggle.
    void toggleSidebar();
    void toggleInspector();
    void toggleTerminal();
    // After an edit on the canvas: back to the last editing panel unless one is open.
    void returnToEditing(bool unlessEditing);
    // A grip drag of `dx` points.
    void dragGrip(double dx);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureGrip();
    void placeGrip();

    EditorShellView &shell_;
    EditorWindowState &window_;
    Defaults &defaults_;
    Hooks hooks_;
    QPointer<PanelResizeGrip> grip_;
};

} // namespace pictavo
