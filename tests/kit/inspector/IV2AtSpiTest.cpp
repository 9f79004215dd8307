// What assistive technology reads of the inspector, through AT-SPI (python3-pyatspi): each chip
// reports its selection as a value and the keyframe diamond is a check box. Needs the X server,
// a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; skipped otherwise.
#include "SamplePanel.h"

#include "../SourceLanguage.h"

#include "kit/slider/LabeledSlider.h"
#include "platform/Defaults.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

TEST(IV2AtSpiTest, ChipsAndDiamond) {
    if (QGuiApplication::platformName() != "xcb" ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        GTEST_SKIP() << "needs xcb, a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    // The names compared below are the source texts, whatever language the machine picks.
    test::SourceLanguage japanese;
    Defaults::standard().remove(IV2PinStore::pinsKey);
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    b.selectChip("radius");
    auto *slider = dynamic_cast<LabeledSlider *>(panel.firstRow("radius"));
    ASSERT_NE(slider, nullptr);
    slider->updateKeyframeDiamond(true, true, false, true);
    panel.container()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.container()));

    // The application registers with the accessibility bus a moment after it starts: ask a few
    // times. The bridge answers from this thread's event loop, which keeps running meanwhile.
    nlohmann::json seen;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PICTAVO_KIT_TESTS_DIR "/inspector/atspi_probe.py"),
                     QString::number(QCoreApplication::applicationPid())});
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 60000));
        const QByteArray err = probe.readAllStandardError();
        if (err.contains("No module named 'pyatspi'"))
            GTEST_SKIP() << "python3-pyatspi is not installed";
        ASSERT_EQ(probe.exitCode(), 0) << err.toStdString();
        seen = nlohmann::json::parse(probe.readAllStandardOutput().toStdString());
        if (seen["found"].get<bool>() && !seen["chips"].empty())
            break;
        QTest::qWait(500);
    }
    ASSERT_TRUE(seen["found"].get<bool>()) << seen.dump();
    int selected = 0, chips = 0;
    for (const auto &chip : seen["chips"]) {
        ++chips;
        const bool isRadius = chip["name"] == "角丸";
        EXPECT_EQ(chip["value"], isRadius ? 1.0 : 0.0) << chip.dump();
        selected += isRadius;
    }
    EXPECT_EQ(chips, 8);
    EXPECT_EQ(selected, 1);
    bool diamond = false;
    for (const auto &box : seen["checkBoxes"])
        if (box["name"].get<std::string>().find(" · 角丸") != std::string::npos) {
            diamond = true;
            EXPECT_TRUE(box["checked"].get<bool>()) << box.dump();
        }
    EXPECT_TRUE(diamond) << seen.dump();
}
