#include "html/HTMLPageDocument.h"

#include <gtest/gtest.h>

namespace pictavo {

namespace {

const char *const wrapperHead = "<!doctype html><html><head><meta charset=\"utf-8\">\n"
                                "<style>html,body{margin:0;padding:0;background:transparent}"
                                "</style>\n</head><body><div id=\"__pvroot\">";

} // namespace

TEST(HTMLPageDocument, WrapsFragmentsAndCompletesDocumentsByteForByte) {
    struct Case {
        const char *html;
        std::string expected;
    };
    const Case cases[] = {
        // a fragment goes into the page unchanged, with no whitespace added around it
        {" <p>x</p>\n", std::string(wrapperHead) + " <p>x</p>\n</div></body></html>"},
        {"", std::string(wrapperHead) + "</div></body></html>"},
        // "<html" anywhere, in any case, even inside a text node, makes a whole document
        {"<p>write &lt;<HTML in text</p>",
         "<meta charset=\"utf-8\"><p>write &lt;<HTML in text</p>"},
        // a document that mentions a charset is loaded as it is
        {"<HTML><head><META CHARSET=latin1></head>x</HTML>",
         "<HTML><head><META CHARSET=latin1></head>x</HTML>"},
        {"<html><body>no head</body></html>",
         "<meta charset=\"utf-8\"><html><body>no head</body></html>"},
        {"<html><head lang=\"ja\"><title>t</title></head></html>",
         "<html><head lang=\"ja\"><meta charset=\"utf-8\"><title>t</title></head></html>"},
        // only the first head tag gets it
        {"<html><HEAD><head></html>", "<html><HEAD><meta charset=\"utf-8\"><head></html>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HTMLPageDocument::make(QString::fromUtf8(c.html)).toStdString(), c.expected);
    }
    EXPECT_TRUE(HTMLPageDocument::isFragment(QStringLiteral("<div>html</div>")));
    EXPECT_FALSE(HTMLPageDocument::isFragment(QStringLiteral("<p><hTmL</p>")));
}

} // namespace pictavo
