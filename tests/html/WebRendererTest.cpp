#include "platform/WebRenderer.h"
#include "platform/WebEngineModule.h"
#include "EventuallyTrue.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

namespace pictavo {

namespace {

// Runs `body` on `page` and waits for its value; "timeout" when none came.
nlohmann::json runNow(WebRenderer &page, const QString &body) {
    std::optional<std::optional<nlohmann::json>> value;
    page.run(body, [&](std::optional<nlohmann::json> v) { value = std::move(v); });
    if (!test::eventuallyTrue([&] { return value.has_value(); }, 15000))
        return "timeout";
    return value->value_or("no value");
}

bool loadNow(WebRenderer &page, const QUrl &url) {
    std::optional<std::optional<QString>> error;
    page.load(url, [&](std::optional<QString> e) { error = std::move(e); });
    return test::eventuallyTrue([&] { return error.has_value(); }, 15000) && !*error;
}

} // namespace

TEST(WebRenderer, ScriptsSettleInTheirOwnWorldAndAPageLoadsAgainAfterItsProcessEnded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p id=p>x</p><script>window.secret = 7; console.log('pv-result-0-1:{\"v\":9}');"
               "</script>");
    file.close();

    WebRenderer page;
    ASSERT_TRUE(loadNow(page, QUrl::fromLocalFile(path)));
    EXPECT_EQ(runNow(page, "await new Promise(r => setTimeout(r, 50)); return [1, 'a'];"),
              nlohmann::json::array({1, "a"}));
    EXPECT_EQ(runNow(page, "return undefined;"), nullptr);
    EXPECT_EQ(runNow(page, "throw new Error('no');"), "no value");
    EXPECT_EQ(runNow(page, "const o = {}; o.o = o; return o;"), "no value");
    // The page's document is shared, its script globals are not.
    EXPECT_EQ(runNow(page, "return [document.getElementById('p').textContent, typeof secret];"),
              nlohmann::json::array({"x", "undefined"}));

    bool ended = false;
    page.onProcessEnded = [&](const QString &) { ended = true; };
    ASSERT_GT(page.renderProcessPid(), 0);
    ASSERT_EQ(::kill(pid_t(page.renderProcessPid()), SIGKILL), 0);
    ASSERT_TRUE(test::eventuallyTrue([&] { return ended; }, 10000));
    ASSERT_TRUE(loadNow(page, QUrl::fromLocalFile(path)));
    EXPECT_EQ(runNow(page, "return 5;"), 5);
}

// The engine is a module opened with the first page, long after the application object (this
// binary does not link it). Qt WebEngine's start-up routine then runs too late to have Qt make
// the OpenGL context it shares, and the engine crashed at its first page without one: the module
// makes it itself, and the page draws in software as when the engine was linked.
TEST(WebRenderer, DrawsWithTheEngineOpenedAfterTheApplicationObject) {
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("box.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<body style='margin:0'><div style='width:30px;height:20px;background:#f00'></div>"
               "<div style='position:absolute;left:50px;top:10px;width:20px;height:20px;"
               "background:#00f'></div></body>");
    file.close();

    WebRenderer page;
    page.resize(QSize(80, 40));
    ASSERT_TRUE(loadNow(page, QUrl::fromLocalFile(path)));
    std::optional<QImage> shot;
    page.snapshot([&](QImage image) { shot = std::move(image); });
    ASSERT_TRUE(test::eventuallyTrue([&] { return shot.has_value(); }, 15000));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    ASSERT_EQ(shot->size() / shot->devicePixelRatio(), QSize(80, 40));
    const double dpr = shot->devicePixelRatio();
    const auto at = [&](int x, int y) { return shot->pixel(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(at(60, 20), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(at(40, 5)), 0); // the page's background is transparent
    EXPECT_EQ(qAlpha(at(60, 35)), 0);
}

// The HTML edit sheet's preview is a page shown in a widget, drawn by the engine opened late as
// well: its view shows the page, and the script the preview was made with runs in each document.
TEST(WebEnginePreview, AViewOnScreenShowsItsPageWithTheInstalledScript) {
    WebEngineModule *engine = WebEngineModule::get();
    ASSERT_NE(engine, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<body style='margin:0;background:#0c0'><p id=p>x</p></body>");
    file.close();

    auto preview = engine->newPreview(QStringLiteral("pv-test"),
                                      QStringLiteral("document.getElementById('p').dataset.seen = 'yes';"));
    QWidget window;
    QWidget *view = preview->view();
    view->setParent(&window);
    view->setFixedSize(120, 60);
    window.resize(120, 60);
    window.show();
    std::optional<bool> loaded;
    QObject context;
    preview->load(QUrl::fromLocalFile(path), &context, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(test::eventuallyTrue([&] { return loaded.has_value(); }, 15000));
    EXPECT_TRUE(*loaded);
    QVariant seen;
    preview->run(QStringLiteral("document.getElementById('p').dataset.seen"), &context,
                 [&](const QVariant &v) { seen = v; });
    ASSERT_TRUE(test::eventuallyTrue([&] { return seen.isValid(); }, 10000));
    EXPECT_EQ(seen.toString(), QStringLiteral("yes"));
    // The view paints the page's green once its frame arrives.
    EXPECT_TRUE(test::eventuallyTrue(
        [&] {
            const QImage shot = view->grab().toImage();
            return !shot.isNull() && shot.pixel(shot.width() - 4, shot.height() - 4) == qRgb(0, 204, 0);
        },
        10000));
    preview->detachView();
}

} // namespace pictavo
