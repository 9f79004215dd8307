#include "HTMLAwait.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "document/text/TextLayout.h"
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

TEST(HTMLScene, EdgeCasesOfTheProfileConvert) {
    const auto scene = [](const char *name) {
        const auto r = sceneNow(fixture(QStringLiteral("scenes/%1.html").arg(name)));
        EXPECT_EQ(failText(r), QString()) << name;
        return std::get_if<Scene>(&r) ? std::get<Scene>(r) : Scene();
    };

    // A pop-in from scale 0 rests at phase 1, where it is visible; its samples scale from 0.
    const Scene popin = scene("popin");
    ASSERT_EQ(popin["parts"].size(), 1u);
    EXPECT_EQ(popin["parts"][0]["w"], 40);
    EXPECT_EQ(popin["anim"]["count"], 1);
    EXPECT_EQ(popin["anim"]["samples"][0][0], Scene::array({0, 20, 10, 0, 1}));
    EXPECT_EQ(popin["anim"]["samples"][1][0], Scene::array({1, 0, 0, 1, 1}));
    EXPECT_EQ(popin["anim"]["mids"].size(), 3u);

    // "to right" is 90 degrees with stops at 0 and 1; a bottom border alone is edge 4.
    const Scene paint = scene("gradient-border");
    EXPECT_EQ(paint["parts"][0]["grad"],
              Scene::parse(R"({"angle":90,"stops":[{"color":[1,0,0,1],"loc":0},
                                                   {"color":[0,0,1,1],"loc":1}]})"));
    EXPECT_EQ(paint["parts"][1]["borderEdges"], 4);
    EXPECT_EQ(paint["parts"][1]["borderW"], 3);
    EXPECT_EQ(paint["parts"][1]["borderColor"], Scene::array({0, 1, 0, 1}));
    EXPECT_EQ(paint["parts"][1]["radii"], Scene::array({4, 4, 4, 4}));

    // Whitespace, then a span of a space and a word: the runs cover the word, in the span's style.
    const Scene runs = scene("runs");
    const Scene &text = runs["parts"][0]["text"];
    EXPECT_EQ(runs["parts"][0]["kind"], "text");
    EXPECT_EQ(text["content"], "hello");
    ASSERT_EQ(text["runs"].size(), 1u);
    EXPECT_EQ(text["runs"][0]["len"], 5);
    EXPECT_EQ(text["runs"][0]["weight"], 700);
    EXPECT_EQ(text["weight"], 400);

    // A finite animation that keeps its end state converts.
    const Scene forwards = scene("forwards");
    EXPECT_EQ(forwards["anim"]["count"], 1);
    EXPECT_EQ(forwards["anim"]["delay"], 0.5);
    EXPECT_EQ(forwards["anim"]["offsets"], Scene::array({0, 1}));

    // A painted container is a plate before its child; shadows keep their four lengths.
    const Scene container = scene("container");
    ASSERT_EQ(container["parts"].size(), 2u);
    EXPECT_EQ(container["parts"][0]["shadows"][0]["spread"], 1);
    EXPECT_EQ(container["parts"][0]["shadows"][0]["oy"], 3);
    EXPECT_NEAR(container["parts"][0]["bg"][3].get<double>(), 0.5, 0.003);
    EXPECT_EQ(container["parts"][1]["x"], 5);

    // Easings of two animations at different offsets merge.
    const Scene easings = scene("easings");
    EXPECT_EQ(easings["anim"]["offsets"], Scene::array({0, 0.5, 1}));
    EXPECT_EQ(easings["anim"]["easings"], Scene::array({"ease-in", "ease-out", "ease-in"}));
    EXPECT_EQ(easings["anim"]["samples"][1][1][1], 5);
}

// A paragraph the page wraps into lines keeps them through the conversion: the scene names where
// its wrapped lines start and its content box, and the converted text wraps into as many lines.
// Text that fits, or that the page keeps on one line, carries none of it.
TEST(HTMLScene, AWrappedParagraphKeepsItsLinesThroughTheConversion) {
    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    const struct {
        const char *name;
        QString html;
        bool wraps;
    } cases[] = {
        {"a narrow paragraph",
         QStringLiteral("<div style=\"width:120px;padding:0 6px;font:16px sans-serif\">%1</div>")
             .arg(words),
         true},
        {"a wide paragraph",
         QStringLiteral("<div style=\"width:900px;font:16px sans-serif\">%1</div>").arg(words),
         false},
        {"a paragraph kept on one line",
         QStringLiteral(
             "<div style=\"width:120px;white-space:nowrap;font:16px sans-serif\">%1</div>")
             .arg(words),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = sceneNow(c.html, 1000);
        ASSERT_EQ(failText(r), QString());
        const Scene &scene = std::get<Scene>(r);
        ASSERT_EQ(scene["parts"].size(), 1u);
        const Scene &text = scene["parts"][0]["text"];
        ASSERT_EQ(text["content"], words.toStdString());
        EXPECT_EQ(text.contains("breaks"), c.wraps) << text.dump();
        if (!c.wraps)
            continue;
        EXPECT_NEAR(text["wrapW"].get<double>(), 120, 0.5);
        EXPECT_NEAR(text["wrapX"].get<double>(), 6, 0.5);
        const std::size_t pageLines = text["breaks"].size() + 1;
        EXPECT_GE(pageLines, 3u);
        const Annotation a = HTMLSceneApply::makeText(text, 0, 0, 1, 1);
        EXPECT_DOUBLE_EQ(a.textWrapWidth, text["wrapW"].get<double>());
        EXPECT_EQ(TextLayout::computeTextMetrics(a).lines.size(), pageLines);
    }
}

} // namespace pictavo
