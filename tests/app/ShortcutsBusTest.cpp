/*
 * Exercises the shortcut actions end to end: real client processes call an object that this test
 * process serves on a private D-Bus session bus. A call travels from gdbus or the program's own
 * --action option over the bus to the ShortcutsBus object, which passes it to ShortcutIntents and
 * from there to fake handlers that record what arrived. Each client runs while the main thread
 * keeps its event loop turning, since the replies come from that same thread. The fixture builds
 * its parts in dependency order and takes the served object down before its connection. Two tests
 * stand apart from it: one starts on a bus where nothing is served, the other checks the desktop
 * entry's text.
 */
#include "app/ShortcutsBus.h"
#include "app/shell/ApplicationInterface.h"
#include "platform/Folders.h"

#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// A private session bus for one test, so nothing reaches the user's own bus.
using PrivateBus = test::PrivateSessionBus;

// What a finished program left behind. The status is its exit code, or -1 after a crash, so a
// crash can't be taken for the 0, 1 or 2 that the tests expect.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end while the main thread keeps serving the bus.
Outcome runProgram(const QString &program, const QStringList &args, const QString &busAddress) {
    QProcess process;
    // The overrides go into a copy of the environment, so this process keeps its own values while
    // the child inherits everything else. The offscreen platform lets a Qt child run without a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("PICTAVO_CONTROL_PORT"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    QElapsedTimer timer;
    timer.start();
    // A plain blocking wait would deadlock: the child waits for a reply that is sent when this
    // thread handles its events. Each round therefore serves the bus for up to 20 ms and then
    // gives the child up to 5 ms to finish. The loop gives up after 60 s, so a hung child can't
    // hang the whole run.
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(5);
    }
    Outcome o;
    o.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = process.readAllStandardOutput().toStdString();
    o.err = process.readAllStandardError().toStdString();
    return o;
}

// Calls one method of the shortcuts interface as a foreign D-Bus client would. The bare method
// name is appended to the interface name, so "AddText" becomes the full name ending in
// ".Shortcuts.AddText". The arguments follow in gdbus's own text form, where a dictionary is
// written as {'x': <10.0>}.
Outcome gdbusCall(const QString &address, const QString &method, const QStringList &args) {
    QStringList all{QStringLiteral("call"),
                    QStringLiteral("--address"),
                    address,
                    QStringLiteral("--dest"),
                    QStringLiteral("com.zantrel.Pictavo"),
                    QStringLiteral("--object-path"),
                    QStringLiteral("/com/zantrel/Pictavo"),
                    QStringLiteral("--method"),
                    QStringLiteral("com.zantrel.Pictavo.Shortcuts.") + method};
    return runProgram(QStringLiteral("gdbus"), all + args, address);
}

// Serves a ShortcutsBus on its own bus for each test, over fakes that record requests and
// performed actions. The members' order matters: they are destroyed from last to first, so the
// object goes before the intents it refers to, and the bus goes last of all.
class ShortcutsBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ShortcutEnvironment env;
        // Stands in for the program's command handler and keeps each request for the tests to
        // inspect. The canvas of 1280 by 720 gives known centre coordinates, 640 and 360, and the
        // index 5 is what AddText must hand back. Any other command gets its own request echoed,
        // which shows how the arguments were merged into it.
        env.handle = [this](std::string_view line) {
            requests.push_back(json::parse(line));
            const json &r = requests.back();
            if (r["cmd"] == "currentFile")
                return json{{"ok", true}, {"open", true}, {"pixelW", 1280}, {"pixelH", 720}};
            if (r["cmd"] == "addText")
                return json{{"ok", true}, {"index", 5}};
            return json{{"ok", true}, {"echo", r}};
        };
        // No capture is ever found, so OpenLatestCapture has a predictable failure to report.
        env.newestCapture = [] { return std::optional<std::filesystem::path>(); };
        env.performShortcut = [this](ShortcutAction action) { performed.push_back(action); };
        intents = std::make_unique<ShortcutIntents>(env);
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("shortcuts-test")));
        ASSERT_TRUE(connection->isConnected());
        // Empty: the token is off; else calls must carry it.
        object = std::make_unique<ShortcutsBus>(*intents, [this](const std::string &token) {
            // Read anew at each call, so a test can start to require a token midway without
            // building the object again.
            return requiredToken.empty() || token == requiredToken;
        });
        ASSERT_TRUE(object->registerOn(*connection));
    }
    void TearDown() override {
        // The object is registered on this connection, so it goes first. The connection's name is
        // then released, because Qt hands back an existing connection for a known name: the next
        // test would otherwise get one to this test's bus instead of its own.
        object.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("shortcuts-test"));
    }

    PrivateBus bus;
    std::string requiredToken;
    std::vector<json> requests;
    std::vector<ShortcutAction> performed;
    std::unique_ptr<ShortcutIntents> intents;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<ShortcutsBus> object;
};

