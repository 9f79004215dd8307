#include "document/text/TextLineBreaks.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>

using namespace pictavo;

namespace {

TEST(TextLineBreaks, MatchQtOnChosenTexts) {
    struct Case {
        const char16_t *text;
        std::vector<int> expected; // empty: only compared with Qt
    };
    const Case cases[] = {
        {u"", {}},
        {u"a\tb \u2014 c", {2, 4, 6, 7}},
        {u"word", {4}},
        {u"two words", {4, 9}},
        {u"  lead and trail  ", {2, 7, 11, 18}},
        {u"well-known (really) e.g. this/that!", {5, 11, 20, 25, 30, 35}},
        {u"stop.(open) comma,(x) end)(again", {}},
        {u"wait!what?yes-no/maybe", {5, 10, 14, 17, 22}},
        {u"quote\"d 'single' #tag &and *star @at _under", {}},
        // Numbers next to punctuation: their breaks depend on the characters around them.
        {u"pi is 3.14, (12) items -5 and 1,000/2 9 ,:9", {}},
        {u"tabs\tand\t\tmore", {}},
        {u"caf\u00e9 na\u00efve \u65e5\u672c\u8a9e\u306e\u6587", {}},
        {u"line\u2028separator and\u00a0no-break", {}},
        {u"$5 %d [x] {y} +1 a<b>c ~ ^ ` \\ |", {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::vector<int> found = TextLineBreaks::opportunities(text);
        EXPECT_EQ(found, TextLineBreaks::opportunitiesFromQt(text));
        if (!c.expected.empty()) {
            EXPECT_EQ(found, c.expected);
        }
    }
}

// Random texts over plain prose (the characters found without Qt's pass), over all of printable
// ASCII and with a few characters beyond it: every one breaks where Qt breaks it.
TEST(TextLineBreaks, MatchQtOnRandomTexts) {
    const std::u16string prose = u"aZm09     .,;:!?'\"-()&*@#_/";
    std::u16string ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii += c;
    const std::u16string mixed = ascii + u"\t\u00e9\u00a0\u2014\u65e5\u200b";
    std::mt19937 random(20261214);
    for (const std::u16string *alphabet : {&prose, &std::as_const(ascii), &mixed}) {
        for (int n = 0; n < 20000; ++n) {
            QString text;
            const int length = 1 + int(random() % 16);
            for (int i = 0; i < length; ++i)
                text += QChar((*alphabet)[random() % alphabet->size()]);
            ASSERT_EQ(TextLineBreaks::opportunities(text), TextLineBreaks::opportunitiesFromQt(text))
                << text.toStdString();
        }
    }
}

} // namespace
