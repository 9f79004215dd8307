// A shared screen's PipeWire stream against scripted PipeWire sources on the session's daemon,
// inside tests/wayland/wayland-session: the pointer a desktop sends beside the frames drawn in
// at its place, linear DMA-BUF buffers read as the screen shows them (and shared memory asked
// for when a DMA-BUF cannot be mapped), and a screen that sends no first frame standing in
// through the Screenshot portal (scripted, with the ScreenCast portal, on a bus of the test's
// own: run under dbus-run-session).
#include "ColourScreenStream.h"
#include "EventuallyTrue.h"
#include "FakeScreenCastPortal.h"
#include "ScriptedScreenSource.h"
#include "TestEnvironment.h"
#include "WaylandTestMain.h"
#include "platform/pipewire/PipeWireStream.h"
#include "platform/pipewire/SharedScreen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <spa/buffer/buffer.h>
#include <thread>
#include <unistd.h>

using namespace pictavo;

namespace {

using namespace std::chrono_literals;

const QRgb kGrey = qRgb(90, 90, 90);
const QRgb kMagenta = qRgb(250, 0, 250);

// (x, y) is red x, green y, blue 128: a picture read with a wrong stride or order shows it.
QImage ramp(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return image;
}

class SharedScreenStream : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") != "wayland")
            GTEST_SKIP() << "runs inside tests/wayland/wayland-session";
    }

    std::unique_ptr<ScriptedScreenSource> start(ScriptedScreenSource::Script script) {
        auto source = std::make_unique<ScriptedScreenSource>(std::move(script));
        EXPECT_TRUE(test::eventuallyTrue([&] { return source->node() != 0; }, 10000))
            << source->error();
        return source;
    }

    std::unique_ptr<PipeWireStream> read(const ScriptedScreenSource &source, const QRect &area,
                                         PipeWireStream::Pointer pointer) {
        std::string error;
        auto stream = PipeWireStream::open(
            ColourScreenStream::daemonSocket(), source.node(), 30,
            [area](QSize size) { return area.isNull() ? QRect(QPoint(), size) : area; }, pointer,
            &error);
        EXPECT_TRUE(stream) << error;
        return stream;
    }

    // The newest frame once `wanted` holds for it, within 10 s; null otherwise.
    template <class Wanted> QImage frameWhere(PipeWireStream &stream, Wanted wanted) {
        QImage found;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string error;
            if (const auto frame = stream.newest(100ms, &error); frame && wanted(frame->image))
                return frame->image;
            std::this_thread::sleep_for(10ms);
        }
        return found;
    }
};

// The pointer's 8 × 8 square of magenta, its hotspot (2, 2), lies at `hotspot` - (2, 2).
bool pointerAt(const QImage &frame, QPoint hotspot) {
    const QRect square(hotspot - QPoint(2, 2), QSize(8, 8));
    for (int y = square.top() - 1; y <= square.bottom() + 1; ++y)
        for (int x = square.left() - 1; x <= square.right() + 1; ++x)
            if (frame.rect().contains(x, y) &&
                frame.pixel(x, y) != (square.contains(x, y) ? kMagenta : kGrey))
                return false;
    return true;
}

// A grey screen with the pointer beside its frames: an 8 × 8 square of magenta.
ScriptedScreenSource::Script greyScreenWithPointer(QSize size) {
    ScriptedScreenSource::Script script;
    script.screen = QImage(size, QImage::Format_RGB32);
    script.screen.fill(kGrey);
    script.pointer = true;
    script.pointerShape = QImage(8, 8, QImage::Format_ARGB32);
    script.pointerShape.fill(kMagenta);
    script.hotspot = {2, 2};
    return script;
}

int magentaPixels(const QImage &frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            n += frame.pixel(x, y) == kMagenta;
    return n;
}

