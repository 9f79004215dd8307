/*
 * Checks that files are shown through the file manager's D-Bus interface, and that items moved to
 * the Trash leave a record they can be restored from. The reveal tests put a fake file manager on
 * a private session bus, and the fixture points DBUS_SESSION_BUS_ADDRESS at that bus before a test
 * body runs. The answer comes back through a callback, awaited while the main thread's event loop
 * keeps turning. The trash test needs no bus: it moves real items out of a temporary folder and
 * reads the records back itself.
 */
#include "platform/Workspace.h"

#include "EventuallyTrue.h"
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// A file manager on the test's own bus. It answers from the main thread's event loop, as a file
// manager in the same process would: a caller that waited for the answer on the main thread
// could never see it.
class FakeFileManager : public QDBusVirtualObject {
public:
    // Holds the URIs of the latest ShowItems request only, since each request replaces the list.
    QStringList shownUris;
    bool answers = true;

    QString introspect(const QString &) const override { return {}; }
    // Returning false tells Qt that the message was not handled here, so a call to another
    // interface or member gets Qt's own error reply.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        if (m.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            m.member() != QLatin1String("ShowItems"))
            return false;
        // Filled before the reply is sent, so a test that has seen the answer can read the list. A
        // refused request fills it too.
        shownUris = m.arguments().value(0).toStringList();
        c.send(answers ? m.createReply()
                       : m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                            QStringLiteral("cannot show")));
        return true;
    }
};

class WorkspaceReveal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // The fake gets a named connection of its own rather than QDBusConnection::sessionBus(),
        // so it stands on the bus as a separate peer.
        managerBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-fm"));
        ASSERT_TRUE(managerBus.isConnected());
        savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }
    void TearDown() override {
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
        // Members are destroyed only after TearDown, so the object path is given up while
        // `manager` still exists.
        managerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        // Qt keeps connections by name: without this, the next test's connectToBus("fake-fm")
        // would get this connection back instead of one to its own bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    }
    // The object is registered before the service name, so a caller that sees the name finds the
    // object behind it. A failed ASSERT here returns from this helper only; the test body goes on.
    void offerFileManager() {
        ASSERT_TRUE(managerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                                     &manager));
        ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    // Reveals `files` and waits for the answer on the main thread.
    std::optional<bool> reveal(const std::vector<fs::path> &files) {
        // Stays empty if no answer comes within the wait. The tests compare with an optional
        // holding true or false, so a missing answer fails them instead of passing for a refusal.
        std::optional<bool> shown;
        Workspace::revealInFileManager(files, [&](bool s) { shown = s; });
        test::eventuallyTrue([&] { return shown.has_value(); }, 8000);
        return shown;
    }

    test::PrivateSessionBus bus{test::PrivateSessionBus::Activation::none};
    // QDBusConnection has no default constructor; the empty name gives an unconnected placeholder
    // until SetUp assigns the real one.
    QDBusConnection managerBus{QString()};
    QByteArray savedBus;
    FakeFileManager manager;
};

TEST_F(WorkspaceReveal, TheFileManagerIsAnsweredWhileTheMainThreadGoesOn) {
    offerFileManager();
    const std::vector<fs::path> files{"/home/u/Pictures/one shot.png", "/home/u/Pictures/two.png"};
    EXPECT_EQ(reveal(files), std::optional<bool>(true));
    // The paths arrive in the order given, as percent-encoded file URIs: the space in "one
    // shot.png" becomes %20.
    EXPECT_EQ(manager.shownUris,
              (QStringList{QStringLiteral("file:///home/u/Pictures/one%20shot.png"),
                           QStringLiteral("file:///home/u/Pictures/two.png")}));
}

TEST_F(WorkspaceReveal, ARefusalOrNoFileManagerOrNothingToShowIsToldAsNotShown) {
    // Has to come before offerFileManager(), while nobody on the bus owns the service name.
    EXPECT_EQ(reveal({"/home/u/a.png"}), std::optional<bool>(false)) << "no file manager on the bus";
    offerFileManager();
    manager.answers = false;
    EXPECT_EQ(reveal({"/home/u/a.png"}), std::optional<bool>(false)) << "the file manager refused";
    // The refused request above left a.png in the list. Emptied here, it must stay empty after a
    // call with no files.
    manager.shownUris.clear();
    EXPECT_EQ(reveal({}), std::optional<bool>(false)) << "nothing to show";
    EXPECT_TRUE(manager.shownUris.isEmpty());
}

// The Trash of the user's data folder, with the record a file manager restores the item from.
TEST(WorkspaceTrash, AFileAndAFolderGoToTheTrashWithTheirRecords) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const fs::path file = fs::path(work.path().toStdString()) / "capture one.png";
    const fs::path folder = fs::path(work.path().toStdString()) / "Album";
    std::ofstream(file) << "picture";
    fs::create_directories(folder / "inner");
    // A file two levels down makes the folder a real tree, so moving an empty directory would not
    // be enough.
    std::ofstream(folder / "inner" / "x.png") << "x";
    const fs::path trash =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()) /
        "Trash";
    for (const fs::path &item : {file, folder}) {
        std::string error;
        ASSERT_TRUE(Workspace::moveToTrash(item, &error)) << error;
        EXPECT_FALSE(fs::exists(item));
        // The record names where the item was (its Path= percent-decoded, as file managers
        // read it) and sits beside the item under the same name.
        bool found = false;
        // All records are searched because the Trash may hold other items, and the name an item
        // gets there is not taken for granted.
        for (const auto &info : fs::directory_iterator(trash / "info")) {
            std::ifstream in(info.path());
            std::string line, path;
            bool header = false;
            while (std::getline(in, line)) {
                header = header || line == "[Trash Info]";
                // substr(5) drops "Path=", and decoding turns "capture%20one.png" back into
                // "capture one.png" for the comparison with the original path.
                if (line.rfind("Path=", 0) == 0)
                    path = QUrl::fromPercentEncoding(QByteArray::fromStdString(line.substr(5)))
                               .toStdString();
            }
            // stem() drops the last extension only, so a record named "capture one.png.trashinfo"
            // leads to "files/capture one.png".
            if (header && path == item.string() && fs::exists(trash / "files" / info.path().stem()))
                found = true;
        }
        EXPECT_TRUE(found) << item << " has no record in " << trash;
    }
    std::string error;
    // The file went to the Trash in the loop, so a second move finds nothing at the old path and
    // must say so.
    EXPECT_FALSE(Workspace::moveToTrash(file, &error));
    EXPECT_NE(error.find("no such item"), std::string::npos) << error;
}

} // namespace
} // namespace pictavo