// Follows arguments from gdbus into the recorded JSON request, and results or errors back into
// gdbus's output. AddText first asks for the current file and fills in each coordinate the caller
// left out with the canvas centre: x 10 alone gives (10, 360), and no options give (640, 360).
TEST_F(ShortcutsBusTest, GdbusCallsReachTheActions) {
    struct Case {
        const char *method;
        QStringList args;
        int status;
        std::string output; // a part of stdout (success) or stderr (failure)
        // Left empty where the call fails, and then the recorded requests aren't compared.
        std::optional<json> lastRequest;
    } cases[] = {
        {"RunControlCommand",
         {"ping", "{\"x\":1}"},
         0,
         R"(('{"echo":{"cmd":"ping","x":1},"ok":true}',))",
         json{{"cmd", "ping"}, {"x", 1}}},
        {"AddText",
         {"hi", "{'x': <10.0>}"},
         0,
         "(int64 5,)",
         json{{"cmd", "addText"}, {"x", 10.0}, {"y", 360.0}, {"text", "hi"}}},
        {"AddText",
         {"hi", "{}"},
         0,
         "(int64 5,)",
         json{{"cmd", "addText"}, {"x", 640.0}, {"y", 360.0}, {"text", "hi"}}},
        {"OpenLatestCapture",
         {},
         1,
         "GDBus.Error:com.zantrel.Pictavo.Error: There are no captures in the save folder",
         std::nullopt},
        {"RunControlCommand",
         {"ping", "[1]"},
         1,
         "GDBus.Error:com.zantrel.Pictavo.Error: The arguments are not a JSON object: [1]",
         std::nullopt},
        {"CaptureArea",
         {},
         1,
         "com.zantrel.Pictavo.Error: Screen capture is not available yet in this build of Pictavo",
         std::nullopt},
    };
    // The errors speak the interface language (English here).
    for (const Case &c : cases) {
        // Drops the previous row's requests, so the last one recorded must come from this call.
        requests.clear();
        const Outcome o = gdbusCall(bus.address(), c.method, c.args);
        EXPECT_EQ(o.status, c.status) << c.method << o.out << o.err;
        // gdbus prints a result on stdout and an error on stderr, so the row's expected text is
        // sought in the stream that fits its status. A part is enough, as gdbus adds text of its
        // own around the message.
        EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.output), std::string::npos)
            << c.method << "\nout: " << o.out << "\nerr: " << o.err;
        if (c.lastRequest) {
            ASSERT_FALSE(requests.empty()) << c.method;
            // The last request is the one that counts, since AddText sends currentFile before its
            // addText.
            EXPECT_EQ(requests.back(), *c.lastRequest) << c.method;
        }
    }
}

// Runs the same actions through the program's own command line, which prints the bare result and a
// newline, such as 5 where gdbus shows (int64 5,). The exit status tells the failures apart: 1 for
// an action that failed, 2 for a name that is no action.
TEST_F(ShortcutsBusTest, CommandLineActionCallsTheRunningInstance) {
    struct Case {
        QStringList args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--action", "RunControlCommand", "--cmd", "ping", "--args", "{\"a\":2}"},
         0,
         "{\"echo\":{\"a\":2,\"cmd\":\"ping\"},\"ok\":true}\n",
         ""},
        {{"--action", "AddText", "--text", "hello", "--y", "7"}, 0, "5\n", ""},
        {{"--action", "OpenLatestCapture"}, 1, "", "There are no captures in the save folder\n"},
        {{"--action", "Nope"}, 2, "", "pictavo --action: unknown action Nope\n"},
    };
    for (const Case &c : cases) {
        const Outcome o = runProgram(QStringLiteral(PICTAVO_PROGRAM), c.args, bus.address());
        EXPECT_EQ(o.status, c.status) << c.args.join(' ').toStdString() << o.err;
        EXPECT_EQ(o.out, c.out) << c.args.join(' ').toStdString();
        // Compares just the start of stderr, as long as the expected text. For the rows that
        // succeed that text is empty, so other messages on stderr don't fail them, while stdout
        // must match in full.
        EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << c.args.join(' ').toStdString();
    }
}

