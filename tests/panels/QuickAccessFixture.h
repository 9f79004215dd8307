#pragma once

#include "document/payload/CapturedImage.h"
#include "panels/PinnedWindow.h"
#include "panels/QuickAccessOverlay.h"
#include "panels/QuickAccessOverlayHooks.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::test {

// A capture of one colour, optionally saved as a PNG file that becomes its source.
inline CapturedImage qaCapture(QColor color, QSize pixels = {64, 48},
                               std::optional<std::filesystem::path> file = std::nullopt) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    if (file) {
        std::filesystem::create_directories(file->parent_path());
        EXPECT_TRUE(image.save(QString::fromStdString(file->string()), "PNG"));
    }
    return CapturedImage(image, QSizeF(pixels), std::nullopt, file, false);
}

inline QColor qaCentreColour(const QImage &image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Sends one mouse event as the window system would deliver it to `w`.
inline void qaMouse(QWidget *w, QEvent::Type type, QPointF pos,
                    Qt::MouseButtons buttons = Qt::LeftButton) {
    const Qt::MouseButton button =
        type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(Qt::LeftButton);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Runs the event loop until `done` holds or `ms` pass.
template <class F> bool qaWaitFor(F &&done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// Hooks that record instead of opening editors, file managers, toasts and dialogs; every card
// and pin is gone again after each test.
class QuickAccessTest : public ::testing::Test {
protected:
    std::vector<CapturedImage> presented;
    std::vector<std::filesystem::path> revealed;
    std::vector<QString> toasts;
    // What the save dialog answers; none is a cancel.
    std::optional<std::filesystem::path> saveAnswer;
    std::vector<std::pair<QString, QString>> saveOffers;

    std::filesystem::path folder = tempHome() / "qa";

    void SetUp() override {
        std::filesystem::create_directories(folder);
        auto &hooks = QuickAccessOverlayHooks::shared();
        hooks.presentCapture = [this](const CapturedImage &c) { presented.push_back(c); };
        hooks.revealInFileManager = [this](const std::filesystem::path &p) {
            revealed.push_back(p);
        };
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        hooks.chooseSaveTarget = [this](const QString &name, const QString &ext, auto done) {
            saveOffers.emplace_back(name, ext);
            done(saveAnswer);
        };
    }

    void TearDown() override {
        while (!QuickAccessOverlay::stack().empty())
            QuickAccessOverlay::stack().front()->dismiss(false, false);
        PinnedWindow::pinned().clear();
        qaWaitFor([] { return QuickAccessOverlay::exitWindows().empty(); }, 1000);
        QTest::qWait(20);
        QuickAccessOverlayHooks::shared() = {};
        std::filesystem::remove_all(folder);
    }
};

} // namespace pictavo::test
