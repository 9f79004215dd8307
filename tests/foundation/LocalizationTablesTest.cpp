#include "foundation/LocalizationTables.h"
#include "foundation/localization/TextPool.h"

#include <QRegularExpression>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace pictavo;

namespace {
// The placeholders of a text, in order ("%@", "%d", "%02d", "%04.1f", "%%").
QStringList placeholders(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral("%(%|[-+ 0#]*\\d*(\\.\\d+)?(l{0,2})[@dfsu])"));
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}
} // namespace

TEST(LocalizationTables, EveryLanguageHasEveryIdAndNoEmptyText) {
    const auto &tables = LocalizationTables::tables();
    ASSERT_EQ(tables.size(), 14u);
    const L10nDictionary &en = LocalizationTables::table(AppLanguage::en);
    EXPECT_GE(en.size(), 257);
    for (const auto &[language, table] : tables) {
        const std::string code(AppLanguages::rawValue(language));
        EXPECT_EQ(table->size(), en.size()) << code;
        for (auto it = en.constBegin(); it != en.constEnd(); ++it) {
            ASSERT_TRUE(table->contains(it.key())) << code << " lacks " << it.key().toStdString();
            EXPECT_FALSE(table->value(it.key()).isEmpty()) << code << " " << it.key().toStdString();
        }
    }
}

TEST(LocalizationTables, PlaceholdersMatchInEveryLanguage) {
    const L10nDictionary &en = LocalizationTables::table(AppLanguage::en);
    for (const auto &[language, table] : LocalizationTables::tables())
        for (auto it = table->constBegin(); it != table->constEnd(); ++it)
            EXPECT_EQ(placeholders(it.value()), placeholders(en.value(it.key())))
                << AppLanguages::rawValue(language) << " " << it.key().toStdString();
    EXPECT_EQ(placeholders(en.value("acct.teamSub")), (QStringList{"%@", "%d"}));
}

TEST(EditorStrings, ThirteenLanguagesWithTheSameKeysAndPlaceholders) {
    const auto &tables = EditorStrings::tables();
    ASSERT_EQ(tables.size(), 13u);
    EXPECT_EQ(tables.count(AppLanguage::ja), 0u);
    const L10nDictionary &en = *tables.at(AppLanguage::en);
    for (const auto &[language, table] : tables) {
        EXPECT_EQ(table->size(), en.size());
        for (auto it = en.constBegin(); it != en.constEnd(); ++it) {
            ASSERT_TRUE(table->contains(it.key()));
            const QString text = table->value(it.key());
            EXPECT_FALSE(text.isEmpty());
            // Translations keep the key's placeholders in the key's order.
            EXPECT_EQ(placeholders(text), placeholders(it.key()))
                << AppLanguages::rawValue(language) << " " << it.key().toStdString();
        }
    }
    EXPECT_EQ(tables.at(AppLanguage::de)->value("トラック"), "Spuren");
    EXPECT_EQ(tables.at(AppLanguage::zhHans)->value("%d 文字をコピーしました"), "已拷贝 %d 个字符");
    EXPECT_EQ(placeholders("ダウンロード中… %d%%"), (QStringList{"%d", "%%"}));
    EXPECT_EQ(placeholders("◆ %02d:%04.1f · 補間"), (QStringList{"%02d", "%04.1f"}));
}

// Each language's dictionaries are built when first asked for, and the first asks may come from
// several threads at once (start-up reads strings off the main thread too): every caller gets
// the one dictionary, whole, and the full maps hand out the same ones.
// The compiled-in tables keep their texts in pools: empty texts, texts of one byte and the
// last text must keep their places, and each row must pair its own key and text.
TEST(LocalizationTables, PooledRowsPairEachKeyWithItsText) {
    static constexpr L10nEntry entries[] = {
        {"a.b", "AB"}, {"empty", ""}, {"", "no key"}, {"x", "ü — “y”"}, {"last", "z"}};
    const std::span<const L10nEntry> rows = pooledL10nEntries<entries>();
    ASSERT_EQ(rows.size(), std::size(entries));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(rows[i].key, entries[i].key);
        EXPECT_STREQ(rows[i].text, entries[i].text);
    }
    EXPECT_EQ(pooledL10nEntries<entries>().data(), rows.data()) << "made once, then kept";
}

