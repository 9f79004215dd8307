/*
 * Checks copying and sharing from outside the program, on a real X server. xclip reads the
 * clipboard as another application would, and dbus-monitor watches a private session bus while the
 * editor shares its image. The copy comes first and needs this process to keep serving the
 * clipboard; the share then runs with the bus address and the runtime folder pointed at the test's
 * own. Both steps must leave the edit unsaved.
 */
#include "LookGrab.h"
#include "foundation/Localization.h"

#include "EditorWindowFixture.h"
#include "editor/window/EditorSharing.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Runs a program while this process keeps answering X requests (it owns the clipboard the
// program reads). Standard output, or empty when it did not finish.
QByteArray sharingXRun(const QString &program, const QStringList &args) {
    // The wait below runs Qt's event loop. A plain waitForFinished would block it, and xclip would
    // sit waiting for clipboard data that this process could not send.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    // After ten seconds the program is killed and reaped, and any partial output is dropped.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

using EditorSharingX = EditorWindowTest;

TEST_F(EditorSharingX, CopyAndShareOnTheRealServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-monitor")).isEmpty())
        GTEST_SKIP() << "needs xclip, dbus-daemon and dbus-monitor";
    AnnotationEditor::present(shot(writeShot("sharex.png", 260, 180)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    settle(200);
    test::saveLookGrab(e->window()->grab(), QStringLiteral("EditorSharingX"),
                       QStringLiteral("sharing"));

    // The clipboard as another application sees it.
    ASSERT_TRUE(EditorSharing::copyImage(*e));
    // TARGETS is the X selection's own list of the formats its owner offers.
    const QByteArray targets =
        sharingXRun(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/tiff")) << targets.toStdString();
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(
        sharingXRun(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"}),
        "PNG"));
    // Compared with the export and not with the shot, so the check holds for whatever size the
    // canvas exports.
    EXPECT_EQ(pasted.size(), e->canvas()->exportRep()->size());
    EXPECT_TRUE(e->hasUnsavedEdits());

    // Share on a session bus of the test's own, watched by a monitor.
    QProcess bus;
    // --nofork keeps the daemon as the direct child, so killing the QProcess ends it, and
    // --print-address=1 sends the address to standard output.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    // Waiting for a complete line keeps the address from being read half written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 5000));
    const QByteArray address = bus.readLine().trimmed();
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"), {"--address", QString::fromLatin1(address),
                                                   "interface='org.freedesktop.FileManager1'"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    // Time for the monitor to attach: it would miss a call made before that.
    QTest::qWait(500);
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    const fs::path runtime = runtimeDir.path().toStdString();
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // Both variables belong to the whole process, so they are changed just around the one call.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    const auto file = EditorSharing::shareImage(*e);
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    ASSERT_TRUE(file);
    QByteArray seen;
    (void)QTest::qWaitFor(
        [&] {
            // The output comes in pieces, so it is collected until the method name and the file's
            // encoded url have both appeared.
            seen += monitor.readAllStandardOutput();
            return seen.contains("ShowItems") &&
                   seen.contains(
                       QUrl::fromLocalFile(QString::fromStdString(file->string())).toEncoded());
        },
        5000);
    // A QProcess destroyed while its program still runs warns and blocks, so both are ended and
    // waited for here.
    monitor.kill();
    bus.kill();
    monitor.waitForFinished(1000);
    bus.waitForFinished(1000);
    EXPECT_TRUE(seen.contains("member=ShowItems")) << seen.toStdString();
    EXPECT_TRUE(
        seen.contains(QUrl::fromLocalFile(QString::fromStdString(file->string())).toEncoded()))
        << seen.toStdString();
    struct stat st {};
    // The file must be readable by its owner alone, and so must the folder around it.
    ASSERT_EQ(stat(file->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file->parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(e->hasUnsavedEdits());
}