TEST_F(SharedScreenStream, ThePointerSentBesideTheFramesIsDrawnAtItsPlaceAndFollowsIt) {
    auto source = start(greyScreenWithPointer({320, 200}));
    source->movePointer({100, 60});
    // An area cut from the screen: the pointer lands where it is in the area.
    const QRect area(50, 30, 200, 150);
    auto stream = read(*source, area, PipeWireStream::Pointer::fromMetadata);
    ASSERT_TRUE(stream);
    QImage frame = frameWhere(*stream, [](const QImage &f) { return magentaPixels(f) > 0; });
    ASSERT_FALSE(frame.isNull()) << "no frame showed the pointer";
    EXPECT_EQ(frame.size(), area.size());
    EXPECT_TRUE(pointerAt(frame, QPoint(100, 60) - area.topLeft()));
    EXPECT_EQ(magentaPixels(frame), 64);

    // The screen stands still; the pointer moves, in buffers that carry no picture: the last
    // picture comes again with the pointer at its new place and none left at the old one.
    source->standStill();
    std::this_thread::sleep_for(200ms);
    const std::uint64_t pictures = source->picturesSent();
    source->movePointer({200, 150});
    frame = frameWhere(
        *stream, [&](const QImage &f) { return pointerAt(f, QPoint(200, 150) - area.topLeft()); });
    ASSERT_FALSE(frame.isNull()) << "the pointer's move on a still screen was not drawn";
    EXPECT_EQ(magentaPixels(frame), 64);
    EXPECT_EQ(source->picturesSent(), pictures);
    EXPECT_GT(source->framesSent(), pictures);
}

TEST_F(SharedScreenStream, APointerTheDesktopDrawsItselfIsNotDrawnAgain) {
    auto source = start(greyScreenWithPointer({160, 100}));
    source->movePointer({40, 40});
    auto stream = read(*source, {}, PipeWireStream::Pointer::asSent);
    ASSERT_TRUE(stream);
    const QImage frame = frameWhere(*stream, [](const QImage &) { return true; });
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(magentaPixels(frame), 0);
}

TEST_F(SharedScreenStream, BuffersOfEachKindReadAsTheScreenShowsThem) {
    using B = ScriptedScreenSource::Buffers;
    struct Case {
        const char *what;
        B buffers;
        std::uint32_t typeSent;
        bool readsDmaBuf;
    };
    const Case cases[] = {
        {"shared memory", B::sharedMemory, SPA_DATA_MemFd, false},
        {"linear DMA-BUF", B::linearDmaBuf, SPA_DATA_DmaBuf, true},
        // A DMA-BUF that cannot be mapped: the stream asks for shared memory instead.
        {"a DMA-BUF too short to map", B::unmappableDmaBufThenSharedMemory, SPA_DATA_MemFd, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedScreenSource::Script script;
        script.screen = ramp({200, 120});
        script.padding = 64;
        script.buffers = c.buffers;
        auto source = start(script);
        auto stream = read(*source, {}, PipeWireStream::Pointer::asSent);
        ASSERT_TRUE(stream);
        const QImage frame = frameWhere(*stream, [](const QImage &) { return true; });
        ASSERT_FALSE(frame.isNull()) << source->error();
        EXPECT_EQ(frame, script.screen);
        EXPECT_EQ(source->bufferType(), c.typeSent);
        EXPECT_EQ(stream->readsDmaBuf(), c.readsDmaBuf);
    }
}

// The desktop's Screenshot portal, scripted beside its ScreenCast portal: each call answers
// with a copy of `picture` in the test's own folder.
class ScriptedDesktop : public QDBusVirtualObject {
public:
    test::FakeScreenCast screenCast;
    QImage picture;
    QString folder;
    int screenshots = 0;

    QString introspect(const QString &path) const override { return screenCast.introspect(path); }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        if (m.interface() != QLatin1String("org.freedesktop.portal.Screenshot"))
            return screenCast.handleMessage(m, c);
        ++screenshots;
        const QString token =
            qdbus_cast<QVariantMap>(m.arguments().last()).value("handle_token").toString();
        const QString request = Portal::requestPath(m.service(), token);
        const QString file = folder + QStringLiteral("/shot-%1.png").arg(screenshots);
        picture.save(file);
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << 0u << QVariantMap{{"uri", QUrl::fromLocalFile(file).toString()}};
        c.send(response);
        return true;
    }
};

