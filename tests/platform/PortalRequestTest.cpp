/*
 * Runs the portal client against a scripted portal on a private session bus and checks how each
 * kind of answer, failure or silence is reported. A test sets the fake's mode, code and results,
 * then calls ask() or takeScreenshot(); the fake notes the sender and options, works out the
 * request's path from them and sends its Response signal there. Fake and caller share the test's
 * thread, so the fake is served only while an event loop runs, and its fields need no lock. Later
 * checks read what the fake noted, which the next call overwrites.
 */
#include "platform/portal/PortalRequest.h"
#include "platform/portal/ScreenshotPortal.h"

#include "EventuallyTrue.h"
#include "LoopWatchdog.h"
#include "PrivateSessionBus.h"
#include "TimerMark.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace pictavo {
namespace {

using namespace std::chrono_literals;
using Status = Portal::Answer::Status;

// The desktop portal's Screenshot interface as a test scripts it: how it answers a request,
// and what it was asked.
class FakePortal : public QDBusVirtualObject {
public:
    enum class Mode {
        answer,            // replies with the request's path, then sends Response
        answerBeforeReply, // sends Response before the method's reply (a fast portal)
        silent,            // replies, and never answers: the caller must close the request
        failCall,          // the method call itself fails
    };
    // The script for the next call: a test sets these before asking, and they stay in force for
    // later calls until changed.
    Mode mode = Mode::answer;
    uint code = 0;
    QVariantMap results;

    std::vector<QString> closed; // request paths closed by the caller
    QVariantMap options;         // of the last call
    QString sender;

    QString introspect(const QString &) const override { return {}; }

    // Returning true means the message has been dealt with, reply included; false leaves it to
    // QtDBus, which answers the caller with an error.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        if (m.interface() == QLatin1String("org.freedesktop.portal.Request") &&
            m.member() == QLatin1String("Close")) {
            closed.push_back(m.path());
            c.send(m.createReply());
            return true;
        }
        if (m.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            m.member() != QLatin1String("Screenshot") || m.arguments().size() != 2)
            return false;
        // On a received call, service() is the caller's unique bus name, the first of the two
        // parts that make up the request's path.
        sender = m.service();
        // Argument 0 is the parent window, argument 1 the options. A nested map arrives still
        // marshalled, hence qdbus_cast. Both fields are stored before the mode is looked at, so
        // that a failed call can be inspected too.
        options = qdbus_cast<QVariantMap>(m.arguments().at(1));
        if (mode == Mode::failCall) {
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                      QStringLiteral("not today")));
            return true;
        }
        const QString path =
            Portal::requestPath(sender, options.value(QStringLiteral("handle_token")).toString());
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The signal's arguments must be a uint and a string-to-variant map, in this order, to
        // match the portal's Response signature.
        response << code << results;
        if (mode == Mode::answerBeforeReply)
            c.send(response);
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (mode == Mode::answer)
            c.send(response);
        return true;
    }
};

class PortalRequest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        portalBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal"));
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-client"));
        ASSERT_TRUE(portalBus.isConnected() && client.isConnected());
        // SubPath hands the fake calls to paths below kPath as well. Without it, a Close sent to a
        // request's own path would never reach handleMessage.
        ASSERT_TRUE(
            portalBus.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath));
        ASSERT_TRUE(portalBus.registerService(Portal::kService));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        // The fake is unregistered while it still exists. The names must then be given up:
        // connectToBus returns an existing connection of the same name, so the next test would
        // otherwise get one to this test's bus.
        portalBus.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
    }

    // A picture the portal "took": a file of known pixels.
    QString pictureFile(const QImage &image) {
        const QString path = folder.filePath(QStringLiteral("shot.png"));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Asks with no parent window. The handle_token is not among these options: the request adds
    // it, and the tests read it back from the fake.
    Portal::Answer ask(std::chrono::milliseconds timeout = 5s) {
        return Portal::request(client, QStringLiteral("org.freedesktop.portal.Screenshot"),
                               QStringLiteral("Screenshot"), {QString()},
                               {{QStringLiteral("interactive"), false}}, timeout);
    }

    // No service starts on demand: a call to a portal that is not there must fail, not start
    // the machine's own portal.
    test::PrivateSessionBus bus{test::PrivateSessionBus::Activation::none};
    // Placeholders, as QDBusConnection has no default constructor; SetUp puts the real connections
    // in. They are declared after the bus and so are destroyed before it.
    QDBusConnection portalBus{QString()};
    QDBusConnection client{QString()};
    FakePortal portal;
    QTemporaryDir folder;
};

