#pragma once

#include <QWidget>
#include <functional>

class QKeyEvent;
class QShowEvent;
class QMouseEvent;

namespace pictavo {

// The editor's top-level window. It sees every key press meant for a widget inside it before
// that widget does, and routes Ctrl+S, Ctrl+B, Ctrl+Alt+B, Ctrl+comma and a plain Space to the
// editor's callbacks; mouse moves are reported after the widgets had them.
//
// A focused text field, kit button or control keeps its Space; so does any widget whose
// "keepsSpace" property is true (segmented choosers mark themselves so).
class EditorKeyWindow : public QWidget {
public:
    explicit EditorKeyWindow(QWidget *parent = nullptr);
    ~EditorKeyWindow() override;

    std::function<bool(bool shift)> onCommandS;
    std::function<bool()> onToggleSidebar;
    std::function<bool()> onToggleInspector;
    std::function<bool()> onSpace;
    // Any other key press, offered first to the editor's own table of keys; not offered while a
    // text widget (a field, a text view, a spin box, an editable combo box) has the focus.
    // True when the editor took it.
    std::function<bool(QWidget *focus, const QKeyEvent &)> onKey;
    std::function<void(const QMouseEvent &)> onMouseMoved;

    // A key equivalent as if typed: a ShortcutOverride then a KeyPress of `chars` (its first
    // character) with `mods`, sent to the focus widget of this window (the window without one),
    // so it takes a typed key's route. True when something handled it.
    bool debugKeyEquivalent(const QString &chars, Qt::KeyboardModifiers mods);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool routeKey(QWidget *receiver, QKeyEvent *e);
    bool focusKeepsSpace(QWidget *focus) const;
    static bool isTextEntry(QWidget *focus);
    bool inMouseDispatch_ = false;
};

} // namespace pictavo
