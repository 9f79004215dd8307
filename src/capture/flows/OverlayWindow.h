#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QScreen;

namespace pictavo {

class SelectionSession;
class SelectionView;

// The borderless, override-redirect panel that covers one screen for a selection session and
// holds its SelectionView. Escape anywhere cancels the session.
class OverlayWindow : public QWidget {
public:
    // `screenGeometry` in display space (points); the window covers it and 2 points around it.
    // `background` is what the view shows of the screen under the dimming (a frozen picture, or
    // the screen as it was when no compositor can blend).
    OverlayWindow(SelectionSession *session, const QRectF &screenGeometry, QImage background);

    QRectF screenFrame() const { return screenFrame_; }
    SelectionView *view() const { return view_; }
    // Shows the panel over `screen`: placed where the screen is on X; on Wayland, where no client
    // places its windows, as the screen's full-screen window.
    void showOn(QScreen *screen);
    // Takes the keyboard (an X grab: the window manager never focuses this panel).
    void takeKeyboard();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<SelectionSession> session_;
    QRectF screenFrame_;
    SelectionView *view_ = nullptr;
};

} // namespace pictavo
