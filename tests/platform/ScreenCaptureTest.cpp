#include "platform/ScreenCapture.h"

#include "platform/X11Display.h"

#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char *n, const char *value) : name(n) {
        if (const char *v = std::getenv(n))
            old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// A solid override-redirect window on a depth-24 root, mapped before the constructor returns;
// `skipWhy` says why there is none (no display, another depth; a refused connection fails).
struct SolidWindow {
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_window_t w = 0;
    std::string skipWhy;
    SolidWindow(QRect at, std::uint32_t rgb) {
        if (!std::getenv("DISPLAY")) {
            skipWhy = "no X display";
            return;
        }
        // The window shows on the display every X test shares: only the run that takes turns
        // with them (the ".xcb" entry) may map it.
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            skipWhy = "runs again on the xcb platform";
            return;
        }
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            ADD_FAILURE() << "the X display refused the connection";
            skipWhy = "no connection";
            return;
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (screen->root_depth != 24) {
            skipWhy = "root depth " + std::to_string(int(screen->root_depth));
            return;
        }
        w = xcb_generate_id(c);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, std::int16_t(at.x()),
                          std::int16_t(at.y()), std::uint16_t(at.width()),
                          std::uint16_t(at.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(c, w);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~SolidWindow() {
        if (w)
            xcb_destroy_window(c, w);
        if (c)
            xcb_disconnect(c);
    }
};

} // namespace

// A rectangle reaching past the root's edge keeps its size; the part outside is black.
TEST(ScreenCapture, GrabsTheRootAndBlacksOutWhatLiesOutside) {
    // A solid window in the top-left corner.
    const SolidWindow window(QRect(0, 0, 50, 40), 0x00c08040);
    if (!window.skipWhy.empty())
        GTEST_SKIP() << window.skipWhy;
    const xcb_screen_t *screen = window.screen;

    std::string error;
    const QImage inside = ScreenCapture::grab(QRect(10, 10, 20, 20), &error);
    ASSERT_FALSE(inside.isNull()) << error;
    EXPECT_EQ(inside.size(), QSize(20, 20));
    EXPECT_EQ(inside.pixel(5, 5) & 0xffffff, 0xc08040u);

    const QImage across = ScreenCapture::grab(QRect(-10, -5, 30, 20), &error);
    ASSERT_EQ(across.size(), QSize(30, 20));
    EXPECT_EQ(across.pixel(2, 10) & 0xffffff, 0u);         // left of the root
    EXPECT_EQ(across.pixel(15, 2) & 0xffffff, 0u);         // above it
    EXPECT_EQ(across.pixel(15, 10) & 0xffffff, 0xc08040u); // the window

    EXPECT_TRUE(ScreenCapture::grab(QRect(0, 0, 0, 10), &error).isNull());
    EXPECT_FALSE(error.empty());

    const auto monitors = ScreenCapture::monitors(&error);
    ASSERT_TRUE(monitors);
    ASSERT_FALSE(monitors->empty());
    EXPECT_TRUE(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels)
                    .contains(monitors->front().bounds));
}

// A recording's grabs refill the pictures its encoder is done with: the same memory when the
// picture has the size and nothing else shares it, a new picture otherwise (the shared one keeps
// its pixels). On a window of a known colour, so that a refill that kept old pixels shows.
TEST(ScreenCapture, RegionGrabRefillsASparePictureOnlyWhenNothingSharesIt) {
    const SolidWindow window(QRect(60, 60, 40, 30), 0x00204080);
    if (!window.skipWhy.empty())
        GTEST_SKIP() << window.skipWhy;

    std::string error;
    auto grabber = ScreenCapture::RegionGrabber::open(&error);
    ASSERT_TRUE(grabber) << error;
    const QRect area(65, 65, 20, 10);
    QImage spare(area.size(), QImage::Format_RGB32);
    spare.fill(Qt::white);
    const uchar *memory = spare.constBits();
    const QImage refilled = grabber->grab(area, &error, &spare);
    ASSERT_FALSE(refilled.isNull()) << error;
    EXPECT_TRUE(spare.isNull()); // taken
    EXPECT_EQ(refilled.constBits(), memory);
    EXPECT_EQ(refilled.pixel(3, 3), 0xff204080u);

    QImage shared(area.size(), QImage::Format_RGB32);
    shared.fill(Qt::white);
    const QImage keeper = shared;
    const QImage fresh = grabber->grab(area, &error, &shared);
    ASSERT_FALSE(fresh.isNull()) << error;
    EXPECT_NE(fresh.constBits(), keeper.constBits());
    EXPECT_EQ(fresh.pixel(3, 3), 0xff204080u);
    EXPECT_EQ(keeper.pixel(3, 3), 0xffffffffu);

    QImage small(4, 4, QImage::Format_RGB32);
    const QImage resized = grabber->grab(area, &error, &small);
    EXPECT_EQ(resized.size(), area.size());
}

