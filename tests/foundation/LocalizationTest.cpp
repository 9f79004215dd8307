/*
 * Checks the path from a language code to the text on screen: parsing codes, picking a language
 * from the system's preferences, looking up texts by id or by Japanese source, and storing the
 * choice. Texts are read through the shared L10n object, while the tests of applying and creating
 * build their own over a private store. Applying a code also changes the framework's language,
 * which is state of the whole process.
 */
#include "foundation/Localization.h"
#include "TestEnvironment.h"
#include "foundation/FrameworkLanguage.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {
// Sets the shared language for one test and restores it afterwards.
class LanguageScope {
public:
    // The current language is saved before the body changes it; the destructor then restores it
    // however often the test switches in between.
    explicit LanguageScope(AppLanguage l) : saved_(L10n::shared().language()) {
        L10n::shared().setLanguage(l);
    }
    ~LanguageScope() { L10n::shared().setLanguage(saved_); }

private:
    AppLanguage saved_;
};
} // namespace

TEST(AppLanguage, RawValuesAreExact) {
    EXPECT_EQ(AppLanguages::fromRaw("pt-BR"), AppLanguage::ptBR);
    EXPECT_EQ(AppLanguages::fromRaw("zh-Hant"), AppLanguage::zhHant);
    // Codes match whole and by exact case: a bare "pt", other capitals or a leading blank name no
    // language.
    for (const char *bad : {"pt-br", "PT-BR", "pt", "zh", "jp", "", " en"})
        EXPECT_EQ(AppLanguages::fromRaw(bad), std::nullopt) << bad;
    for (AppLanguage l : AppLanguages::allCases)
        EXPECT_EQ(AppLanguages::fromRaw(AppLanguages::rawValue(l)), l);
    EXPECT_EQ(AppLanguages::visionOCRCode(AppLanguage::ja), "ja-JP");
    EXPECT_EQ(AppLanguages::visionOCRCode(AppLanguage::zhHans), "zh-Hans");
}

// The first entry that maps to a supported language wins: "sv-SE" is skipped, and "pt-PT" gives
// Brazilian Portuguese. For Chinese the region outranks the script, so "zh-Hans-MO" is
// Traditional. Underscores, an encoding suffix and capitals are accepted, and English is the
// result when nothing matches or the list is empty.
TEST(AppLanguage, SystemDefaultFromPreferredLanguages) {
    struct Case {
        std::vector<std::string> preferred;
        AppLanguage expected;
    } cases[] = {
        {{"sv-SE", "pt-PT"}, AppLanguage::ptBR},
        {{"zh-Hant-TW"}, AppLanguage::zhHant},
        {{"zh-HK"}, AppLanguage::zhHant},
        {{"zh-Hans-MO"}, AppLanguage::zhHant},
        {{"zh_TW.UTF-8"}, AppLanguage::zhHant},
        {{"zh-Hans-CN"}, AppLanguage::zhHans},
        {{"zh"}, AppLanguage::zhHans},
        {{"sv-SE", "nb-NO"}, AppLanguage::en},
        {{"en-GB", "ja-JP"}, AppLanguage::en},
        {{"de_DE.UTF-8"}, AppLanguage::de},
        {{"TR"}, AppLanguage::tr},
        {{}, AppLanguage::en},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppLanguages::fromPreferredLanguages(c.preferred), c.expected)
            << (c.preferred.empty() ? "" : c.preferred[0]);
}

TEST(AppLanguage, SystemPreferredLanguagesStartWithTheLanguageList) {
    // LANGUAGE is a colon-separated list in order of preference; the final 1 replaces a value
    // already set.
    setenv("LANGUAGE", "nl:fr", 1);
    const auto list = AppLanguages::systemPreferredLanguages();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], "nl");
    EXPECT_EQ(list[1], "fr");
    EXPECT_EQ(AppLanguages::systemDefault(), AppLanguage::nl);
    unsetenv("LANGUAGE");
}

