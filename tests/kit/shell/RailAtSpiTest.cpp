// What assistive technology reads of the editor's panel rail through AT-SPI (python3-pyatspi):
// four push buttons named by the panel titles, in rail order, each with a press action that
// reaches the shell's owner like a click. Needs the X server, a session bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; skipped otherwise.
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"

#include "../SourceLanguage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// Runs the probe against this process until it sees the application's buttons; `press` names
// a button whose action the probe runs. Empty JSON when the probe cannot run at all.
nlohmann::json railAtSpiRead(const QString &press, bool &noPyatspi) {
    nlohmann::json seen;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess probe;
        QStringList args{QStringLiteral(PICTAVO_KIT_TESTS_DIR "/shell/atspi_buttons_probe.py"),
                         QString::number(QCoreApplication::applicationPid())};
        if (!press.isEmpty())
            args << press;
        probe.start(QStringLiteral("/usr/bin/python3"), args);
        // The bridge answers from this thread's event loop, which qWaitFor keeps running.
        if (!QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 60000))
            return {};
        const QByteArray err = probe.readAllStandardError();
        if (err.contains("No module named 'pyatspi'")) {
            noPyatspi = true;
            return {};
        }
        if (probe.exitCode() != 0) {
            ADD_FAILURE() << err.toStdString();
            return {};
        }
        seen = nlohmann::json::parse(probe.readAllStandardOutput().toStdString());
        if (seen["found"].get<bool>() && seen["buttons"].size() >= 4)
            break;
        QTest::qWait(500);
    }
    return seen;
}

} // namespace

TEST(RailAtSpiTest, FourPushButtonsNamedByThePanelsAndPressable) {
    if (QGuiApplication::platformName() != "xcb" ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        GTEST_SKIP() << "needs xcb, a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    test::SourceLanguage japanese;
    auto *header = new QWidget;
    auto *row = new QWidget;
    auto *strip = new EditorToolStrip(row, {}, header);
    new QHBoxLayout(header);
    header->layout()->addWidget(strip);
    EditorShellView shell(header, strip, new QWidget, new QWidget, new QWidget, new QWidget);
    std::vector<EditorPanel> asked;
    shell.onPanel = [&](EditorPanel p) { asked.push_back(p); };
    shell.resize(1000, 600);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));

    bool noPyatspi = false;
    nlohmann::json seen = railAtSpiRead({}, noPyatspi);
    if (noPyatspi)
        GTEST_SKIP() << "python3-pyatspi is not installed";
    ASSERT_TRUE(seen.value("found", false)) << seen.dump();
    // The rail's buttons in tree order, whatever else the shell shows (the tool strip's
    // overflow button is a push button too).
    const std::set<std::string> titles{"キャンバス", "注釈", "履歴", "ターミナル"};
    std::vector<std::string> rail;
    for (const auto &b : seen["buttons"])
        if (titles.count(b["name"].get<std::string>())) {
            rail.push_back(b["name"]);
            EXPECT_TRUE(b["enabled"].get<bool>()) << b.dump();
            EXPECT_TRUE(b["showing"].get<bool>()) << b.dump();
            EXPECT_FALSE(b["actions"].empty()) << "no press action: " << b.dump();
        }
    EXPECT_EQ(rail, (std::vector<std::string>{"キャンバス", "注釈", "履歴", "ターミナル"}))
        << seen.dump();

    // A screen reader's press reaches the owner as the panel, like a click.
    seen = railAtSpiRead(QStringLiteral("履歴"), noPyatspi);
    ASSERT_TRUE(seen.value("pressedOne", false)) << seen.dump();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000));
    EXPECT_EQ(asked, std::vector<EditorPanel>{EditorPanel::history});

    // Without a terminal the rail loses that button for assistive technology too.
    shell.setTerminalAvailable(false);
    QTest::qWait(200);
    seen = railAtSpiRead({}, noPyatspi);
    rail.clear();
    for (const auto &b : seen["buttons"])
        if (titles.count(b["name"].get<std::string>()) && b["showing"].get<bool>())
            rail.push_back(b["name"]);
    EXPECT_EQ(rail, (std::vector<std::string>{"キャンバス", "注釈", "履歴"})) << seen.dump();
}