// Depth 24's padding byte becomes opaque, depth 32's colours are held to their alpha, and a
// buffer too short for the picture leaves the target as it was.
TEST(ScreenCapture, ZPixmapPixelsKeepTheirFormatsPromise) {
    const std::uint32_t words[] = {0x00112233u, 0x7f806040u, 0x00ffffffu, 0xffabcdefu};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(words);
    QImage out;
    ASSERT_TRUE(x11::zPixmapInto(bytes, sizeof words, 2, 2, 24, out));
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.pixel(0, 0), 0xff112233u);
    EXPECT_EQ(out.pixel(0, 1), 0xffffffffu);
    ASSERT_TRUE(x11::zPixmapInto(bytes, sizeof words, 2, 2, 32, out));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb held = reinterpret_cast<const QRgb *>(out.constScanLine(0))[1];
    EXPECT_EQ(held, 0x7f7f6040u);
    const QImage before = out;
    EXPECT_FALSE(x11::zPixmapInto(bytes, sizeof words - 1, 2, 2, 32, out));
    EXPECT_EQ(out, before);
    EXPECT_TRUE(x11::zPixmapImage(bytes, sizeof words, 3, 2, 24).isNull());
}

// Grabs in flight come back in the order asked (told apart here by their sizes; the middle one
// reaches past the root, so it is read when received), their pictures lie in shared memory
// without a copy, and a segment comes back for a later ask only once its picture's last copy is
// gone, on any thread, even after the grabber itself.
TEST(ScreenCapture, GrabsInFlightComeBackInOrderAndTheirSegmentsReturnWithThePictures) {
    const SolidWindow window(QRect(60, 60, 40, 30), 0x00204080);
    if (!window.skipWhy.empty())
        GTEST_SKIP() << window.skipWhy;
    using Answer = ScreenCapture::RegionGrabber::Answer;
    std::string error;
    auto grabber = ScreenCapture::RegionGrabber::open(&error);
    ASSERT_TRUE(grabber) << error;
    const auto receive = [&](bool wait) {
        ScreenCapture::RegionGrabber::Shot shot;
        error.clear();
        const Answer got = grabber->receive(wait, &shot, &error);
        EXPECT_NE(got, Answer::Failed) << error;
        return got == Answer::Ready ? shot.image : QImage();
    };

    const QRect areas[] = {{65, 65, 20, 10}, {-4, 65, 90, 11}, {66, 66, 22, 12}};
    for (const QRect &area : areas)
        ASSERT_TRUE(grabber->send(area, true, &error)) << error;
    EXPECT_EQ(grabber->asksOut(), 3u);
    for (const QRect &area : areas) {
        const QImage image = receive(true);
        ASSERT_EQ(image.size(), area.size());
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        // The window's colour, made opaque, at root (70, 70).
        EXPECT_EQ(image.pixel(70 - area.x(), 70 - area.y()), 0xff204080u) << area.x();
    }
    EXPECT_EQ(grabber->asksOut(), 0u);
    ScreenCapture::RegionGrabber::Shot none;
    EXPECT_EQ(grabber->receive(true, &none, &error), Answer::Failed);

    // An answer not waited for is pending until it comes.
    ASSERT_TRUE(grabber->send(areas[0], false, &error));
    QImage held;
    for (int i = 0; i < 2000 && held.isNull(); ++i) {
        held = receive(false);
        if (held.isNull())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(held.isNull());
    const uchar *heldMemory = held.constBits();

    const auto grabOne = [&] {
        EXPECT_TRUE(grabber->send(areas[0], false, &error)) << error;
        return receive(true);
    };
    const QImage second = grabOne();
    EXPECT_NE(second.constBits(), heldMemory) << "a segment under a picture was written again";
    EXPECT_EQ(held.pixel(5, 5), 0xff204080u);
    // Let go on another thread, as the encoder does: the next ask gets that segment.
    std::thread([picture = std::move(held)]() mutable { picture = QImage(); }).join();
    const QImage third = grabOne();
    EXPECT_EQ(third.constBits(), heldMemory);
    EXPECT_NE(third.constBits(), second.constBits());

    // Pictures outlive their grabber, and asks still out when it goes are let go with it.
    ASSERT_TRUE(grabber->send(areas[2], false, &error));
    grabber.reset();
    EXPECT_EQ(third.pixel(5, 5), 0xff204080u);
}

namespace {

// An X server of the test's own that it can kill: Xvfb, its display number read from -displayfd.
struct PrivateXServer {
    pid_t pid = -1;
    std::string display;
    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number and its line end may come in more than one read.
        std::string number;
        char c = 0;
        while (pid > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty() && c == '\n')
            display = ":" + number;
    }
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~PrivateXServer() { kill(); }

    // A region grabber connected to this server.
    std::unique_ptr<ScreenCapture::RegionGrabber> grabber(std::string *error) const {
        EnvVar on("DISPLAY", display.c_str());
        return ScreenCapture::RegionGrabber::open(error);
    }
};

} // namespace

