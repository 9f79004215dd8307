/*
 * Checks how a page is cut into pieces: first the plain parsing of colours, font families and text
 * styles, then whole cuts made by the shared renderer. The cuts report through a callback, which
 * partsNow turns into a blocking call that returns either the pieces or a Fail. A test therefore
 * compares failText before it takes the pieces out with std::get. Pieces with a picture leave a
 * file behind, and a PartFiles object beside each result deletes it.
 */
#include "HTMLAwait.h"
#include "html/HTMLPartText.h"
#include "html/HTMLRenderer.h"
#include "html/HTMLTempFiles.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace pictavo {

using test::awaitHTML;
using test::failText;

namespace {

using Parts = std::vector<HTMLRenderer::Part>;

// A callback that does not come in time becomes a Fail here, so callers have one kind of failure
// to check and failText shows it.
HTMLRenderer::Result<Parts> partsNow(const QString &html, double width = 200, double scale = 1) {
    auto r = awaitHTML<Parts>([&](auto done) {
        HTMLRenderer::shared().renderParts(html, width, scale, std::move(done));
    });
    return r ? *r : HTMLRenderer::Fail(QStringLiteral("test: no completion"));
}

// Removes the pieces' files when the test ends.
struct PartFiles {
    // Held by reference, so declare the guard after the result: locals are destroyed in reverse
    // order, and the result is then still alive. The guard also runs when an ASSERT leaves the
    // test early.
    const HTMLRenderer::Result<Parts> &result;
    ~PartFiles() {
        if (const auto *parts = std::get_if<Parts>(&result))
            for (const auto &p : *parts)
                if (p.url)
                    QFile::remove(p.url->toLocalFile());
    }
};

} // namespace

TEST(HTMLPartText, ReadsColoursFamiliesAndTextStyleFromPageRecords) {
    struct ColorCase {
        const char *text;
        Color expected;
    };
    // Channels are divided by 255, so 51 gives 0.2, and a missing alpha counts as 1. In the third
    // row the pieces left are 255 and 0: the 0 moves up to green and is not read as alpha.
    const ColorCase colors[] = {
        {"rgba(255, 0, 0, 0.5)", Color::rgba(1, 0, 0, 0.5)},
        {"rgb(0, 51, 255)", Color::rgba(0, 0.2, 1, 1)},
        {"rgba(, 255,x, 0)", Color::rgba(1, 0, 0, 1)}, // unreadable pieces are dropped
        {"", Color::rgba(0, 0, 0, 1)},
    };
    for (const auto &c : colors) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HTMLPartText::parseColor(QString::fromUtf8(c.text)), c.expected);
    }
    struct FamilyCase {
        const char *list;
        std::optional<QString> expected;
    };
    // The first name in the list decides, without its quotes and outer spaces. A generic name
    // gives no family, and so does an empty list.
    const FamilyCase families[] = {
        {"system-ui, sans-serif", std::nullopt},
        {"\"Noto Sans CJK JP\", serif", QStringLiteral("Noto Sans CJK JP")},
        {" 'DejaVu Serif' ", QStringLiteral("DejaVu Serif")},
        {"ui-monospace", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &f : families) {
        SCOPED_TRACE(f.list);
        EXPECT_EQ(HTMLPartText::familyName(QString::fromUtf8(f.list)), f.expected);
    }

    const auto spec = HTMLPartText::spec({{"content", "Hi"},
                                          {"size", 2},
                                          {"weight", 50},
                                          {"italic", true},
                                          {"letter", 2},
                                          {"align", "end"},
                                          {"lineH", 10},
                                          {"color", "rgba(255, 0, 0, 0.5)"}},
                                         16);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->size, 4);        // raised to the smallest size
    EXPECT_EQ(spec->weightCSS, 100); // and weight
    EXPECT_TRUE(spec->italic);
    // Spacing is relative to the size after it was raised: 2 / 4 = 0.5, where the given size of 2
    // would have made it 1.
    EXPECT_EQ(spec->letterSpacingEm, 0.5);
    EXPECT_EQ(spec->align, 2);
    EXPECT_TRUE(spec->multiline); // 16 > 1.5 x 10
    EXPECT_EQ(spec->color, Color::rgba(1, 0, 0, 0.5));
    // A record without usable text gives no spec: empty content, a null record and a number as
    // content are each turned down.
    EXPECT_FALSE(HTMLPartText::spec({{"content", ""}}, 10));
    EXPECT_FALSE(HTMLPartText::spec(nullptr, 10));
    EXPECT_FALSE(HTMLPartText::spec({{"content", 3}}, 10));
}

