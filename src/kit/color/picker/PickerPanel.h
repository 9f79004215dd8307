#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace pictavo {

// A utility panel of the colour system (the colour, gradient and mesh pickers): a tool window in
// the editor's dark look, kept above the editor window it is attached to. Only one picker panel
// is open at a time: presenting one closes the others. Closing hides the panel and keeps it.
class PickerPanel : public QWidget {
public:
    explicit PickerPanel(const QString &title);

    // Closes every other open picker panel, then shows this one attached to the editor window
    // (the active window, else the first visible window that is not a panel), centred on its
    // screen; without such a window the panel opens on its own. The panel becomes active.
    void presentAttached();

    // Called as the panel closes (the close box, close(), or another picker being presented).
    std::function<void()> onClose;

    // The window the panel is attached to while it is open.
    QWidget *attachedParent() const { return attachedParent_; }

    static QWidget *chooseParent();
    static void closeOtherPickers(const PickerPanel *except);

protected:
    // Runs as the panel closes: detaches it, lets the subclass forget it (panelClosing), then
    // calls onClose.
    void windowWillClose();
    virtual void panelClosing() {}
    void closeEvent(QCloseEvent *) override;

private:
    QPointer<QWidget> attachedParent_;
};

} // namespace pictavo
