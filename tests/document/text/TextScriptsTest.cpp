#include "document/text/TextScripts.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The one-pass answer for ASCII texts must be what the per-unit pass gives every unit.
TEST(TextScripts, AsciiTextsTakeTheScriptEveryUnitHas) {
    const char16_t *const texts[] = {
        u"Hello",
        u"  leading spaces and trailing   ",
        u"0123456789 0000000000", // no letter: common, not Latin
        u"(1.5) -- !?",
        u"tab\tseparated\tcolumns",
        u"\x01\x1f control then a",
        u"9 lives",
        u"z",
        u"@",
        u"[`{ brackets around letters }`]",
    };
    for (const char16_t *t : texts) {
        const QString text = QString::fromUtf16(t);
        std::vector<hb_script_t> units;
        TextScripts::perUnit(text, units);
        const std::optional<hb_script_t> one = TextScripts::ofAscii(text);
        ASSERT_TRUE(one.has_value()) << text.toStdString();
        for (std::size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(units[i], *one) << text.toStdString() << " at " << i;
    }
}

TEST(TextScripts, OtherTextsHaveNoOneScript) {
    const char16_t *const texts[] = {
        u"caf\u00e9",                   // Latin, but not ASCII
        u"\u65e5\u672c\u8a9e and more", // CJK before Latin
        u"abc \u05e9\u05dc\u05d5\u05dd", // right to left after Latin
        u"smile \U0001F600",            // an emoji (a surrogate pair)
        u"soft\u00adhyphen",
        u"\u0080",
    };
    for (const char16_t *t : texts)
        EXPECT_FALSE(TextScripts::ofAscii(QString::fromUtf16(t)).has_value())
            << QString::fromUtf16(t).toStdString();
    // Mixed scripts stay per unit: the Hebrew word is not Latin, the space before it is.
    const QString mixed = QString::fromUtf16(u"abc \u05e9\u05dc");
    std::vector<hb_script_t> units;
    TextScripts::perUnit(mixed, units);
    EXPECT_EQ(units[3], HB_SCRIPT_LATIN);
    EXPECT_EQ(units[4], HB_SCRIPT_HEBREW);
}

TEST(TextScripts, EmptyText) {
    std::vector<hb_script_t> units{HB_SCRIPT_LATIN};
    TextScripts::perUnit(QString(), units);
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(TextScripts::ofAscii(QString()), HB_SCRIPT_COMMON);
}

} // namespace
