/*
 * Turns the primary screen's refresh rate into a frame length: 144 Hz gives about 6.9 ms.
 */
#include "platform/ScreenFrameRate.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace pictavo {

double primaryScreenFrameSeconds() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double hz = screen ? screen->refreshRate() : 0;
    return 1.0 / (std::isfinite(hz) && hz >= 20 && hz <= 500 ? hz : 60);
}

} // namespace pictavo
