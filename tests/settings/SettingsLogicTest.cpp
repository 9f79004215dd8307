/*
 * Tables of inputs and expected results pin down the settings logic that needs no widget: port
 * parsing, key-press rules, usage meters, tab order, general choices and the cheat sheet. The
 * functions are called directly on plain values. The tests of the tabs meet some of the same rules
 * again through real widgets, such as the port range and the order of the tabs.
 */
#include "foundation/KeyCombo.h"
#include "settings/SettingsTab.h"
#include "settings/logic/CheatSheet.h"
#include "settings/logic/GeneralOptions.h"
#include "settings/logic/PortText.h"
#include "settings/logic/RecorderRules.h"
#include "settings/logic/UsageMeter.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A single leading plus and leading zeros are accepted, spaces and fractions are not, and the
// range is 1 to 65535. The long row of nines checks that overflow gives no port instead of a
// wrapped one. 6553 is what is still valid just before 65536 is typed to its end.
TEST(PortText, OnlyWholeNumbersInRangeAreStored) {
    struct Case {
        const char *text;
        std::optional<int> port;
    } cases[] = {
        {"8080", 8080}, {"+8080", 8080},  {"08080", 8080},
        {"1", 1},       {"65535", 65535}, {"0", {}},
        {"65536", {}},  {"-80", {}},      {" 80", {}},
        {"80 ", {}},    {"80.5", {}},     {"abc", {}},
        {"", {}},       {"+", {}},        {"99999999999999999999999", {}},
        {"6553", 6553},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PortText::parse(QString::fromUtf8(c.text)), c.port) << c.text;
}

// The stored number is 64 bits wide and must be checked before it is narrowed: 70000 has to show
// 7777, not the 4464 left after cutting it to 16 bits.
TEST(PortText, StoredValuesOutsideTheRangeShowTheDefault) {
    struct Case {
        std::int64_t stored;
        int shown;
    } cases[] = {{8080, 8080}, {0, 7777}, {70000, 7777}, {-1, 7777}, {65535, 65535}};
    for (const auto &c : cases)
        EXPECT_EQ(PortText::shown(c.stored), c.shown) << c.stored;
}

// Escape cancels even with Ctrl, and Delete removes even with Shift. For a letter, Shift is not
// enough: Shift+A (0x20000) is rejected, Ctrl+Shift+A (0x100000 | 0x20000 = 0x120000) is accepted.
// The function keys tried here need no modifier, while bare Kana and Eisu are rejected. Key 0 is
// A, so zero cannot stand for "no key".
TEST(RecorderRules, DecidesEachPress) {
    using D = RecorderRules::Decision;
    struct Case {
        const char *what;
        std::uint16_t key;
        std::uint64_t flags;
        D decision;
    } cases[] = {
        {"Escape", 53, 0, D::cancel},
        {"Ctrl+Escape cancels, it is not recorded", 53, 0x100000, D::cancel},
        {"Backspace", 51, 0, D::remove},
        {"Delete", 117, 0x20000, D::remove},
        {"A alone", 0, 0, D::reject},
        {"Shift+A", 0, 0x20000, D::reject},
        {"Ctrl+Shift+A", 0, 0x120000, D::accept},
        {"Super+Shift+A", 0, 0x60000, D::accept},
        {"Alt+A", 0, 0x80000, D::accept},
        {"F5 alone", 96, 0, D::accept},
        {"F1 alone", 122, 0, D::accept},
        {"F20 alone", 90, 0, D::accept},
        {"bare Kana", 104, 0, D::reject},
        {"bare Eisu", 102, 0, D::reject},
        {"Ctrl+Kana", 104, 0x100000, D::accept},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecorderRules::decide(c.key, c.flags), c.decision) << c.what;
}

TEST(RecorderRules, KeepsOnlyTheFourModifiers) {
    // Caps Lock (0x10000), the numeric pad (0x200000) and the function flag (0x800000) go.
    EXPECT_EQ(RecorderRules::stored(0x100000 | 0x10000 | 0x200000 | 0x800000), 0x100000u);
    // 0x1E0000 is the four kept bits together: 0x20000 + 0x40000 + 0x80000 + 0x100000.
    EXPECT_EQ(RecorderRules::stored(0x1E0000), 0x1E0000u);
}

// The fraction is not capped: 1500000 of 1000000 gives 1.5 and 150%. A limit of 0 gives fraction 0
// in place of a division by zero, so 3 of 0 keeps the accent tint. Rounding touches the text
// alone: 5 / 1000 stays 0.005 but reads 1%.
TEST(UsageMeter, DetailsFractionsAndTints) {
    using T = UsageMeter::Tint;
    struct Case {
        const char *what;
        UsageMeter::Meter meter;
        const char *detail;
        double fraction;
        T tint;
    } cases[] = {
        {"3 of 10", UsageMeter::images(3, 10), "3 / 10", 0.3, T::accent},
        {"8 of 10", UsageMeter::images(8, 10), "8 / 10", 0.8, T::orange},
        {"10 of 10", UsageMeter::images(10, 10), "10 / 10", 1.0, T::red},
        {"limit 0", UsageMeter::images(3, 0), "3 / 0", 0.0, T::accent},
        {"cost half a percent", UsageMeter::cost(5, 1000), "1%", 0.005, T::accent},
        {"cost over", UsageMeter::cost(1500000, 1000000), "150%", 1.5, T::red},
        {"cost limit 0", UsageMeter::cost(10, 0), "0%", 0.0, T::accent},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.meter.detail, QString::fromUtf8(c.detail)) << c.what;
        EXPECT_DOUBLE_EQ(c.meter.fraction, c.fraction) << c.what;
        EXPECT_EQ(UsageMeter::tint(c.meter.fraction), c.tint) << c.what;
    }
}