// Border and padding put the children 4 + 10 = 14 px inside the container. Its outer box is 120 +
// 28 = 148 px wide and 30 + 20 + 28 = 78 px high. The container comes first in the list, then its
// children in page order.
TEST(HTMLParts, PaintedContainerIsAPlateDrawnWithoutItsChildren) {
    const auto r = partsNow(QStringLiteral(
        "<div style=\"border:4px solid #0000ff;padding:10px;width:120px\">"
        "<div style=\"width:40px;height:30px;background:#ff0000\"></div>"
        "<p style=\"margin:0;font:16px/20px system-ui;color:rgba(255, 0, 0, 0.5)\">Hello</p>"
        "</div>"));
    PartFiles cleanup{r};
    ASSERT_EQ(failText(r), QString());
    const Parts &parts = std::get<Parts>(r);
    ASSERT_EQ(parts.size(), 3u);

    const auto &plate = parts[0];
    ASSERT_TRUE(plate.url);
    EXPECT_FALSE(plate.text);
    EXPECT_EQ(plate.fragment.toStdString(),
              "<div style=\"border: 4px solid rgb(0, 0, 255); padding: 10px; width: 148px; "
              "height: 78px;\"></div>");
    // At the page's corner the margin is whole: the crop starts 32 px before the box.
    EXPECT_EQ(plate.x, -32);
    EXPECT_EQ(plate.y, -32);
    EXPECT_EQ(plate.w, 148 + 64);
    EXPECT_EQ(plate.h, 78 + 64);
    const QImage plateImage(plate.url->toLocalFile());
    EXPECT_EQ(plateImage.size(), QSize(212, 142));
    EXPECT_EQ(qAlpha(plateImage.pixel(0, 0)), 0);
    // Two pixels into the 4 px left border, after the 32 px margin. At scale 1 picture pixels and
    // CSS pixels are the same.
    EXPECT_EQ(plateImage.pixelColor(32 + 2, 32 + 30).rgba(), qRgba(0, 0, 255, 255));
    // Where the red child sits the plate is empty.
    EXPECT_EQ(qAlpha(plateImage.pixel(32 + 14 + 20, 32 + 14 + 15)), 0);

    const auto &box = parts[1];
    ASSERT_TRUE(box.url);
    const QImage boxImage(box.url->toLocalFile());
    // The child gets a full 32 px margin too, although it reaches past the parent's edge to -18:
    // the limit is the page's own margin at -32.
    EXPECT_EQ(box.x, 14 - 32);
    EXPECT_EQ(box.w, 40 + 64);
    EXPECT_EQ(boxImage.pixelColor(32 + 20, 32 + 15).rgba(), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(boxImage.pixel(5, 5)), 0);

    const auto &text = parts[2];
    EXPECT_FALSE(text.url);
    ASSERT_TRUE(text.text);
    EXPECT_EQ(text.text->content, QStringLiteral("Hello"));
    EXPECT_FALSE(text.text->family); // system-ui stands for the system font
    EXPECT_EQ(text.text->size, 16);
    EXPECT_EQ(text.text->lineHeightPx, 20);
    EXPECT_FALSE(text.text->multiline);
    EXPECT_EQ(text.text->color.red, 1);
    // The tolerance leaves room for an alpha rounded to 8 bits, such as 128/255 = 0.502.
    EXPECT_NEAR(text.text->color.alpha, 0.5, 0.003);
    // A text piece has the paragraph's own box, without the 32 px that pictures get on each side.
    EXPECT_EQ(text.x, 14);
    EXPECT_EQ(text.y, 14 + 30);
    EXPECT_EQ(text.w, 120);
    EXPECT_EQ(text.h, 20);
}

