#include "control/commands/UiDriverCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pictavo {
namespace {

// Needs a real X server: it runs again on the xcb platform (see the folder's CMakeLists).
TEST(WindowPixelsTest, ScaledToTheWindowSize) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server on this platform";
    QWidget window;
    window.setFixedSize(120, 80);
    window.setStyleSheet("background: rgb(0, 200, 0)");
    window.show();
    QElapsedTimer clock;
    clock.start();
    std::optional<QImage> full;
    while (clock.elapsed() < 5000 &&
           !(full = UiDriverCommands::captureWindowPixels(std::int64_t(window.winId()), 1.0)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(120, 80));
    const auto big = UiDriverCommands::captureWindowPixels(std::int64_t(window.winId()), 1.5);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), QSize(180, 120));
    const auto small = UiDriverCommands::captureWindowPixels(std::int64_t(window.winId()), 0.333);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(39, 26)); // whole pixels of 39.96 × 26.64

    for (const double scale :
         {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e9})
        EXPECT_FALSE(UiDriverCommands::captureWindowPixels(std::int64_t(window.winId()), scale))
            << scale;
    EXPECT_FALSE(UiDriverCommands::captureWindowPixels(-1, 1));
    EXPECT_FALSE(UiDriverCommands::captureWindowPixels(std::int64_t(1) << 33, 1));
}

} // namespace
} // namespace pictavo
