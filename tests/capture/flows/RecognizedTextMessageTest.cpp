/*
 * Checks the text functions behind the message shown after text recognition: link counting,
 * character counting, the clipboard form and the toast that combines the counts.
 */
#include "capture/flows/RecognizedTextMessage.h"

#include "../../kit/SourceLanguage.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(RecognizedTextMessage, LinksAreCountedOnceEach) {
    struct Case {
        const char *text;
        int links;
    };
    const Case cases[] = {
        {"Hello https://example.com", 1},
        {"see http://a.org/x?y=1 and https://b.net", 2},
        {"www.example.org and mail me at someone@example.co.jp", 2},
        {"mailto:someone@example.com", 1},
        {"https://www.example.com/path", 1},
        {"no links here. just.dots and @handles", 0},
        {"ftp://files.example.com\nwww.second.example", 2},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecognizedTextMessage::linkCount(QString::fromUtf8(c.text)), c.links) << c.text;
}

TEST(RecognizedTextMessage, CharactersAreWhatAReaderCountsAndLineBreaksFollowTheSetting) {
    EXPECT_EQ(RecognizedTextMessage::characterCount(QString::fromUtf8("abc")), 3);
    EXPECT_EQ(RecognizedTextMessage::characterCount(QString::fromUtf8("日本語")), 3);
    // A letter with a combining accent is one character; below, a flag made of two code points and
    // a thumb with a skin tone make two.
    EXPECT_EQ(RecognizedTextMessage::characterCount(QString::fromUtf8("e\u0301")), 1);
    EXPECT_EQ(RecognizedTextMessage::characterCount(QString::fromUtf8("🇯🇵👍🏽")), 2);
    EXPECT_EQ(RecognizedTextMessage::clipboardText("one\ntwo\nthree", false), "one two three");
    EXPECT_EQ(RecognizedTextMessage::clipboardText("one\ntwo\nthree", true), "one\ntwo\nthree");

    const test::SourceLanguage japanese;
    // "Hello " is 6 characters and the address 19, hence 25.
    EXPECT_EQ(RecognizedTextMessage::toast("Hello https://example.com", true),
              QString::fromUtf8("25 文字をコピーしました (リンク 1 件を検出)"));
    EXPECT_EQ(RecognizedTextMessage::toast("Hello https://example.com", false),
              QString::fromUtf8("25 文字をコピーしました"));
    EXPECT_EQ(RecognizedTextMessage::toast("Hello", true),
              QString::fromUtf8("5 文字をコピーしました"));
}
