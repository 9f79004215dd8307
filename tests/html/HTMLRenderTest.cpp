/*
 * Renders single pages to PNG files and checks the reported size against the pixels. The height
 * comes from the content of a fragment, from the scroll height of a whole document, or from the
 * caller when it is fixed. Pictures measure CSS size times scale, so the pixel positions below are
 * doubled at scale 2. The last test covers the rule for measured heights alone, without a page.
 */
#include "HTMLAwait.h"
#include "html/HTMLRenderSize.h"
#include "html/HTMLRenderer.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace pictavo {

using test::awaitHTML;
using test::failText;

using test::renderNow;

TEST(HTMLRender, FragmentBecomesTransparentPngOfItsMeasuredHeight) {
    const auto r = renderNow(QStringLiteral("<div style=\"margin-left:20px;width:40px;height:30px;"
                                            "background:#00ff00\"></div>"),
                             100, 2);
    ASSERT_EQ(failText(r), QString());
    const auto &rendered = std::get<HTMLRenderer::Rendered>(r);
    EXPECT_EQ(rendered.width, 100);
    EXPECT_EQ(rendered.height, 30);
    QImage png(rendered.url.toLocalFile());
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(200, 60));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(png.pixel(190, 30)), 0);
    // The box covers CSS 20 to 60 across, which is pixels 40 to 120, so 80 is its middle and 190
    // above lies to the right of it.
    EXPECT_EQ(png.pixelColor(80, 30).rgba(), qRgba(0, 255, 0, 255));
    // An outside reader sees RGBA, 8 bits a channel.
    QProcess pngcheck;
    // Needs the pngcheck tool on the machine: if it cannot start, waitForFinished returns false
    // and the test stops there.
    pngcheck.start(QStringLiteral("pngcheck"), {QStringLiteral("-v"), rendered.url.toLocalFile()});
    ASSERT_TRUE(pngcheck.waitForFinished(20000));
    EXPECT_EQ(pngcheck.exitCode(), 0);
    EXPECT_TRUE(pngcheck.readAllStandardOutput().contains("32-bit RGB+alpha"));
    QFile::remove(rendered.url.toLocalFile());
}

// A fixed height is the picture's whatever the content: taller content is cut, shorter padded
// with transparency. A height that cannot be rendered fails before any page.
TEST(HTMLRender, FixedHeightOverridesTheMeasuredOne) {
    const QString html =
        QStringLiteral("<div style=\"width:40px;height:90px;background:#0000ff\"></div>");
    // The content is 90 px high, so 30 cuts it and 120 leaves 30 px to pad.
    for (const double height : {30.0, 120.0}) {
        const auto r = test::awaitHTML<HTMLRenderer::Rendered>([&](auto done) {
            HTMLRenderer::shared().render(html, 100, height, 2, std::move(done));
        });
        ASSERT_TRUE(r);
        ASSERT_EQ(failText(*r), QString());
        const auto &rendered = std::get<HTMLRenderer::Rendered>(*r);
        EXPECT_EQ(rendered.height, height);
        const QImage png(rendered.url.toLocalFile());
        EXPECT_EQ(png.size(), QSize(200, int(height * 2)));
        // Looks at the bottom row. At height 30 that is row 59, inside the box; at 120 it is row
        // 239, below the box's end at 180.
        EXPECT_EQ(qAlpha(png.pixel(20, png.height() - 1)), height < 90 ? 255 : 0);
        QFile::remove(rendered.url.toLocalFile());
    }
    for (const double bad : {0.0, -5.0, 1e9}) {
        const auto r = test::awaitHTML<HTMLRenderer::Rendered>(
            [&](auto done) { HTMLRenderer::shared().render(html, 100, bad, 2, std::move(done)); });
        ASSERT_TRUE(r);
        // Any failure text will do here; the test only asks that the height is refused.
        EXPECT_NE(failText(*r), QString()) << bad;
    }
}

// A whole document is measured by its scroll heights: one that fits in the first view is as high
// as that view (200), a longer one as long as its content.
TEST(HTMLRender, WholeDocumentsMeasureTheirScrollHeights) {
    // The root element's scroll height is never less than the view's, which is why 50 px of
    // content reports 200 while 333 px reports 333.
    for (const auto &[body, expected] : {std::pair{50, 200}, std::pair{333, 333}}) {
        const auto r = renderNow(
            QStringLiteral("<html><body style=\"margin:0\"><div style=\"height:%1px\"></div>"
                           "</body></html>")
                .arg(body),
            80, 2);
        ASSERT_EQ(failText(r), QString());
        EXPECT_EQ(std::get<HTMLRenderer::Rendered>(r).height, expected) << body;
        test::removeRendered(r);
    }
}

TEST(HTMLRender, MeasuredHeightsAreAtLeastOnePixelAndDefaultWithoutANumber) {
    struct Case {
        std::optional<nlohmann::json> value;
        double expected;
    };
    // Numbers keep their fraction and are raised to 1 if lower. The string "12" is not converted,
    // and a JSON null gives the default just like no value at all.
    const Case cases[] = {
        {nlohmann::json(37.5), 37.5}, {nlohmann::json(0), 1},         {nlohmann::json(-4), 1},
        {nlohmann::json("12"), 200},  {nlohmann::json(nullptr), 200}, {std::nullopt, 200},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HTMLRenderSize::measuredHeight(c.value, 200), c.expected)
            << (c.value ? c.value->dump() : "nothing");
}

} // namespace pictavo