TEST(LE, TranslatesAndFormats) {
    {
        LanguageScope ja(AppLanguage::ja);
        // In Japanese the key is itself the text, so it comes back unchanged.
        EXPECT_EQ(LE("保存しました"), "保存しました");
        EXPECT_EQ(LE("%d 文字をコピーしました", 5), "5 文字をコピーしました");
    }
    {
        LanguageScope de(AppLanguage::de);
        EXPECT_EQ(LE("保存しました"), "Gespeichert");
        // Not in the table: the Japanese source, never English.
        EXPECT_EQ(LE("未翻訳のテキスト"), "未翻訳のテキスト");
        // The translation is chosen first and the arguments are filled into it, not into the
        // Japanese key.
        EXPECT_EQ(LE("%d 文字をコピーしました", 5), "5 Zeichen kopiert");
    }
    {
        LanguageScope en(AppLanguage::en);
        // Without arguments nothing is formatted: both percent signs stay.
        EXPECT_EQ(LE("ダウンロード中… %d%%"), "Downloading… %d%%");
        EXPECT_EQ(LE("ダウンロード中… %d%%", 40), "Downloading… 40%");
        // Keys are whole strings: the leading blank belongs to the key.
        EXPECT_EQ(LE(" (リンク %d 件を検出)", 2), " (2 links detected)");
        // A key that is not in the table is still formatted, here in its Japanese form.
        EXPECT_EQ(LE("(リンク %d 件を検出)", 2), "(リンク 2 件を検出)");
        // "%02d" pads 1 to "01", and "%04.1f" pads 2.5 to four characters, "02.5".
        EXPECT_EQ(LE("◆ %02d:%04.1f · 補間", 1, 2.5), "◆ 01:02.5 · Interpolated");
        EXPECT_EQ(LE("%@ ×%d", "Arrow", 2), "Arrow ×2");
    }
    {
        LanguageScope zh(AppLanguage::zhHans);
        EXPECT_EQ(LE("トラック"), "轨道");
    }
}

TEST(L10n, StringFallsBackToEnglishThenTheId) {
    LanguageScope de(AppLanguage::de);
    EXPECT_EQ(L10n::shared().string("common.systemDefault"), "Systemstandard");
    for (AppLanguage l : AppLanguages::allCases) {
        L10n::shared().setLanguage(l);
        // An unknown id comes back as it is in every language, which makes an absent entry visible
        // instead of blank.
        EXPECT_EQ(L10n::shared().string("no.such.id"), "no.such.id");
    }
    L10n::shared().setLanguage(AppLanguage::ja);
    EXPECT_EQ(L10n::shared().string("lang.relaunchTitle"), "言語を変更しました");
    L10n::shared().setLanguage(AppLanguage::en);
    EXPECT_EQ(L10n::shared().string("shot.ocrAuto"), "Auto (app language + English)");
}

TEST(L10n, ApplySynchronisesTheSystemOverride) {
    Defaults d(test::tempHome() / "l10n-apply.json");
    L10n l10n(d);
    std::vector<AppLanguage> seen;
    l10n.observe([&](AppLanguage l) { seen.push_back(l); });

    l10n.apply(std::string("fr"));
    EXPECT_EQ(l10n.language(), AppLanguage::fr);
    EXPECT_EQ(d.array("AppleLanguages"), nlohmann::json::array({"fr"}));
    EXPECT_EQ(FrameworkLanguage::code(), "fr");

    // No code and an unknown code must act alike: the system's language is used, and both the
    // stored override and the framework's code are cleared rather than left at "fr".
    for (const std::optional<std::string> &code :
         {std::optional<std::string>(), std::optional<std::string>("xx")}) {
        l10n.apply(code);
        EXPECT_EQ(l10n.language(), AppLanguages::systemDefault());
        EXPECT_FALSE(d.has("AppleLanguages"));
        EXPECT_EQ(FrameworkLanguage::code(), std::nullopt);
    }
    // Every apply notifies, even the third, which picks the same system language as the second.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], AppLanguage::fr);
}

TEST(L10n, CreationReadsTheStoredLanguageCode) {
    struct Case {
        const char *stored;
        std::optional<AppLanguage> expected; // none: the system default
        bool overrideSet;
    } cases[] = {
        {"ko", AppLanguage::ko, true},
        {"pt-br", std::nullopt, false}, // lower case names no language
        {nullptr, std::nullopt, false},
    };
    // Numbers the store files, so no case reads what the one before it wrote.
    int n = 0;
    for (const auto &c : cases) {
        Defaults d(test::tempHome() / ("l10n-create-" + std::to_string(n++) + ".json"));
        // An old override is planted first: creation must remove it when the stored code names no
        // language, not merely avoid writing one.
        d.setArray("AppleLanguages", nlohmann::json::array({"stale"}));
        if (c.stored)
            d.setString("languageCode", c.stored);
        L10n l10n(d);
        EXPECT_EQ(l10n.language(), c.expected.value_or(AppLanguages::systemDefault()));
        EXPECT_EQ(d.has("AppleLanguages"), c.overrideSet);
    }
}