// The server going away with grabs in flight: the answers already there are handed out, then
// the failure, once for every ask still out; later asks are refused.
TEST(ScreenCapture, GrabsInFlightFailCleanlyWhenTheServerGoesAway) {
    PrivateXServer server;
    if (server.display.empty())
        GTEST_SKIP() << "no Xvfb to start";
    using Answer = ScreenCapture::RegionGrabber::Answer;
    std::string error;
    std::unique_ptr<ScreenCapture::RegionGrabber> grabber = server.grabber(&error);
    ASSERT_TRUE(grabber) << error << " on " << server.display;
    const QRect area(10, 10, 100, 50);
    ASSERT_TRUE(grabber->send(area, true, &error)) << error;
    ScreenCapture::RegionGrabber::Shot before;
    ASSERT_EQ(grabber->receive(true, &before, &error), Answer::Ready) << error;
    ASSERT_TRUE(grabber->send(area, true, &error));
    ASSERT_TRUE(grabber->send(area, true, &error));
    server.kill();
    grabber->send(area, true, &error); // may already see the broken connection

    int ready = 0;
    Answer got = Answer::Ready;
    ScreenCapture::RegionGrabber::Shot shot;
    while (grabber->asksOut() > 0 && (got = grabber->receive(true, &shot, &error)) == Answer::Ready)
        ++ready;
    EXPECT_EQ(got, Answer::Failed);
    EXPECT_LE(ready, 2);
    EXPECT_EQ(error, "the connection to the X server broke");
    EXPECT_EQ(grabber->asksOut(), 0u);
    error.clear();
    EXPECT_FALSE(grabber->send(area, true, &error));
    EXPECT_FALSE(error.empty());
    // The picture from before is still whole, and outlives the grabber.
    grabber.reset();
    EXPECT_EQ(before.image.size(), area.size());
    EXPECT_EQ(before.image.pixel(0, 0) >> 24, 0xffu);
}

// A grab in flight that needs another segment (the earlier pictures are still held, as the
// encoder holds them) asks without waiting for the server: a stopped server holds up the answer,
// never the ask, and the picture in the new segment is whole once the server runs again.
TEST(ScreenCapture, AGrabNeedingANewSegmentDoesNotWaitForTheServer) {
    PrivateXServer server;
    if (server.display.empty())
        GTEST_SKIP() << "no Xvfb to start";
    using Answer = ScreenCapture::RegionGrabber::Answer;
    std::string error;
    std::unique_ptr<ScreenCapture::RegionGrabber> grabber = server.grabber(&error);
    ASSERT_TRUE(grabber) << error << " on " << server.display;
    const QRect area(0, 0, 320, 240);
    ASSERT_TRUE(grabber->send(area, false, &error)) << error;
    ScreenCapture::RegionGrabber::Shot held;
    ASSERT_EQ(grabber->receive(true, &held, &error), Answer::Ready) << error;

    ::kill(server.pid, SIGSTOP);
    auto asked = std::async(std::launch::async, [&] {
        std::string e;
        return grabber->send(area, false, &e);
    });
    const bool askReturned = asked.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    ::kill(server.pid, SIGCONT);
    EXPECT_TRUE(askReturned) << "the ask waited for the stopped server";
    ASSERT_TRUE(asked.get());
    ScreenCapture::RegionGrabber::Shot shot;
    ASSERT_EQ(grabber->receive(true, &shot, &error), Answer::Ready) << error;
    EXPECT_NE(shot.image.constBits(), held.image.constBits());
    ASSERT_EQ(shot.image.size(), area.size());
    EXPECT_EQ(shot.image.pixel(319, 239), held.image.pixel(319, 239));
    EXPECT_EQ(shot.image.pixel(0, 0) >> 24, 0xffu);
}