class SharedScreenShare : public SharedScreenStream {
protected:
    void SetUp() override {
        SharedScreenStream::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(folder.isValid());
        test::registerScreenCastWireTypes();
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                            QStringLiteral("scripted-desktop"));
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerVirtualObject(Portal::kPath, &desktop, QDBusConnection::SubPath));
        ASSERT_TRUE(bus.registerService(Portal::kService))
            << "another portal owns the bus: run under dbus-run-session";
        screen = QGuiApplication::primaryScreen()->geometry();
        desktop.folder = folder.path();
        desktop.picture = ramp(screen.size());
        desktop.screenCast.position = {screen.x(), screen.y()};
        desktop.screenCast.size = {screen.width(), screen.height()};
        desktop.screenCast.cursorModes = 1;
        desktop.screenCast.remoteFd = ColourScreenStream::daemonSocket();
        ASSERT_GE(desktop.screenCast.remoteFd, 0) << "no PipeWire daemon in the session";
    }
    void TearDown() override {
        if (desktop.screenCast.remoteFd >= 0)
            close(desktop.screenCast.remoteFd);
        bus.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("scripted-desktop"));
    }

    SharedScreen::Opened share(const ScriptedScreenSource &source, const QRect &area) {
        desktop.screenCast.node = source.node();
        SharedScreen::Ask ask;
        ask.desktopPixels = area;
        ask.showCursor = false;
        return SharedScreen::open(ask);
    }

    QTemporaryDir folder;
    QDBusConnection bus{QString()};
    ScriptedDesktop desktop;
    QRect screen;
};

TEST_F(SharedScreenShare, AScreenThatSendsNoFirstFrameStartsFromItsScreenshot) {
    ScriptedScreenSource::Script script;
    script.screen = QImage(screen.size(), QImage::Format_RGB32);
    script.screen.fill(kGrey);
    script.silent = true;
    auto source = start(script);
    const QRect area(100, 50, 200, 120);
    SharedScreen::Opened opened = share(*source, area);
    ASSERT_TRUE(opened.screen) << opened.error;
    std::string error;
    const auto frame = opened.screen->newest(0ms, &error);
    ASSERT_TRUE(frame) << error;
    EXPECT_EQ(desktop.screenshots, 1);
    EXPECT_EQ(frame->image, desktop.picture.copy(area));
    EXPECT_EQ(source->framesSent(), 0u);
}

// A desktop that offers the pointer only beside the frames is asked for it so, and the share's
// frames show it drawn in.
TEST_F(SharedScreenShare, APointerOfferedOnlyBesideTheFramesIsDrawnIntoTheShare) {
    desktop.screenCast.cursorModes = 1 | 4; // hidden or metadata: not embedded
    ScriptedScreenSource::Script script = greyScreenWithPointer(screen.size());
    auto source = start(script);
    source->movePointer({150, 90});
    desktop.screenCast.node = source->node();
    SharedScreen::Ask ask;
    ask.desktopPixels = QRect(100, 50, 200, 120);
    ask.showCursor = true;
    SharedScreen::Opened opened = SharedScreen::open(ask);
    ASSERT_TRUE(opened.screen) << opened.error;
    EXPECT_EQ(desktop.screenCast.selectOptions.value("cursor_mode").toUInt(), 4u);
    EXPECT_TRUE(opened.screen->pointerDrawn());
    std::optional<PipeWireStream::Frame> frame;
    ASSERT_TRUE(test::eventuallyTrue(
        [&] {
            std::string error;
            frame = opened.screen->newest(100ms, &error);
            return frame && magentaPixels(frame->image) > 0;
        },
        10000));
    EXPECT_TRUE(pointerAt(frame->image, QPoint(150, 90) - ask.desktopPixels.topLeft()));
}

TEST_F(SharedScreenShare, AScreenThatSendsItsFirstFrameNeedsNoScreenshot) {
    ScriptedScreenSource::Script script;
    script.screen = QImage(screen.size(), QImage::Format_RGB32);
    script.screen.fill(kGrey);
    auto source = start(script);
    SharedScreen::Opened opened = share(*source, QRect(100, 50, 200, 120));
    ASSERT_TRUE(opened.screen) << opened.error;
    std::string error;
    const auto frame = opened.screen->newest(5000ms, &error);
    ASSERT_TRUE(frame) << error;
    EXPECT_EQ(desktop.screenshots, 0);
    EXPECT_EQ(frame->image.pixel(0, 0), kGrey);
}

} // namespace

int main(int argc, char **argv) {
    return runWaylandTests<QGuiApplication>(argc, argv);
}
