/*
 * Checks the gate that lets one render at a time use the shared renderer, and what the renderer
 * refuses or survives: unwritable folders, endless scripts, a killed process, bad sizes and
 * network access. Renders are started with a callback and the test runs the event loop until the
 * answer is there. The tests change state that outlives them, such as the time-out, the trace hook
 * and TMPDIR, so it has to be put back. After the hangs and the kill a small page is rendered to
 * show that the renderer still works.
 */
#include "HTMLAwait.h"
#include "StubHttpServer.h"
#include "html/HTMLRenderer.h"
#include "platform/WebRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pictavo {

using test::awaitHTML;
using test::failText;
using test::removeRendered;
using test::renderNow;

namespace {

using Rendered = HTMLRenderer::Rendered;

// Restores the renderer's time-out and trace when a test ends.
struct RendererSettings {
    // A destructor does this so that it also happens when an ASSERT returns early. The hook refers
    // to local variables of its test and must not stay set for the next one.
    ~RendererSettings() {
        HTMLRenderer::shared().setTimeout(HTMLRenderer::defaultTimeoutMs);
        HTMLRenderer::shared().onTrace = nullptr;
    }
};

} // namespace

TEST(HTMLRenderGate, RendersStartedTogetherFinishInRequestOrderWithoutOverlap) {
    RendererSettings restore;
    std::vector<std::string> trace;
    // The text is copied into a std::string, so the trace does not depend on how long the view
    // stays valid.
    HTMLRenderer::shared().onTrace = [&](std::string_view what) { trace.emplace_back(what); };
    std::vector<int> finished;
    std::vector<double> heights;
    for (int i = 0; i < 5; ++i)
        HTMLRenderer::shared().render(
            QStringLiteral("<div style=\"height:%1px\"></div>").arg(10 + i), 50, 1,
            [&, i](HTMLRenderer::Result<Rendered> r) {
                // The index is captured by value, because the loop variable has changed or gone by
                // the time this runs. The heights 10 to 14 show that each callback got its own
                // page's result.
                finished.push_back(i);
                EXPECT_EQ(failText(r), QString());
                if (const auto *rendered = std::get_if<Rendered>(&r))
                    heights.push_back(rendered->height);
                removeRendered(r);
            });
    EXPECT_TRUE(HTMLRenderer::shared().gate().busy());
    // One of the five requests holds the gate and the other four queue behind it.
    EXPECT_EQ(HTMLRenderer::shared().gate().waiting(), 4u);
    ASSERT_TRUE(test::eventuallyTrue([&] { return finished.size() == 5; }, 60000));
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(heights, (std::vector<double>{10, 11, 12, 13, 14}));
    std::vector<std::string> alternating;
    // Two renders that overlapped would show up as two "prepare" entries in a row.
    for (int i = 0; i < 5; ++i)
        alternating.insert(alternating.end(), {"prepare", "teardown"});
    EXPECT_EQ(trace, alternating);
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
}

TEST(HTMLRenderGate, FailuresReleaseTheGateOnceAndTheNextRenderWorks) {
    RendererSettings restore;
    // The page file cannot be written: the preparation fails with the file system's error.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-pictavo-folder");
    int calls = 0;
    std::optional<HTMLRenderer::Result<Rendered>> first;
    HTMLRenderer::shared().render(QStringLiteral("<p>x</p>"), 100, 1, [&](auto r) {
        ++calls;
        first = r;
    });
    ASSERT_TRUE(test::eventuallyTrue([&] { return first.has_value(); }, 20000));
    // An unset variable comes back as a null QByteArray; it is removed again instead of being left
    // set to an empty value. This has to happen before the renders below, which need a folder to
    // write to.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(failText(*first), QStringLiteral("no temporary folder (TMPDIR names no folder)"));
    EXPECT_TRUE(QDir().entryList({QStringLiteral("pv-html-*")}).isEmpty())
        << "written to the working folder";
    // Gives a second, wrong completion time to arrive before the calls are counted.
    test::spinEvents(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());

    // A page whose script never ends never finishes loading.
    HTMLRenderer::shared().setTimeout(1500);
    const auto hung = renderNow(QStringLiteral("<p>a</p><script>while (true) {}</script>"));
    EXPECT_EQ(failText(hung), QStringLiteral("HTML のロードがタイムアウトしました"));
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
    // One that loads, then never lets a script of ours run.
    const auto stuck = renderNow(QStringLiteral(
        "<p>a</p><script>addEventListener('load', () => setTimeout(() => { while (true) {} }));"
        "</script>"));
    EXPECT_EQ(failText(stuck), QStringLiteral("HTML のロードがタイムアウトしました"));
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
    // Put back here and not only at the end, so that the last render has the normal time to
    // finish.
    HTMLRenderer::shared().setTimeout(HTMLRenderer::defaultTimeoutMs);

    const auto after = renderNow(QStringLiteral("<div style=\"height:7px\"></div>"));
    ASSERT_EQ(failText(after), QString());
    EXPECT_EQ(std::get<Rendered>(after).height, 7);
    removeRendered(after);
}

