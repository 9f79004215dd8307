/*
 * Checks that the framework's own texts, read here through Qt's translate call, follow a language
 * code chosen at run time. One group looks at the parts: the ordered catalogue names tried for a
 * code, and the translator lookup with its cache. The last test joins them, installing once,
 * switching codes and reading "Cancel" after each switch. Code and cache belong to the process, so
 * earlier tests can influence later ones.
 */
#include "foundation/FrameworkLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
QString qtFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString cancelText() {
    // Events still queued are handled before the lookup, so the text reflects whatever they
    // change.
    QCoreApplication::processEvents();
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

TEST(FrameworkLanguage, CandidateNamesInOrder) {
    struct Case {
        const char *code;
        std::vector<std::string> expected;
    } cases[] = {
        {"pt-BR", {"pt-BR", "pt"}},
        {"zh-Hant", {"zh-Hant", "zh"}},
        {"en", {"en", "Base"}},
        {"ja", {"ja"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrameworkLanguage::candidateNames(c.code), c.expected) << c.code;
}

TEST(FrameworkLanguage, CatalogueLookupIsCachedPerFolderAndCode) {
    // Counted relative to what earlier tests left; the +2 holds only while de and fr are not
    // cached yet.
    const std::size_t before = FrameworkLanguage::cacheSize();
    const QTranslator *de = FrameworkLanguage::lproj(qtFolder(), "qtbase", "de");
    ASSERT_NE(de, nullptr) << "Qt's German translations are not installed";
    EXPECT_EQ(FrameworkLanguage::lproj(qtFolder(), "qtbase", "de"), de);
    const QTranslator *fr = FrameworkLanguage::lproj(qtFolder(), "qtbase", "fr");
    EXPECT_NE(fr, nullptr);
    EXPECT_NE(fr, de);
    EXPECT_EQ(FrameworkLanguage::cacheSize(), before + 2);

    // A miss stores nothing, so the next lookup searches again.
    EXPECT_EQ(FrameworkLanguage::lproj("/nonexistent", "qtbase", "de"), nullptr);
    EXPECT_EQ(FrameworkLanguage::lproj(qtFolder(), "qtbase", "xx-YY"), nullptr);
    EXPECT_EQ(FrameworkLanguage::cacheSize(), before + 2);

    // "pt-BR" is served by Qt's pt_BR catalogue; "zh-Hant" by zh_TW.
    EXPECT_NE(FrameworkLanguage::lproj(qtFolder(), "qtbase", "zh-Hant"), nullptr);
}

TEST(FrameworkLanguage, FrameworkTextsFollowTheCodeAndReturn) {
    FrameworkLanguage::installOnce();
    // Clearing the code gives a known start: with none set, the source text "Cancel" comes back.
    FrameworkLanguage::setCode(std::nullopt);
    const QString original = cancelText();
    EXPECT_EQ(original, "Cancel");

    FrameworkLanguage::setCode(std::string("de"));
    EXPECT_EQ(cancelText(), "Abbrechen");
    FrameworkLanguage::setCode(std::string("ja"));
    EXPECT_EQ(cancelText(), "キャンセル");
    FrameworkLanguage::setCode(std::string("en"));
    EXPECT_EQ(cancelText(), original);
    FrameworkLanguage::setCode(std::nullopt);
    EXPECT_EQ(cancelText(), original);
}
