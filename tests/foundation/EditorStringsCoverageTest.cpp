#include "foundation/LocalizationTables.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// C++ string-literal escapes as they appear inside LE("...").
QString unescape(const QString& literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar c = literal[++i];
        out += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
    }
    return out;
}

// Every Japanese source text the program passes to LE as a literal; adjacent literals are one
// text, as the compiler joins them.
QSet<QString> sourceTexts() {
    static const QRegularExpression call(QStringLiteral(
        R"re(\bLE\(\s*(?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> texts;
    QDirIterator it(QStringLiteral(PICTAVO_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(f.readAll());
        auto m = call.globalMatch(code);
        while (m.hasNext()) {
            QString text;
            auto pieces = piece.globalMatch(m.next().captured(1));
            while (pieces.hasNext())
                text += pieces.next().captured(1);
            texts.insert(unescape(text));
        }
    }
    return texts;
}

} // namespace

// A text shown through LE without a translation reaches every non-Japanese user in Japanese.
TEST(EditorStrings, EveryTextPassedToLEIsTranslated) {
    const QSet<QString> texts = sourceTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const auto& [language, table] : EditorStrings::tables())
        for (const QString& text : texts)
            EXPECT_TRUE(table->contains(text))
                << AppLanguages::rawValue(language) << " lacks \"" << text.toStdString() << '"';
}
