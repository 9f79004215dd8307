/*
 * Turns a plain widget into a recording overlay. setWindowFlags replaces the widget's earlier
 * flags and hides it if it was visible, so configure() belongs before show().
 */
#include "capture/recording/OverlayPanel.h"

namespace pictavo::OverlayPanel {

void configure(QWidget *panel) {
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    // Otherwise showing the panel could take the focus from the application in use.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
}

} // namespace pictavo::OverlayPanel
