#include "platform/Utf8.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(Utf8, ValidatesWellFormedText) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"日本語 ✓ 😀", true},
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"abc\xE3\x81", false},      // cut short
        {"\x80", false},             // stray continuation byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, SuffixCountsCodePoints) {
    EXPECT_EQ(utf8Suffix("日本語テキスト", 3), "キスト");
    EXPECT_EQ(utf8Suffix("ab", 5), "ab");
    EXPECT_EQ(utf8Suffix("a😀b", 2), "😀b");
    EXPECT_EQ(utf8Suffix("abc", 0), "");
}

TEST(Utf8, PrefixBytesNeverCutsASequence) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"},   {"abc", 2, "ab"},
        {"a日本", 3, "a"},   // 日 takes bytes 1..3: cut before it
        {"a日本", 4, "a日"}, // exactly after it
        {"😀x", 3, ""},       // inside the only four-byte sequence
        {"😀x", 4, "😀"},      {"abc", 0, ""},
    };
    for (const auto &c : cases) {
        const auto cut = utf8PrefixBytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text << " / " << c.maxBytes;
        EXPECT_TRUE(isValidUtf8(cut));
    }
}

TEST(Utf8, SuffixBytesNeverStartsInsideASequence) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"}, {"abc", 2, "bc"}, {"日本a", 4, "本a"}, // exactly the last two characters
        {"日本a", 3, "a"},                                        // would start inside 本
        {"x😀", 3, ""}, // inside the only four-byte sequence
        {"abc", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8SuffixBytes(c.text, c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
}
