#include "HTMLAwait.h"
#include "html/HTMLRenderer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace pictavo {

using test::awaitHTML;
using test::failText;

namespace {

using Scene = nlohmann::json;

HTMLRenderer::Result<Scene> sceneNow(const QString &html, double width = 100) {
    auto r = awaitHTML<Scene>(
        [&](auto done) { HTMLRenderer::shared().extractScene(html, width, 1, std::move(done)); });
    return r ? *r : HTMLRenderer::Fail(QStringLiteral("test: no completion"));
}

QString fixture(const QString &path) {
    QFile file(QStringLiteral(HTML_FIXTURES "/") + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// One fixture per reason: the page beside the exact text, measured values included.
TEST(HTMLScene, EveryReasonFixtureGivesExactlyItsText) {
    const QStringList pages =
        QDir(QStringLiteral(HTML_FIXTURES "/reasons")).entryList({QStringLiteral("*.html")});
    ASSERT_GE(pages.size(), 31);
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString name = page.chopped(5);
        const QString expected = fixture(QStringLiteral("reasons/") + name + ".txt").trimmed();
        const auto r = sceneNow(fixture(QStringLiteral("reasons/") + page));
        if (name.startsWith(QLatin1Char('W'))) {
            ASSERT_EQ(failText(r), QString());
            EXPECT_EQ(std::get<Scene>(r).value("warnings", Scene::array()),
                      Scene::array({expected.toStdString()}));
        } else {
            EXPECT_EQ(failText(r).toStdString(), expected.toStdString());
        }
    }
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
}

} // namespace pictavo