// A small positive fraction is raised to a width of 4 so that it can be seen: 0.005 of 200 would
// be 1. Above 1.0 the fill stops at the full width, and zero or less draws nothing.
TEST(UsageMeter, FillWidths) {
    struct Case {
        double fraction, width, fill;
    } cases[] = {{0.001, 200, 4}, {0.005, 200, 4}, {0, 200, 0},    {-1, 200, 0},
                 {0.8, 200, 160}, {1.0, 200, 200}, {1.3, 200, 200}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(UsageMeter::fillWidth(c.fraction, c.width), c.fill) << c.fraction;
}

TEST(SettingsTabs, IndicesClampAndRawValuesRoundTrip) {
    EXPECT_EQ(SettingsTabs::atClampedIndex(-3), SettingsTab::general);
    EXPECT_EQ(SettingsTabs::atClampedIndex(99), SettingsTab::about);
    EXPECT_EQ(SettingsTabs::atClampedIndex(5), SettingsTab::mcp);
    for (SettingsTab t : SettingsTabs::allCases)
        EXPECT_EQ(SettingsTabs::fromRaw(SettingsTabs::rawValue(t)), t);
    EXPECT_EQ(SettingsTabs::fromRaw("General"), std::nullopt);
    std::vector<std::string_view> divided;
    for (SettingsTab t : SettingsTabs::allCases)
        if (SettingsTabs::dividerAbove(t))
            divided.push_back(SettingsTabs::rawValue(t));
    EXPECT_EQ(divided, (std::vector<std::string_view>{"shortcuts", "mcp", "permissions",
                                                      "cheatsheet", "account"}));
}

TEST(GeneralOptions, DateFormatChoicesAndSamples) {
    // 2025-03-14 15:09:26 UTC; samples render in the local zone, so only the shape is fixed.
    const double millis = 1741964966000.0;
    struct Case {
        std::string current;
        std::size_t count;
    } cases[] = {{"", 6}, {"yyyy-MM-dd HH.mm.ss", 6}, {"yyyy/MM/dd", 7}};
    for (const auto &c : cases) {
        const auto opts = GeneralOptions::dateFormatOptions(c.current, millis);
        ASSERT_EQ(opts.size(), c.count) << c.current;
        // A format that is not built in is kept as an extra last choice, 6 + 1 = 7; a built-in one
        // adds no duplicate.
        if (c.count == 7) {
            EXPECT_EQ(opts.back().first, c.current);
        }
    }
    const auto opts = GeneralOptions::dateFormatOptions("", millis);
    const QString twelveHour = opts[4].second;
    EXPECT_TRUE(twelveHour.endsWith("AM") || twelveHour.endsWith("PM")) << twelveHour.toStdString();
    // The last digit of the day is left out because the local zone decides between the 14th and
    // the 15th.
    EXPECT_TRUE(opts[3].second.startsWith("2025031")) << opts[3].second.toStdString();
}

TEST(GeneralOptions, LanguagesStartWithTheSystemDefault) {
    const auto langs = GeneralOptions::languageOptions();
    ASSERT_EQ(langs.size(), 15u);
    EXPECT_TRUE(langs.front().first.isEmpty());
    EXPECT_EQ(langs[2].first, "ja");
    EXPECT_EQ(langs[2].second, QString::fromUtf8("日本語"));
    EXPECT_EQ(langs.back().first, "tr");
}

// Ctrl comes first, then Shift or Alt, whatever the order of the symbols: ⇧⌘S becomes
// Ctrl+Shift+S. A modifier standing alone stays a symbol.
TEST(CheatSheet, CapsNameTheLinuxModifiers) {
    struct Case {
        const char *mac, *linux;
    } cases[] = {{"⌘S", "Ctrl+S"}, {"⇧⌘S", "Ctrl+Shift+S"}, {"⌥⌘B", "Ctrl+Alt+B"},
                 {"⌘−", "Ctrl+−"}, {"⇧⇥", "Shift+⇥"},       {"⇥", "⇥"},
                 {"esc", "esc"},   {"1–9", "1–9"},          {"⇧", "⇧"}};
    for (const auto &c : cases)
        EXPECT_EQ(CheatSheet::linuxKeyCap(QString::fromUtf8(c.mac)), QString::fromUtf8(c.linux))
            << c.mac;
    const auto s = CheatSheet::sections();
    std::vector<std::size_t> sizes;
    for (const auto &sec : s)
        sizes.push_back(sec.items.size());
    // The checks below address entries by position, so adding or moving an entry shifts them.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{7, 15, 13, 4, 7}));
    EXPECT_EQ(s[2].items[1].keys, (QStringList{"Ctrl+X", "Ctrl+C", "Ctrl+V"}));
    // Video mode's split, range removal and ripple delete, as the window runs them.
    EXPECT_EQ(s[4].items[2].keys, QStringList{"Ctrl+B"});
    ASSERT_EQ(s[4].items[3].keys.size(), 1);
    const QString range = s[4].items[3].keys[0];
    EXPECT_TRUE(range.contains("Shift") && range.contains("Alt") && range.endsWith("+B"))
        << range.toStdString();
    EXPECT_EQ(s[4].items[4].keys, QStringList{"Shift+Del"});
}

} // namespace
} // namespace pictavo
