/*
 * Checks the page text and the scripts that HTMLEditPage produces, as strings only: no page is
 * loaded and no script runs. A whole document must come back untouched, while a fragment must be
 * wrapped in the editable root with its padding taken into account.
 */
#include "editor/html/HTMLEditPage.h"

#include "document/Annotation.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation withSource(const QString &source, double padX = 0, double padY = 0) {
    Annotation a(Tool::object, QPointF(0, 0), QPointF(100, 100), Color::rgba(0, 0, 0));
    a.htmlSource = source;
    a.htmlPadX = padX;
    a.htmlPadY = padY;
    return a;
}

TEST(HTMLEditPage, AWholeDocumentLoadsAsItIsInAnyLetterCase) {
    // The paddings of 12 and 7 must leave no trace here, so the result is compared whole. One
    // source opens with a doctype and upper-case tags, the other has an attribute on its html tag.
    for (const QString &source : {QStringLiteral("<!doctype html><HTML><body>x</body></HTML>"),
                                  QStringLiteral("<html lang=\"en\"><p>y</p></html>")})
        EXPECT_EQ(HTMLEditPage::document(withSource(source, 12, 7), 300), source);
}

TEST(HTMLEditPage, AFragmentSitsInTheEditableRootMovedInByItsPadding) {
    const QString source = QStringLiteral("<div class=\"a\">Hello <b>you</b></div>");
    // The fractions are chosen to show the rounding: -12.7 must become -12, where rounding down
    // would give -13. The width is cut after the subtraction; cutting the paddings to 50 first
    // would give 200, not 198.
    const QString page = HTMLEditPage::document(withSource(source, 50.9, -12.7), 300.6);
    EXPECT_TRUE(page.contains(QStringLiteral("<div id=\"__pvroot\">") + source + "</div>"));
    // The page less both paddings, each cut toward zero: 300.6 - 101.8 = 198.8.
    EXPECT_TRUE(page.contains(QStringLiteral("width:198px;transform:translate(50px, -12px)}")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("repeating-conic-gradient(#3c3c3e 0% 25%, #2c2c2e 0% 50%)")));
    EXPECT_TRUE(page.contains(QStringLiteral("caret-color:#409cff")));
}

TEST(HTMLEditPage, PlayAndStopScriptsDiffer) {
    EXPECT_TRUE(HTMLEditPage::playScript(true).contains(QStringLiteral("a.play()")));
    const QString stop = HTMLEditPage::playScript(false);
    // Stopping also rewinds, so the page goes back to its first frame and does not freeze midway.
    EXPECT_TRUE(stop.contains(QStringLiteral("a.currentTime = 0")));
    EXPECT_TRUE(stop.contains(QStringLiteral("a.pause()")));
}

} // namespace
} // namespace pictavo
