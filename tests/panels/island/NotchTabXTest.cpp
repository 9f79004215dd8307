#include "panels/island/NotchTabContentView.h"
#include "panels/island/NotchTabPanel.h"
#include "panels/island/NotchTabPanelController.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

QString notchX(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The panel's frame as another X client sees it; empty when no such window is mapped.
QRect notchWindowFrame() {
    const QString info = notchX(QStringLiteral("xwininfo"),
                                {QStringLiteral("-name"), QString::fromUtf8(NotchTabPanel::title)});
    const auto field = [&](const char *name) {
        const QRegularExpression re(QString::fromUtf8(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

TEST(NotchTabX, ShownAtTheHostsFrameAndClosedByEscapeOrAClickElsewhere) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    NotchTabContentView::Hooks hooks;
    hooks.recent = [](int) { return std::vector<HistoryStore::DatedFile>{}; };
    NotchTabPanelController controller(hooks);
    int dismissed = 0;
    controller.onDismissed = [&] { ++dismissed; };

    controller.show(QRectF(200, 0, 640, 420));
    QTRY_COMPARE_WITH_TIMEOUT(notchWindowFrame(), QRect(200, 0, 640, 420), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(controller.panel()->isActiveWindow(), 3000);
    notchX(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isShowing(), 3000);
    EXPECT_EQ(dismissed, 1);
    QTRY_COMPARE_WITH_TIMEOUT(notchWindowFrame(), QRect(), 3000);

    // The host's hide: gone, nothing told.
    controller.show(QRectF(200, 0, 640, 420));
    QTRY_COMPARE_WITH_TIMEOUT(notchWindowFrame(), QRect(200, 0, 640, 420), 3000);
    controller.hide();
    QTRY_COMPARE_WITH_TIMEOUT(notchWindowFrame(), QRect(), 3000);
    EXPECT_EQ(dismissed, 1);

    // Another window takes the keyboard: the panel closes and tells the host once.
    QWidget other;
    other.setWindowTitle(QStringLiteral("notch other"));
    other.setGeometry(900, 500, 200, 150);
    other.show();
    QTest::qWaitForWindowExposed(&other);
    controller.show(QRectF(200, 0, 640, 420));
    QTRY_VERIFY_WITH_TIMEOUT(controller.panel()->isActiveWindow(), 3000);
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isShowing(), 3000);
    EXPECT_EQ(dismissed, 2);
}

} // namespace
} // namespace pictavo
