#include "capture/CaptureEngine.h"

#include "X11TestSupport.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/geometry/Geometry.h"
#include "platform/Dispatch.h"
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;

namespace {

CaptureDisplay makeDisplay(std::uint32_t id, QRectF bounds, QString name = "none") {
    CaptureDisplay d;
    d.displayID = id;
    d.name = std::move(name);
    d.bounds = bounds;
    d.pixelBounds = bounds.toRect();
    return d;
}

// Restores the X display as the content source when a test ends.
struct ContentSource {
    explicit ContentSource(std::function<ShareableContent()> f = {}) {
        CaptureEngine::setContentSourceForTesting(std::move(f));
    }
    ~ContentSource() { CaptureEngine::setContentSourceForTesting({}); }
};

struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char *n, const char *value) : name(n) {
        if (const char *v = std::getenv(n))
            old = v;
        setenv(n, value, 1);
    }
    ~EnvVar() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

CaptureError::Kind kindOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const CaptureError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no CaptureError thrown";
    return CaptureError::Kind::screenUnreadable;
}

} // namespace

TEST(ScreenSpace, FlipsBetweenBottomLeftAndTopLeft) {
    struct Case {
        QRectF screen;
        double h;
        QRectF display;
    } cases[] = {
        {{0, 0, 100, 50}, 1080, {0, 1030, 100, 50}},        // bottom-left corner
        {{10, 1030, 20, 50}, 1080, {10, 0, 20, 50}},        // touching the top
        {{-300, 1200, 40, 30}, 1080, {-300, -150, 40, 30}}, // a display above the primary
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ScreenSpace::toDisplay(c.screen, c.h), c.display);
        EXPECT_EQ(ScreenSpace::toScreen(c.display, c.h), c.screen);
        EXPECT_EQ(ScreenSpace::toDisplay(c.screen.topLeft(), c.h),
                  QPointF(c.screen.x(), c.h - c.screen.y()));
    }
}

TEST(CaptureEngine, DisplayLookupAndSourceRectangles) {
    // A secondary display above and left of the primary one, listed first.
    const ShareableContent content{
        {makeDisplay(2, {-50, -80, 50, 80}), makeDisplay(1, {0, 0, 100, 100})}, {}};
    struct Case {
        QPointF p;
        std::uint32_t id;
    } cases[] = {
        {{50, 50}, 1},
        {{0, 0}, 1},
        {{99.5, 99.5}, 1},
        {{-10, -10}, 2},
        {{-50, -80}, 2},
        {{100, 50}, 2}, // right edge is outside: no display holds it, the first is
                        // taken
        {{0, -1}, 2},
        {{5000, 5000}, 2},
    };
    for (const Case &c : cases) {
        const CaptureDisplay *d = CaptureEngine::display(c.p, content);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->displayID, c.id) << c.p.x() << "," << c.p.y();
    }
    EXPECT_EQ(CaptureEngine::display({1, 1}, ShareableContent{}), nullptr);
    EXPECT_EQ(CaptureEngine::sourceRect({-40, -70, 20, 30}, content.displays[0]),
              QRectF(10, 10, 20, 30));
    EXPECT_EQ(CaptureEngine::sourceRect({30, 40, 20, 30}, content.displays[1]),
              QRectF(30, 40, 20, 30));
    // A display that no screen shows is captured at twice its points.
    EXPECT_EQ(CaptureEngine::scale(content.displays[0]), 2.0);
}

TEST(CaptureEngine, ContentIsFetchedOncePerThreeSeconds) {
    int fetches = 0;
    ContentSource source([&] {
        ++fetches;
        ShareableContent c;
        for (int i = 0; i < fetches; ++i)
            c.displays.push_back(makeDisplay(std::uint32_t(i + 1), {i * 100.0, 0, 100, 100}));
        return c;
    });
    EXPECT_EQ(CaptureEngine::content().displays.size(), 1u);
    // A display attached in between is not seen by the second call.
    EXPECT_EQ(CaptureEngine::content().displays.size(), 1u);
    EXPECT_EQ(fetches, 1);
}

// A remembered rectangle on a display unplugged since fails instead of capturing elsewhere.
TEST(CaptureEngine, RectangleOnNoDisplayFails) {
    ContentSource source([] { return ShareableContent{{makeDisplay(1, {0, 0, 100, 100})}, {}}; });
    const double h = Geometry::primaryScreenHeight();
    const QRectF gone = ScreenSpace::toScreen(QRectF(4990, 4990, 20, 20), h);
    EXPECT_EQ(kindOf([&] { CaptureEngine::captureRect(gone); }), CaptureError::Kind::noDisplay);
    // On the right or bottom edge counts as outside too.
    const QRectF edge = ScreenSpace::toScreen(QRectF(90, 40, 20, 20), h);
    EXPECT_EQ(kindOf([&] { CaptureEngine::captureRect(edge); }), CaptureError::Kind::noDisplay);
}