// With 17 equal boxes the cut still succeeds and gives 16 pieces; having too many is not a
// failure.
TEST(HTMLParts, ChoosesAtMostSixteenAndCutsMarginsAtThePageEdge) {
    QString many;
    for (int i = 0; i < 17; ++i)
        many += QStringLiteral("<div style=\"height:10px;background:#%1\"></div>")
                    .arg(i % 2 ? QStringLiteral("f00") : QStringLiteral("0f0"));
    const auto r = partsNow(many, 60);
    PartFiles cleanup{r};
    ASSERT_EQ(failText(r), QString());
    EXPECT_EQ(std::get<Parts>(r).size(), 16u);

    // Pushed 20 px out of the page to the left: the left margin is cut to 12 px.
    const auto edge = partsNow(QStringLiteral(
        "<div style=\"position:relative;left:-20px;width:50px;height:20px;background:red\"></div>"
        "<div style=\"width:50px;height:20px;background:blue\"></div>"));
    PartFiles cleanupEdge{edge};
    ASSERT_EQ(failText(edge), QString());
    const auto &first = std::get<Parts>(edge)[0];
    EXPECT_EQ(first.x, -32);
    // The box starts at -20, so a full margin would start at -52. Cut at -32 it loses 20 px: 50 +
    // 64 - 20 = 94.
    EXPECT_EQ(first.w, 50 + 64 - 20);
}

TEST(HTMLParts, RefusesFragmentsThatGiveFewerThanTwoPieces) {
    struct Case {
        const char *html;
        const char *fail;
    };
    // The first message means that too few elements qualified, the second that too few pieces came
    // out of the cutting. Text with an inline run counts as one element, a 1 px high paragraph
    // does not count, and a whole document is refused even with two paragraphs.
    const Case cases[] = {
        {"<div style=\"height:40px;background:red\">only <b>one</b></div>",
         "分解できる要素が2つ未満です (decompose なしで追加してください)"},
        {"<p>1</p><p style=\"height:1px;overflow:hidden\">2</p>",
         "分解できる要素が2つ未満です (decompose なしで追加してください)"},
        // two visible boxes, both outside the page: nothing to cut out
        {"<div "
         "style=\"position:absolute;left:-5000px;width:20px;height:20px;background:red\"></div>"
         "<div "
         "style=\"position:absolute;left:-5000px;width:20px;height:20px;background:red\"></div>",
         "分解結果が2要素未満でした"},
        {"<html><body><p>a</p><p>b</p></body></html>",
         "分解できる要素が2つ未満です (decompose なしで追加してください)"},
        // one box cut out before the other is found outside the page: its picture goes again
        {"<div style=\"width:20px;height:20px;background:red\"></div>"
         "<div "
         "style=\"position:absolute;left:-5000px;width:20px;height:20px;background:red\"></div>",
         "分解結果が2要素未満でした"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        // Compared with the count before the cut instead of zero, so files that were already there
        // do not disturb the check.
        const std::size_t filesBefore = HTMLTempFiles::kept(QStringLiteral("pv-html-part-"));
        const auto r = partsNow(QString::fromUtf8(c.html));
        PartFiles cleanup{r};
        EXPECT_EQ(failText(r).toStdString(), c.fail);
        EXPECT_EQ(HTMLTempFiles::kept(QStringLiteral("pv-html-part-")), filesBefore) << "a picture of the failed cut is left";
    }
    EXPECT_FALSE(HTMLRenderer::shared().gate().busy());
}

} // namespace pictavo
