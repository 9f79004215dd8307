#pragma once

#include <QPointer>
#include <QWidget>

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

    // The window the panel is attached to while it is open.
    QWidget *attachedParent() const { return attachedParent_; }

    static QWidget *chooseParent();
    static void closeOtherPickers(const PickerPanel *except);

protected:
    // Runs as the panel closes: detaches it, then lets the subclass report.
    virtual void windowWillClose();
    void closeEvent(QCloseEvent *) override;

private:
    QPointer<QWidget> attachedParent_;
};

} // namespace pictavo