TEST(HTMLRenderGate, ARenderProcessThatEndsFailsTheRenderAndFreesTheGate) {
    RendererSettings restore;
    std::optional<HTMLRenderer::Result<Rendered>> result;
    // The endless script keeps this render unfinished, so there is a process to kill in the middle
    // of it.
    HTMLRenderer::shared().render(QStringLiteral("<p>b</p><script>while (true) {}</script>"), 100,
                                  1, [&](auto r) { result = r; });
    qint64 pid = 0;
    ASSERT_TRUE(test::eventuallyTrue(
        [&] {
            // There may be no view yet, or one without a process, and both count as 0. Waiting for
            // a pid above 0 matters: kill with pid 0 would signal the test's own process group.
            WebRenderer *view = HTMLRenderer::shared().view();
            pid = view ? view->renderProcessPid() : 0;
            return pid > 0;
        },
        10000));
    test::spinEvents(0.3);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(test::eventuallyTrue([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(failText(*result), QStringLiteral("HTML の描画プロセスが終了しました"));
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());

    const auto after = renderNow(QStringLiteral("<div style=\"height:9px\"></div>"));
    ASSERT_EQ(failText(after), QString());
    EXPECT_EQ(std::get<Rendered>(after).height, 9);
    removeRendered(after);
}

TEST(HTMLRenderGate, BadSizesFailBeforeTheGate) {
    struct Case {
        double width, scale;
        const char *fail;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty text means success. The limit of 16384 holds for the width and for width times
    // scale: 9000 x 2 = 18000 fails, 16384 x 0.5 = 8192 passes. The scale is cut to 5 before that
    // product counts, so 10 at 1e9 gives 50 px and not a refusal.
    const Case cases[] = {
        {nan, 1, "bad render size"},
        {inf, 1, "bad render size"},
        {100, nan, "bad render size"},
        {100, -inf, "bad render size"},
        {16385, 1, "bad render size"},
        {0, 1, "bad render size"},
        {9000, 2, "bad render size"}, // the view would be 18000 px wide
        {16384, 0.5, ""},             // the widest layout, drawn at half size
        {10, 1e9, ""},                // clamped to the engine's largest zoom
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " @" << c.scale);
        const auto r = renderNow(QString(), c.width, c.scale);
        EXPECT_EQ(failText(r).toStdString(), c.fail);
        if (const auto *rendered = std::get_if<Rendered>(&r)) {
            EXPECT_EQ(rendered->height, 1); // an empty fragment is one CSS pixel high
            const QImage png(rendered->url.toLocalFile());
            // Part pixels round up: one CSS pixel at scale 0.5 still gives a picture one pixel
            // high.
            EXPECT_EQ(png.height(), int(std::ceil(c.scale > 5 ? 5 : c.scale)));
            EXPECT_EQ(png.width(), int(std::ceil(c.width * std::min(c.scale, 5.0))));
        }
        removeRendered(r);
    }
    // One character more than 4 x 1024 x 1024.
    const auto huge = renderNow(QString(4 * 1024 * 1024 + 1, QLatin1Char('x')));
    EXPECT_EQ(failText(huge), QStringLiteral("HTML too large to render"));
}

TEST(HTMLRenderGate, PagesFetchNothingFromTheNetworkButShowLocalPictures) {
    test::StubHttpServer server;
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    const QString local = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(blue.save(local));
    const QString remote = QString::fromStdString(server.url("/x.png"));
    // The remote address is tried as a picture, a style sheet, a fetch and a script's image. Each
    // uses a different URL, so a recorded request tells which way it got out.
    const QString html =
        QStringLiteral("<img src=\"%1\" style=\"display:block;width:20px;height:20px\">"
                       "<img src=\"%2\" style=\"display:block;width:20px;height:20px\">"
                       "<link rel=\"stylesheet\" href=\"%2.css\">"
                       "<script>fetch('%2?fetch').catch(() => {});"
                       "new Image().src = '%2?image';</script>")
            .arg(local, remote);
    const auto r = renderNow(html, 40, 1);
    ASSERT_EQ(failText(r), QString());
    const QImage png(std::get<Rendered>(r).url.toLocalFile());
    EXPECT_EQ(png.pixelColor(10, 10).rgba(), qRgba(0, 0, 255, 255));
    // The picture can be ready before a late request reaches the server, so wait a little before
    // looking.
    test::spinEvents(0.5);
    // The text after << is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(server.requests().empty()) << server.requests().front().dump();
    removeRendered(r);
}

} // namespace pictavo
