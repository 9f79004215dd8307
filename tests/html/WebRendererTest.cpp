#include "platform/WebRenderer.h"
#include "EventuallyTrue.h"

#include <QFile>
#include <QTemporaryDir>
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

} // namespace pictavo
