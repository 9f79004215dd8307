// What assistive technology reads of the segmented pill through AT-SPI (python3-pyatspi): a
// group of radio buttons, the selected one checked. Needs the X server, a session bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; skipped otherwise.
#include "kit/pills/SegmentedPill.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

TEST(SegmentedPillAtSpiTest, ARadioGroupOfTwo) {
    if (QGuiApplication::platformName() != "xcb" ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        GTEST_SKIP() << "needs xcb, a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    QWidget window;
    auto *pill = new DSSegmentedPill(&window);
    pill->setLabels({QStringLiteral("ローカル"), QStringLiteral("クラウド")});
    pill->setSelected(1);
    pill->setGeometry(10, 10, 268, 34);
    window.resize(288, 54);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    nlohmann::json seen;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PICTAVO_KIT_TESTS_DIR "/pills/atspi_pill_probe.py"),
                     QString::number(QCoreApplication::applicationPid())});
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 60000));
        const QByteArray err = probe.readAllStandardError();
        if (err.contains("No module named 'pyatspi'"))
            GTEST_SKIP() << "python3-pyatspi is not installed";
        ASSERT_EQ(probe.exitCode(), 0) << err.toStdString();
        seen = nlohmann::json::parse(probe.readAllStandardOutput().toStdString());
        if (seen["found"].get<bool>() && seen["radios"].size() == 2)
            break;
        QTest::qWait(500);
    }
    ASSERT_EQ(seen["radios"].size(), 2u) << seen.dump();
    EXPECT_EQ(seen["radios"][0]["name"], "ローカル");
    EXPECT_FALSE(seen["radios"][0]["checked"].get<bool>());
    EXPECT_EQ(seen["radios"][1]["name"], "クラウド");
    EXPECT_TRUE(seen["radios"][1]["checked"].get<bool>());
    // Both belong to the pill, whose name is its tool tip.
    EXPECT_EQ(seen["radios"][1]["parent"], "ローカル / クラウド") << seen.dump();
}
