/*
 * Feeds generated HTML to the shared renderer and checks what must hold for any page, not exact
 * output. The generator calls itself to nest elements and takes its choices from one random
 * engine, passed by reference through all depths. The test gives the pages in turn to scene
 * extraction and to cutting into pieces; a Fail is as good an answer as a result, but no answer is
 * an error.
 */
#include "HTMLAwait.h"
#include "html/HTMLRenderer.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace pictavo {

namespace {

// A random fragment from pieces that reach the scripts' corners: nesting, text and inline
// runs, paint, transforms, animations, broken markup and odd characters.
QString randomFragment(std::mt19937 &random, int depth = 0) {
    // The animations a and b refer to keyframes that are added to only about half of the pages, so
    // names without keyframes are tried as well.
    static const char *const styles[] = {
        "width:30px;height:12px;background:red",
        "background:linear-gradient(to left, #fff 10%, rgba(0,0,0,.5))",
        "border:2px solid blue;border-radius:4px 8px",
        "box-shadow:0 0 3px red, inset 1px 1px black",
        "transform:rotate(20deg)",
        "opacity:0",
        "display:inline",
        "overflow:hidden",
        "animation:a 1s infinite alternate",
        "animation:b 0.5s steps(2) 2",
        "position:absolute;left:-40px;top:-10px;width:20px;height:20px;background:#0f0",
        "font:italic 700 13px system-ui;letter-spacing:1px;text-align:right",
        "width:100000px;height:3px;background:blue",
    };
    static const char *const tags[] = {"div", "span", "p", "b", "em", "img", "br", "section"};
    static const char *const texts[] = {"", " ", "Hi", "日本語", "<", "&amp;", "\u200b", "a\nb"};
    QString out;
    // Zero elements is possible, so a whole page can be empty or just a style block.
    const int count = std::uniform_int_distribution<int>(0, 4)(random);
    for (int i = 0; i < count; ++i) {
        // Each statement draws at most one number. Two draws among the arguments of one call would
        // have no fixed order, and the same seed could then give different pages.
        const char *tag = tags[random() % std::size(tags)];
        out += QStringLiteral("<%1 style=\"%2\">").arg(tag, styles[random() % std::size(styles)]);
        out += QString::fromUtf8(texts[random() % std::size(texts)]);
        // Elements nest at most five deep, at depths 0 to 4; without the limit the recursion would
        // have no sure end.
        if (depth < 4 && random() % 2)
            out += randomFragment(random, depth + 1);
        // About one element in five stays open for the parser to repair.
        if (random() % 5)
            out += QStringLiteral("</%1>").arg(tag);
    }
    if (depth == 0 && random() % 2)
        out += QStringLiteral("<style>@keyframes a{to{transform:scale(1.5);opacity:.2}}"
                              "@keyframes b{50%{transform:translateX(9px)}}</style>");
    return out;
}

} // namespace

// Whatever the fragment, each operation completes once, with a result or a Fail, and leaves the
// gate free.
TEST(HTMLRandomFragments, EveryFragmentGivesAResultOrAFailAndFreesTheGate) {
    // The fixed seed repeats the same pages on each run, and the trace below prints the page that
    // failed.
    std::mt19937 random(20261216);
    for (int i = 0; i < 10; ++i) {
        const QString html = randomFragment(random);
        SCOPED_TRACE(html.toStdString());
        if (i % 2 == 0) {
            const auto r = test::awaitHTML<nlohmann::json>([&](auto done) {
                HTMLRenderer::shared().extractScene(html, 150, 1, std::move(done));
            });
            ASSERT_TRUE(r);
            if (const auto *scene = std::get_if<nlohmann::json>(&*r)) {
                EXPECT_TRUE(scene->contains("parts"));
            }
        } else {
            const auto r = test::awaitHTML<std::vector<HTMLRenderer::Part>>([&](auto done) {
                HTMLRenderer::shared().renderParts(html, 150, 1.5, std::move(done));
            });
            ASSERT_TRUE(r);
            if (const auto *parts = std::get_if<std::vector<HTMLRenderer::Part>>(&*r)) {
                EXPECT_GE(parts->size(), 2u);
                EXPECT_LE(parts->size(), 16u);
                for (const auto &p : *parts)
                    if (p.url)
                        QFile::remove(p.url->toLocalFile());
            }
        }
        // Checked after each page, so a gate left busy is blamed on the page that caused it.
        EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
    }
}

} // namespace pictavo
