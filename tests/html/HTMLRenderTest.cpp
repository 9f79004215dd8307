#include "HTMLAwait.h"
#include "html/HTMLRenderer.h"

#include <QFile>
#include <QImage>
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
    EXPECT_EQ(png.pixelColor(80, 30).rgba(), qRgba(0, 255, 0, 255));
    QFile::remove(rendered.url.toLocalFile());
}

} // namespace pictavo