// Every hot-key action is one `pictavo --action` away (a desktop that grabs the keys itself binds
// the command): the instance does what the hot key does; a stored name no action has is refused.
TEST_F(ShortcutsBusTest, HotKeyActionsRunByTheirCommandLineNames) {
    struct Case {
        const char *name;
        // The hot-key action the name must run, or empty where the program must refuse the name
        // with status 2 and run nothing.
        std::optional<ShortcutAction> runs;
    } cases[] = {
        {"CaptureFullscreen", ShortcutAction::captureFullscreen},
        {"CapturePreviousArea", ShortcutAction::capturePreviousArea},
        {"ToggleRecordGIF", ShortcutAction::toggleRecordGIF},
        {"captureFullscreen", std::nullopt}, // the stored name is not the command's
    };
    for (const Case &c : cases) {
        performed.clear();
        const Outcome o =
            runProgram(QStringLiteral(PICTAVO_PROGRAM),
                       {QStringLiteral("--action"), QLatin1String(c.name)}, bus.address());
        EXPECT_EQ(o.status, c.runs ? 0 : 2) << c.name << o.err;
        // The whole list is compared, so an action performed twice fails as surely as one that
        // wasn't performed.
        EXPECT_EQ(performed,
                  c.runs ? std::vector<ShortcutAction>{*c.runs} : std::vector<ShortcutAction>{})
            << c.name;
    }
    performed.clear();
    // Over the bus the hot keys go by their stored names, such as captureFullscreen, where the
    // command line takes CaptureFullscreen. An unknown stored name comes back as a D-Bus error,
    // which gdbus turns into status 1.
    const Outcome unknown = gdbusCall(bus.address(), "PerformShortcut", {"noSuchAction"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no hot-key action noSuchAction"), std::string::npos) << unknown.err;
    EXPECT_TRUE(performed.empty());
    // From here calls must carry the token. The next one names a valid action but has no token, so
    // it must be refused before anything is performed.
    requiredToken = "s3cret-token";
    const Outcome refused = gdbusCall(bus.address(), "PerformShortcut", {"captureFullscreen"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(ShortcutsBus::tokenRefusal), std::string::npos) << refused.err;
    EXPECT_TRUE(performed.empty());
}

// While the control server requires its token, every action needs it too: a call without it,
// or with another, runs nothing; `pictavo --action` sends the one in the token file.
TEST_F(ShortcutsBusTest, ActionsNeedTheControlTokenWhileItIsRequired) {
    requiredToken = "s3cret-token";
    // The token is an optional last argument: the third for RunControlCommand and AddText, the
    // first for CaptureArea. The rows cover a token that is left out, wrong, empty or in another
    // letter case.
    struct Case {
        const char *method;
        QStringList args;
        bool runs;
    } cases[] = {
        {"RunControlCommand", {"ping", "{}"}, false},
        {"RunControlCommand", {"ping", "{}", "wrong"}, false},
        {"RunControlCommand", {"ping", "{}", ""}, false},
        {"RunControlCommand", {"ping", "{}", "s3cret-token"}, true},
        {"AddText", {"hi", "{}"}, false},
        {"AddText", {"hi", "{}", "s3cret-token"}, true},
        {"OpenLatestCapture", {}, false},
        {"CaptureArea", {"S3CRET-TOKEN"}, false},
    };
    for (const Case &c : cases) {
        requests.clear();
        const Outcome o = gdbusCall(bus.address(), c.method, c.args);
        const std::string what = std::string(c.method) + " " + c.args.join(' ').toStdString();
        EXPECT_EQ(o.status, c.runs ? 0 : 1) << what << o.out << o.err;
        if (c.runs) {
            EXPECT_FALSE(requests.empty()) << what;
        } else {
            // A refused call must leave no request at all, not even the currentFile query that
            // AddText starts with. The message must be the token refusal too, so for
            // OpenLatestCapture and CaptureArea the token is checked before their own reasons to
            // fail.
            EXPECT_TRUE(requests.empty()) << what;
            EXPECT_NE(o.err.find(ShortcutsBus::tokenRefusal), std::string::npos) << what << o.err;
        }
    }

    // The child inherits this process's environment, so both sides are expected to find the token
    // file at the same path. Its folder has to exist first, because an output stream creates no
    // folders.
    const auto tokenFile = Folders::controlTokenFile();
    std::filesystem::create_directories(tokenFile.parent_path());
    const QStringList ping{"--action", "RunControlCommand", "--cmd", "ping"};
    // A file left from before could supply a token and make the first run succeed, where it must
    // be refused.
    std::filesystem::remove(tokenFile);
    Outcome o = runProgram(QStringLiteral(PICTAVO_PROGRAM), ping, bus.address());
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_NE(o.err.find(ShortcutsBus::tokenRefusal), std::string::npos) << o.err;
    { std::ofstream(tokenFile) << "s3cret-token\n"; }
    // The file ends in a newline while the check compares the whole string, so this run passes
    // just when the program sends the token without that newline.
    o = runProgram(QStringLiteral(PICTAVO_PROGRAM), ping, bus.address());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "{\"echo\":{\"cmd\":\"ping\"},\"ok\":true}\n");
    // Removed so that later runs start without a stored token.
    std::filesystem::remove(tokenFile);
}

// A second start hands its files, in order and as absolute paths, or a bare start, to the
// instance holding the name, and ends with status 0 without starting a program of its own.
TEST_F(ShortcutsBusTest, SecondStartHandsItsWorkToTheRunningInstance) {
    std::vector<std::string> opened;
    int activations = 0;
    std::vector<std::string> addresses;
    // The hooks count and record instead of opening windows. They hold references to the three
    // locals above, which are declared first and so outlive this object. The address hook answers
    // false, and the test expects no activation even then.
    ApplicationInterface application(ApplicationInterface::Hooks{
        .activate = [&] { ++activations; },
        .openFile = [&](const QString &file) { opened.push_back(file.toStdString()); },
        .openURL =
            [&](const QString &address) {
                addresses.push_back(address.toStdString());
                return false;
            },
    });
    object->setApplicationInterface(&application);

    // Mixes the two kinds of argument: paths that must be made absolute and cleaned, and a link
    // that must arrive unchanged, with its capitals. From a current folder /w, "sub/../b.png"
    // would arrive as /w/b.png.
    const Outcome files = runProgram(QStringLiteral(PICTAVO_PROGRAM),
                                     {QStringLiteral("a.png"), QStringLiteral("sub/../b.png"),
                                      QStringLiteral("pictavo://AUTH?code=1")},
                                     bus.address());
    EXPECT_EQ(files.status, 0) << files.out << files.err;
    EXPECT_NE(files.out.find("handed over to the running instance"), std::string::npos);
    // The child starts in this process's current folder, so that folder is the base for its
    // relative paths.
    const std::string cwd = QDir::currentPath().toStdString();
    EXPECT_EQ(opened, (std::vector<std::string>{cwd + "/a.png", cwd + "/b.png"}));
    EXPECT_EQ(addresses, (std::vector<std::string>{"pictavo://AUTH?code=1"}));
    EXPECT_EQ(activations, 0);

    // With no arguments the start asks the running instance to come forward: activations go from 0
    // to 1, and the two opened files stay two.
    const Outcome bare = runProgram(QStringLiteral(PICTAVO_PROGRAM), {}, bus.address());
    EXPECT_EQ(bare.status, 0) << bare.out << bare.err;
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(opened.size(), 2u);
}

// Uses no fixture, so nothing owns the program's name on the bus when the action is called. The
// command must then bring up an instance, get its answer and still end with status 0.
TEST(ShortcutsStartTest, CommandLineActionStartsPictavoWhenNoneRuns) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const Outcome o =
        runProgram(QStringLiteral(PICTAVO_PROGRAM),
                   {"--action", "RunControlCommand", "--cmd", "dir_list"}, bus.address());
    EXPECT_EQ(o.status, 0) << o.err;
    const json reply = json::parse(o.out, nullptr, false);
    EXPECT_EQ(reply.value("ok", false), true) << o.out;
    EXPECT_TRUE(reply.contains("root")) << o.out;

    // End the instance the action started.
    QDBusConnection c = QDBusConnection::connectToBus(bus.address(), QStringLiteral("start-test"));
    // The instance isn't a direct child of this test, so its process id comes from the bus, which
    // knows who owns the name.
    const auto pid = c.interface()->servicePid(QStringLiteral("com.zantrel.Pictavo"));
    // Must stop the test here: the value of a failed reply may be 0, and kill with process id 0
    // signals the caller's whole process group, this test included.
    ASSERT_TRUE(pid.isValid());
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    QDBusConnection::disconnectFromBus(QStringLiteral("start-test"));
}

// The capture actions' names: English where the desktop has no translation, the short titles in
// Japanese, and a name for every other in-app language, each group ending in its command; the
// entry's own generic name and comment in every in-app language as well.
TEST(DesktopFileTest, ValidatesAndOffersTheActionsInEveryLanguage) {
    const Outcome o = runProgram(QStringLiteral("desktop-file-validate"),
                                 {QStringLiteral(PICTAVO_DESKTOP_FILE)}, QString());
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    // The validator can print warnings and hints and still end with status 0, so its output must
    // be empty as well.
    EXPECT_EQ(o.out + o.err, "");
    QFile file(QStringLiteral(PICTAVO_DESKTOP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The program takes its own links (the account sign-in's callback) from the desktop.
    const QRegularExpressionMatch mime =
        QRegularExpression(QStringLiteral("\nMimeType=([^\n]*)\n")).match(text);
    ASSERT_TRUE(mime.hasMatch());
    // The list ends each entry with a semicolon, which would leave an empty last piece if empty
    // parts weren't skipped.
    const QStringList types = mime.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char *type :
         {"x-scheme-handler/pictavo", "image/png", "image/jpeg", "video/mp4", "video/quicktime"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
    // The newlines on both sides make this a match of the whole line, so a longer command or a key
    // with a prefix doesn't pass.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=pictavo %U\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nStartupWMClass=Pictavo\n")));
    struct Action {
        const char *group, *english, *japanese, *exec;
    };
    const Action actions[] = {
        {"capture-area", "Capture Area", "範囲を撮影", "pictavo --action CaptureArea"},
        {"capture-window", "Capture Window", "ウインドウを撮影", "pictavo --action CaptureWindow"},
        {"edit-latest", "Edit Latest Capture", "最新を編集", "pictavo --action OpenLatestCapture"},
    };
    const char *locales[] = {"de", "es", "fr",    "it", "ko",    "nl",   "pl",
                             "pt_BR", "ru", "tr", "zh_CN", "zh_TW", "ja"};
    // Just the text before the first action group, so that a key inside an action can't stand in
    // for one missing from the main entry.
    const QString main = text.left(text.indexOf(QStringLiteral("\n[Desktop Action")));
    for (const char *key : {"GenericName", "Comment"})
        for (const char *locale : locales)
            EXPECT_TRUE(main.contains(
                QStringLiteral("\n%1[%2]=").arg(QLatin1String(key), QLatin1String(locale))))
                << key << " " << locale;
    for (const Action &a : actions) {
        const QString head = QStringLiteral("[Desktop Action %1]\n").arg(QLatin1String(a.group));
        const qsizetype begin = text.indexOf(head);
        ASSERT_GE(begin, 0) << a.group;
        // A group runs to the next line that starts with a bracket. Keys such as Name[ja] have
        // theirs inside the line and don't end it. The last group has no successor, and a length
        // of -1 then takes the rest of the text.
        const qsizetype end = text.indexOf(QStringLiteral("\n["), begin + head.size());
        const QString group = text.mid(begin, end < 0 ? -1 : end - begin);
        EXPECT_TRUE(group.contains(QStringLiteral("\nName=") + QString::fromUtf8(a.english) +
                                   QStringLiteral("\n")))
            << a.group;
        EXPECT_TRUE(group.contains(QStringLiteral("\nName[ja]=") + QString::fromUtf8(a.japanese) +
                                   QStringLiteral("\n")))
            << a.group;
        for (const char *locale : locales)
            EXPECT_TRUE(group.contains(QStringLiteral("\nName[%1]=").arg(QLatin1String(locale))))
                << a.group << " " << locale;
        // Trimming drops the final newline, so this holds when the command is the group's last
        // line with nothing after it.
        EXPECT_TRUE(group.trimmed().endsWith(QStringLiteral("Exec=") + QLatin1String(a.exec)))
            << a.group;
    }
}

} // namespace
} // namespace pictavo