// The engine's state belongs to the main thread: a call from a worker is answered there, and
// what fails reaches the worker as the same error.
TEST(CaptureEngine, CallsFromOtherThreadsAreAnsweredOnTheMainThread) {
    std::atomic<int> fetchesOffMain{0};
    ContentSource source([&] {
        if (!Dispatch::isMainThread())
            ++fetchesOffMain;
        return ShareableContent{{makeDisplay(1, {0, 0, 100, 100})}, {}};
    });
    const QRectF gone =
        ScreenSpace::toScreen(QRectF(4990, 4990, 20, 20), Geometry::primaryScreenHeight());
    std::size_t displays = 0;
    std::optional<CaptureError::Kind> failure;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        displays = CaptureEngine::content().displays.size();
        try {
            CaptureEngine::captureRect(gone);
        } catch (const CaptureError &e) {
            failure = e.kind();
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(displays, 1u);
    EXPECT_EQ(failure, CaptureError::Kind::noDisplay);
    EXPECT_EQ(fetchesOffMain.load(), 0);
}

// A desktop without a screenshot portal is told in every language what to install; the
// package names stay as they are.
TEST(CaptureEngine, NoScreenPortalNamesThePackagesToInstall) {
    const AppLanguage before = L10n::shared().language();
    const auto description = [] {
        return CaptureError(CaptureError::Kind::notSupported).localizedDescription();
    };
    L10n::shared().setLanguage(AppLanguage::ja);
    const QString source = description();
    for (AppLanguage language : AppLanguages::allCases) {
        L10n::shared().setLanguage(language);
        const QString text = description();
        for (const char *package : {"xdg-desktop-portal-wlr", "xdg-desktop-portal-gtk"})
            EXPECT_TRUE(text.contains(QLatin1String(package)))
                << int(language) << ": " << text.toStdString();
        if (language != AppLanguage::ja) {
            EXPECT_NE(text, source) << int(language) << " is not translated";
        }
    }
    L10n::shared().setLanguage(before);
}

TEST(CaptureEngine, ErrorsDescribeThemselves) {
    struct Case {
        CaptureError::Kind kind;
        const char *text;
    } cases[] = {
        {CaptureError::Kind::noDisplay, "対象のディスプレイが見つかりません"},
        {CaptureError::Kind::noWallpaperWindow, "壁紙ウィンドウが見つかりません"},
        {CaptureError::Kind::noImage, "キャプチャ画像を取得できませんでした"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CaptureError(c.kind, "detail").localizedDescription(),
                  LE(QString::fromUtf8(c.text)));
    EXPECT_EQ(CaptureError(CaptureError::Kind::noImage), CaptureError(CaptureError::Kind::noImage));
}

TEST(CaptureEngine, CursorCompositing) {
    QImage base(200, 100, QImage::Format_RGB32); // shows display rectangle (100, 50, 100, 50) at 2x
    base.fill(Qt::white);
    QImage arrow(4, 4, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::red);
    const QRectF shown(100, 50, 100, 50);
    struct Case {
        const char *name;
        std::optional<CursorOverlay> overlay;
        QRectF base;
        QPoint redAt; // a pixel that turns red; (-1, -1) when the image stays as it was
    } cases[] = {
        {"no overlay", std::nullopt, shown, {-1, -1}},
        {"outside the image", CursorOverlay{arrow, {10, 10, 4, 4}}, shown, {-1, -1}},
        {"empty base", CursorOverlay{arrow, {110, 60, 4, 4}}, {100, 50, 0, 50}, {-1, -1}},
        {"inside at twice the size", CursorOverlay{arrow, {110, 60, 4, 4}}, shown, {27, 27}},
        {"partly over the edge", CursorOverlay{arrow, {98, 48, 4, 4}}, shown, {0, 0}},
    };
    for (const Case &c : cases) {
        const QImage out = CaptureEngine::compositeCursor(c.overlay, base, c.base);
        EXPECT_EQ(out.size(), base.size()) << c.name;
        if (c.redAt.x() < 0) {
            EXPECT_EQ(out, base) << c.name;
            continue;
        }
        EXPECT_EQ(out.pixel(c.redAt), qRgb(255, 0, 0)) << c.name;
        EXPECT_EQ(out.pixel(c.redAt + QPoint(10, 10)), qRgb(255, 255, 255)) << c.name;
    }
    // (110, 60) at 2x starts at pixel (20, 20) and covers 8 x 8 pixels.
    const QImage out =
        CaptureEngine::compositeCursor(CursorOverlay{arrow, {110, 60, 4, 4}}, base, shown);
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(19, 20), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(28, 20), qRgb(255, 255, 255));
}