TEST(PortalRequestPath, IsTheCallersNameWithoutColonAndDotsThenTheToken) {
    EXPECT_EQ(Portal::requestPath(QStringLiteral(":1.42"), QStringLiteral("t_1")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/t_1"));
    EXPECT_EQ(Portal::requestPath(QStringLiteral(":12.7.3"), QStringLiteral("x")),
              QStringLiteral("/org/freedesktop/portal/desktop/request/12_7_3/x"));
    // Tokens differ from call to call and are valid object path elements.
    const QString a = Portal::handleToken(), b = Portal::handleToken();
    EXPECT_NE(a, b);
    for (const QString &t : {a, b})
        for (QChar ch : t)
            EXPECT_TRUE(ch.isLetterOrNumber() || ch == QLatin1Char('_')) << t.toStdString();
}

TEST_F(PortalRequest, TheResponseCodeDecidesTheOutcome) {
    struct Case {
        FakePortal::Mode mode;
        uint code;
        Status expected;
    };
    // Code 0 grants and 1 cancels; 2 stands for the refusals and 7 for a code without a meaning of
    // its own, which must not pass as granted. With failCall no code is sent.
    const Case cases[] = {
        {FakePortal::Mode::answer, 0, Status::granted},
        {FakePortal::Mode::answer, 1, Status::cancelled},
        {FakePortal::Mode::answer, 2, Status::refused},
        {FakePortal::Mode::answer, 7, Status::refused},
        // Heard although it came before the call's own reply: the caller listens first.
        {FakePortal::Mode::answerBeforeReply, 0, Status::granted},
        {FakePortal::Mode::failCall, 0, Status::unavailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " code " << c.code);
        portal.mode = c.mode;
        portal.code = c.code;
        portal.results = {{QStringLiteral("uri"), QStringLiteral("file:///nowhere.png")}};
        const Portal::Answer answer = ask();
        EXPECT_EQ(answer.status, c.expected);
        EXPECT_EQ(answer.error.empty(), c.expected == Status::granted) << answer.error;
        if (c.expected == Status::granted) {
            EXPECT_EQ(answer.results.value(QStringLiteral("uri")).toString(),
                      QStringLiteral("file:///nowhere.png"));
        }
        // The call carried a token of its own and the caller's options.
        EXPECT_FALSE(portal.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        EXPECT_EQ(portal.options.value(QStringLiteral("interactive")), QVariant(false));
    }
    EXPECT_TRUE(portal.closed.empty());
}

TEST_F(PortalRequest, AnUnansweredRequestTimesOutAndIsClosed) {
    portal.mode = FakePortal::Mode::silent;
    // Due before the request's own deadline, however late the loop comes to either.
    test::TimerMark shorter(299ms);
    const Portal::Answer answer = ask(300ms);
    EXPECT_EQ(answer.status, Status::timedOut);
    EXPECT_TRUE(shorter.fired()) << "the wait ended before its 300 ms";
    EXPECT_NE(answer.error.find("no answer"), std::string::npos) << answer.error;
    const QString path = Portal::requestPath(
        portal.sender, portal.options.value(QStringLiteral("handle_token")).toString());
    // The request has already returned, and its Close reaches the fake only when the event loop
    // runs again, so the check has to wait for it.
    ASSERT_EVENTUALLY(!portal.closed.empty(), 5000);
    EXPECT_EQ(portal.closed.front(), path);
}

TEST_F(PortalRequest, ALateAnswerAfterTheTimeoutIsNotTakenForTheNextRequest) {
    portal.mode = FakePortal::Mode::silent;
    ASSERT_EQ(ask(200ms).status, Status::timedOut);
    // Copied now because the second request overwrites portal.options.
    const QString lateToken = portal.options.value(QStringLiteral("handle_token")).toString();
    // The first request's answer arrives now, while the second waits for its own.
    QDBusMessage late = QDBusMessage::createSignal(Portal::requestPath(portal.sender, lateToken),
                                                   QStringLiteral("org.freedesktop.portal.Request"),
                                                   QStringLiteral("Response"));
    late << uint(0) << QVariantMap{{QStringLiteral("uri"), QStringLiteral("file:///late.png")}};
    // Sent before the second request begins, so it travels ahead of that request's own answer on
    // the same connection. A caller that took any Response, whatever its path, would return
    // late.png.
    portalBus.send(late);
    portal.mode = FakePortal::Mode::answer;
    portal.code = 0;
    portal.results = {{QStringLiteral("uri"), QStringLiteral("file:///own.png")}};
    const Portal::Answer answer = ask();
    ASSERT_EQ(answer.status, Status::granted);
    EXPECT_EQ(answer.results.value(QStringLiteral("uri")).toString(),
              QStringLiteral("file:///own.png"));
}

TEST_F(PortalRequest, NoPortalOnTheBusIsUnavailableAtOnce) {
    // The fake object stays registered, but with the name gone a call addressed to it has no
    // receiver. The error must name the call that failed and must not carry the timeout's "no
    // answer".
    portalBus.unregisterService(Portal::kService);
    // The request may wait an hour: only the bus's refusal can end it. A watchdog ends the wait
    // after 20 s (every event loop of the thread leaves), so that a request that waited fails
    // as timed out instead of hanging.
    test::LoopWatchdog watchdog;
    const Portal::Answer answer = ask(std::chrono::hours(1));
    EXPECT_FALSE(watchdog.fired()) << "the request waited although nobody owns the portal's name";
    EXPECT_EQ(answer.status, Status::unavailable);
    EXPECT_NE(answer.error.find("Screenshot.Screenshot: "), std::string::npos) << answer.error;
    EXPECT_EQ(answer.error.find("no answer"), std::string::npos) << answer.error;
    // The capture layer tells this apart from a failure of one picture.
    const Portal::Screenshot shot = Portal::takeScreenshot(client, false);
    EXPECT_TRUE(shot.unavailable);
    EXPECT_TRUE(shot.image.isNull());
}

TEST_F(PortalRequest, TheScreenshotIsThePortalsPictureAndItsFileIsRemoved) {
    QImage known(64, 40, QImage::Format_RGB32);
    known.fill(QColor(0x33, 0x66, 0x99));
    // One row of another colour makes a flipped or shifted picture differ, which a plain fill
    // would hide.
    for (int x = 0; x < 64; ++x)
        known.setPixelColor(x, 7, QColor(0xff, 0x10, 0x20));
    const QString file = pictureFile(known);
    portal.mode = FakePortal::Mode::answer;
    portal.code = 0;
    portal.results = {{QStringLiteral("uri"), QUrl::fromLocalFile(file).toString()}};
    const Portal::Screenshot shot = Portal::takeScreenshot(client, false);
    ASSERT_FALSE(shot.image.isNull()) << shot.error;
    // PNG is lossless, but the loaded image may have another pixel format, so both sides are
    // brought to RGB32 before comparing.
    EXPECT_EQ(shot.image.convertToFormat(QImage::Format_RGB32), known);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(portal.options.value(QStringLiteral("interactive")), QVariant(false));
    EXPECT_EQ(portal.options.value(QStringLiteral("modal")), QVariant(false));
}

TEST_F(PortalRequest, AScreenshotAnswerWithoutAReadablePictureSaysWhy) {
    QFile notAPicture(folder.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture");
    // Closing flushes the text to disk, so the reader finds bytes that are not a picture and not
    // an empty file.
    notAPicture.close();
    struct Case {
        uint code;
        QVariantMap results;
        const char *reason;
        bool cancelled;
    };
    // The first four are granted answers that fail in turn for want of a uri, a local address, an
    // existing file and readable contents; gone.png is never created. The last is the user's own
    // cancelling, the one case that sets the flag.
    const Case cases[] = {
        {0, {}, "without a picture", false},
        {0,
         {{QStringLiteral("uri"), QStringLiteral("https://example.com/a.png")}},
         "not a local file",
         false},
        {0,
         {{QStringLiteral("uri"), QUrl::fromLocalFile(folder.filePath("gone.png")).toString()}},
         "missing",
         false},
        {0,
         {{QStringLiteral("uri"), QUrl::fromLocalFile(notAPicture.fileName()).toString()}},
         "could not be read",
         false},
        {1, {}, "cancelled", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        portal.mode = FakePortal::Mode::answer;
        portal.code = c.code;
        portal.results = c.results;
        const Portal::Screenshot shot = Portal::takeScreenshot(client, false);
        EXPECT_TRUE(shot.image.isNull());
        EXPECT_EQ(shot.cancelled, c.cancelled);
        // The portal did answer, so even a useless answer must not be reported as a missing
        // portal.
        EXPECT_FALSE(shot.unavailable);
        EXPECT_NE(shot.error.find(c.reason), std::string::npos) << shot.error;
    }
}

} // namespace
} // namespace pictavo