TEST(LocalizationTables, ALanguageAskedForFromManyThreadsAtOnceIsBuiltOnce) {
    constexpr int threads = 8;
    std::vector<std::array<const L10nDictionary *, AppLanguages::allCases.size()>> ids(threads),
        editor(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &ids, &editor] {
            // Each thread walks the languages from another starting point.
            for (std::size_t k = 0; k < AppLanguages::allCases.size(); ++k) {
                const std::size_t i = (k + std::size_t(t) * 5) % AppLanguages::allCases.size();
                const AppLanguage language = AppLanguages::allCases[i];
                ids[t][i] = &LocalizationTables::table(language);
                editor[t][i] = EditorStrings::table(language);
            }
        });
    for (std::thread &thread : pool)
        thread.join();
    for (std::size_t i = 0; i < AppLanguages::allCases.size(); ++i) {
        const AppLanguage language = AppLanguages::allCases[i];
        SCOPED_TRACE(std::string(AppLanguages::rawValue(language)));
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(ids[t][i], LocalizationTables::tables().at(language));
            if (language == AppLanguage::ja)
                EXPECT_EQ(editor[t][i], nullptr);
            else
                EXPECT_EQ(editor[t][i], EditorStrings::tables().at(language));
        }
        EXPECT_EQ(ids[0][i]->size(), LocalizationTables::table(AppLanguage::en).size());
    }
}

// The program runs on Linux desktops: no text, in any language, sends the user to a menu bar,
// the Accessibility privacy list or a symbol set only a Mac has. Every table is read, the
// Japanese source texts included.
TEST(LocalizationTables, NoTextNamesWhatOnlyAMacHas) {
    const char *const macWords[] = {
        // the menu bar (the tray icon stands in its place)
        "menu bar", "Menüleiste", "barre des menus", "barra de menús", "barra de menus",
        "строке меню", "строки меню", "строка меню", "barra dei menu", "menubalk", "pasku menu",
        "pasek menu", "menü çubu", "메뉴 막대", "菜单栏", "選單列", "メニューバー",
        // the Accessibility privacy pane, by its name (Polish "dostępność" is also "availability")
        "Accessibility", "Bedienungshilfen", "Accessibilité", "Accesibilidad", "Acessibilidade",
        "Универсальный доступ", "Accessibilità", "oegankelijkheid", "Dostępność", "Erişilebilirlik",
        "손쉬운 사용", "辅助功能", "輔助使用", "アクセシビリティ",
        // the privacy pane's application list, and the system's own symbol set
        "don’t see it in the list", "don't see it in the list", "一覧に見当たらない", "SF Symbols",
        "macOS"};
    std::vector<std::pair<std::string, QString>> texts; // (where, text)
    for (const auto &[language, table] : LocalizationTables::tables())
        for (auto it = table->constBegin(); it != table->constEnd(); ++it)
            texts.emplace_back(std::string(AppLanguages::rawValue(language)) + " " +
                                   it.key().toStdString(),
                               it.value());
    for (const auto &[language, table] : EditorStrings::tables())
        for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
            texts.emplace_back("ja source", it.key());
            texts.emplace_back(std::string(AppLanguages::rawValue(language)) + " of " +
                                   it.key().toStdString(),
                               it.value());
        }
    ASSERT_GT(texts.size(), 1000u);
    for (const char *word : macWords)
        for (const auto &[where, text] : texts)
            EXPECT_FALSE(text.contains(QString::fromUtf8(word)))
                << where << ": " << text.toStdString();
}
