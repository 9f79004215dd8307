/*
 * Checks how a key combination becomes text and JSON, and how shortcut actions are titled and
 * grouped. The key tests pass numeric codes and modifier bits and need no setup. The action tests
 * read titles through the shared interface language, so each one sets that language through a
 * scope object that puts the old one back.
 */
#include "foundation/KeyCombo.h"
#include "foundation/Localization.h"
#include "foundation/ShortcutAction.h"

#include <gtest/gtest.h>
#include <set>

using namespace pictavo;

// Labels name the keys the grab waits for: command is Ctrl, control is Super, option is Alt.
TEST(KeyCombo, DisplayNamesTheLinuxKeysSuperCtrlAltShift) {
    // The bits are tested singly and summed: 0x1E0000 is 0x100000 (Ctrl) + 0x80000 (Alt) + 0x40000
    // (Super) + 0x20000 (Shift). The order drawn is fixed, whatever the order of the bits.
    const struct {
        std::uint64_t mods;
        std::uint16_t key;
        const char *display;
    } cases[] = {
        {0x40000 | 0x20000 | 0x100000, 96, "Super+Ctrl+Shift+F5"},
        {0x1E0000, 122, "Super+Ctrl+Alt+Shift+F1"},
        {0x120000, 96, "Ctrl+Shift+F5"},
        {0x120000, 19, "Ctrl+Shift+2"},
        {0x80000, 49, "Alt+Space"},
        {0, 90, "F20"},
        {0x100000 | 0x1000000, 36, "Ctrl+Return"}, // other bits draw nothing
        {0x20000, 0x1063, "Shift+Print"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyCombo({c.key, c.mods}).display(), QString::fromUtf8(c.display)) << c.display;
    const QStringList parts = KeyCombo{122, 0x1E0000}.displayParts();
    EXPECT_EQ(parts, (QStringList{"Super", "Ctrl", "Alt", "Shift", "F1"}));
    EXPECT_EQ(KeyCombo({19, 0x120000}).displayParts(), (QStringList{"Ctrl", "Shift", "2"}));
    // Key code 0 is the A key, so zero must not be taken to mean "no key".
    EXPECT_EQ(KeyCombo({0, 0}).displayParts(), QStringList{"A"});
}

// Three sources of a name are covered in turn: fixed names, the character the layout gives, and
// "Key" plus the number for a code neither knows, up to 65535, the largest 16-bit value.
TEST(KeyCombo, KeyNamesSpecialKeysLayoutCharactersAndFallback) {
    const struct {
        std::uint16_t code;
        const char *name;
    } cases[] = {{49, "Space"},
                 {36, "Return"},
                 {48, "Tab"},
                 {51, "Backspace"},
                 {53, "Esc"},
                 {117, "Delete"},
                 {123, "←"},
                 {126, "↑"},
                 {115, "Home"},
                 {121, "Page Down"},
                 {122, "F1"},
                 {80, "F19"},
                 {76, "Enter"},
                 {0x1063, "Print"},
                 // Through the (US) layout, upper-cased.
                 {0, "A"},
                 {6, "Z"},
                 {18, "1"},
                 {29, "0"},
                 {27, "-"},
                 {41, ";"},
                 {50, "`"},
                 {90, "F20"},
                 // No key at all.
                 {52, "Key52"},
                 {200, "Key200"},
                 {65535, "Key65535"}};
    for (const auto &c : cases)
        EXPECT_EQ(KeyCombo::keyName(c.code), QString::fromUtf8(c.name)) << c.code;
}

// 0x1063 is 4195, far above the one-byte codes used elsewhere, so the stored form must keep the
// full 16 bits.
TEST(KeyCombo, PrivateKeyCodesSurviveTheStoredForm) {
    const KeyCombo print{0x1063, 0x20000};
    const auto back = KeyCombo::fromJson(print.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, print);
    EXPECT_EQ(back->display(), QStringLiteral("Shift+Print"));
}

TEST(KeyCombo, FunctionKeyCodesAreTheTwentyFunctionKeys) {
    // The set drops duplicates, so a size of 20 shows that no code is repeated. The loop then ties
    // position to name: index 0 must be F1, index 19 F20.
    const std::set<std::uint16_t> codes(KeyCombo::fKeyCodes.begin(), KeyCombo::fKeyCodes.end());
    EXPECT_EQ(codes.size(), 20u);
    for (std::size_t i = 0; i < KeyCombo::fKeyCodes.size(); ++i)
        EXPECT_EQ(KeyCombo::keyName(KeyCombo::fKeyCodes[i]), QStringLiteral("F%1").arg(i + 1));
    EXPECT_EQ(codes.count(36), 0u);
}

namespace {
// Switches the process-wide language for one block. The destructor restores it even when a fatal
// assertion leaves the test early.
class HotKeyLanguageScope {
public:
    // The old language is read in the initialiser, before the body replaces it.
    explicit HotKeyLanguageScope(AppLanguage l) : saved_(L10n::shared().language()) {
        L10n::shared().setLanguage(l);
    }
    ~HotKeyLanguageScope() { L10n::shared().setLanguage(saved_); }

private:
    AppLanguage saved_;
};
} // namespace

TEST(ShortcutAction, TitlesFollowTheInterfaceLanguage) {
    using A = ShortcutAction;
    const struct {
        A action;
        const char *en;
        const char *ja;
    } cases[] = {
        {A::captureOCR, "Recognize Text (OCR)", "テキストを認識 (OCR)"},
        {A::blankCanvas, "New Blank Canvas", "空白キャンバスを新規作成"},
        {A::showHUDMenu, "Show HUD Menu", "HUD メニューを表示"},
        {A::toggleRecordGIF, "Record / Stop GIF", "GIF を録画 / 停止"},
    };
    for (const auto &c : cases) {
        {
            // The inner block ends the English scope before the Japanese one starts, so the scopes
            // never overlap and each restores the right language.
            HotKeyLanguageScope en(AppLanguage::en);
            EXPECT_EQ(ShortcutActions::title(c.action), QString::fromUtf8(c.en));
        }
        HotKeyLanguageScope ja(AppLanguage::ja);
        EXPECT_EQ(ShortcutActions::title(c.action), QString::fromUtf8(c.ja));
    }
    HotKeyLanguageScope en(AppLanguage::en);
    // A lookup without a text returns its own id, so a title beginning with "hk." means the entry
    // is absent.
    for (A a : ShortcutActions::allCases) // every action has a text of its own
        EXPECT_FALSE(ShortcutActions::title(a).startsWith("hk.")) << ShortcutActions::rawValue(a);
}

TEST(ShortcutAction, GroupsListEveryActionOnceInDeclarationOrder) {
    HotKeyLanguageScope ja(AppLanguage::ja);
    const auto groups = ShortcutActions::groups();
    // Fatal on purpose: the lines below index groups 0 to 2.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, QStringLiteral("一般"));
    EXPECT_EQ(groups[1].first, QStringLiteral("スクリーンショット"));
    EXPECT_EQ(groups[2].first, QStringLiteral("録画"));
    std::vector<ShortcutAction> all;
    for (const auto &g : groups)
        all.insert(all.end(), g.second.begin(), g.second.end());
    // Comparing the joined groups with allCases catches a lost action, a repeated one and a
    // changed order at once.
    EXPECT_EQ(all, std::vector<ShortcutAction>(ShortcutActions::allCases.begin(),
                                               ShortcutActions::allCases.end()));
    EXPECT_EQ(groups[2].second.size(), 2u);
}
