#include "foundation/LocalizationTables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace pictavo;

namespace {

struct Literal {
    QString text; // adjacent literals joined, escapes resolved
    int line;
};

// Resolves the escapes a C++ literal may hold (the ones this code base writes).
QString unescape(const QString &body) {
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const QChar c = body[++i];
        out += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == '0' ? QChar(0) : c;
    }
    return out;
}

// Every string literal of a C++ source, comments and character literals skipped; literals
// separated only by blanks are one text, as the compiler joins them. Raw strings are read whole.
std::vector<Literal> stringLiterals(const QString &code) {
    std::vector<Literal> out;
    bool joinable = false; // only blanks since the last literal
    int line = 1;
    const qsizetype n = code.size();
    const auto add = [&](const QString &text, int at) {
        if (joinable && !out.empty())
            out.back().text += text;
        else
            out.push_back({text, at});
        joinable = true;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        if (c == '\n')
            ++line;
        if (c == '/' && i + 1 < n && code[i + 1] == '/') {
            while (i < n && code[i] != '\n')
                ++i;
            joinable = false;
            continue;
        }
        if (c == '/' && i + 1 < n && code[i + 1] == '*') {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(code).mid(i, stop - i).count('\n'));
            i = stop;
            joinable = false;
            continue;
        }
        if (c == '\'') { // a character literal (or a digit separator: harmless either way)
            ++i;
            while (i < n && code[i] != '\'' && code[i] != '\n')
                i += code[i] == '\\' ? 2 : 1;
            ++i;
            joinable = false;
            continue;
        }
        if (c == 'R' && i + 1 < n && code[i + 1] == '"') {
            const qsizetype open = code.indexOf('(', i + 2);
            const QString delimiter = code.mid(i + 2, open - i - 2);
            const QString close = ')' + delimiter + '"';
            const qsizetype end = code.indexOf(close, open);
            const int at = line;
            const QString body = code.mid(open + 1, end - open - 1);
            line += int(body.count('\n'));
            add(body, at);
            i = end + close.size();
            continue;
        }
        if (c == '"') {
            qsizetype j = i + 1;
            while (j < n && code[j] != '"' && code[j] != '\n')
                j += code[j] == '\\' ? 2 : 1;
            add(unescape(code.mid(i + 1, j - i - 1)), line);
            i = j + 1;
            continue;
        }
        // Blanks and the u8/u/L prefixes keep adjacent literals together; anything else ends it.
        if (!c.isSpace() && !((c == 'u' || c == '8' || c == 'L' || c == 'U') && i + 1 < n &&
                              (code[i + 1] == '"' || code[i + 1] == '8')))
            joinable = false;
        ++i;
    }
    return out;
}

bool hasJapanese(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x4DBF) ||
            (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF66 && u <= 0xFF9F))
            return true;
    }
    return false;
}

// Japanese literals that no one reads as interface text, so they need no translation. A whole
// file when `text` is null. Everything else with kana or kanji in src/ must have a row.
struct Allowed {
    const char *file;
    const char *text;
    const char *why;
};
const Allowed kAllowed[] = {
    // Character classes and particles matched in text, never shown.
    {"src/control/commands/JapaneseWrap.cpp", nullptr, "particles where Japanese lines may break"},
    {"src/control/commands/ReviewPanel.cpp", nullptr, "characters a line may not start with"},
    {"src/document/text/TextGlyphOutlines.h", nullptr, "small kana and brackets for spacing"},
    {"src/media/TranscriptSegments.cpp", nullptr, "characters a caption line may not start with"},
    // Search words: what a Japanese user types to find icons; matched, never displayed.
    {"src/canvas/icons/IconSearch.cpp", nullptr, "Japanese search words of icon categories"},
    // The automation protocol: replies, manifests and lint notes read by the agent driving the
    // control server, in the language that protocol is written in; no window shows them.
    {"src/canvas/automation/ReviewLint.cpp", nullptr, "lint notes of the review command"},
    {"src/canvas/automation/ReviewLintAudit.cpp", nullptr, "audit notes of the review command"},
    {"src/control/catalogue/CommandManifest.cpp", nullptr, "a command's documented default"},
    {"src/document/text/FontSpecimen.cpp", nullptr, "the font specimen sheet a command renders"},
    {"src/video/fcpxml/ResolveExportReadme.cpp", nullptr,
     "the package README's Japanese block, written in every interface language"},
    // Language names, written in their own language on purpose.
    {"src/settings/logic/GeneralOptions.cpp", "日本語", "endonym"},
    {"src/settings/logic/GeneralOptions.cpp", "简体中文", "endonym"},
    {"src/settings/logic/GeneralOptions.cpp", "繁體中文", "endonym"},
    // Names kept in stored data and in control-command replies, matched by name; the preset
    // grid shows preset names through LE. The framing "last" name and the copy mark are not yet
    // shown translated anywhere they appear.
    {"src/document/presets/AnnoPresetStore.cpp", "プリセット ", "stored name of a preset"},
    {"src/editor/window/AnnotationEditorLoad.cpp", "前の設定", "stored name of the last framing"},
    {"src/document/library/HistoryStoreChanges.cpp", " のコピー",
     "file-name mark of a duplicated capture, kept stable for the history's name matching"},
};

bool allowed(const QString &file, const QString &text) {
    for (const Allowed &a : kAllowed)
        if (file == QLatin1String(a.file) && (!a.text || text == QString::fromUtf8(a.text)))
            return true;
    return false;
}

struct Found {
    QString file;
    int line;
    QString text;
};

// Every Japanese literal of src/ outside the tables themselves and the allow-list.
std::vector<Found> japaneseLiterals() {
    const QDir root(QStringLiteral(PICTAVO_SOURCE_DIR));
    std::vector<Found> out;
    QDirIterator it(root.filePath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = root.relativeFilePath(path);
        if (file.startsWith(QLatin1String("src/foundation/localization/")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const Literal &l : stringLiterals(QString::fromUtf8(f.readAll())))
            if (hasJapanese(l.text) && !allowed(file, l.text))
                out.push_back({file, l.line, l.text});
    }
    return out;
}

QString quoted(const std::vector<Literal> &ls) {
    QStringList parts;
    for (const Literal &l : ls)
        parts << QString::number(l.line) + ':' + l.text;
    return parts.join(" | ");
}

// C++ string-literal escapes as they appear inside LE("...").
QString unescapeLEArgument(const QString &literal) {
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
    static const QRegularExpression call(
        QStringLiteral(R"re(\bLE\(\s*(?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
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
            texts.insert(unescapeLEArgument(text));
        }
    }
    return texts;
}

} // namespace

TEST(EditorStrings, TheSourceScanFindsLiteralsWhereverTheyAreWritten) {
    struct Case {
        const char *code;
        std::vector<Literal> expected;
    };
    const Case cases[] = {
        {R"x(LE("保存しました");)x", {{"保存しました", 1}}},
        {"x(QString::fromUtf8(\"一\"\n   \"二\"));", {{"一二", 1}}},
        {R"x(t = {{"a", "矢印 (A)"}, {"b", "c"}};)x",
         {{"a", 1}, {"矢印 (A)", 1}, {"b", 1}, {"c", 1}}},
        {"// \"コメント\"\n/* \"注\" */ s = u8\"表\";", {{"表", 2}}},
        {"c = '\"'; s = \"\\\"引用\\\"\";", {{"\"引用\"", 1}}},
        {"r = R\"re(\"生\"\n)re\";", {{"\"生\"\n", 1}}},
        {"a(\"x\") + b(\"y\");", {{"x", 1}, {"y", 1}}},
    };
    for (const Case &c : cases) {
        const auto got = stringLiterals(QString::fromUtf8(c.code));
        EXPECT_EQ(quoted(got), quoted(c.expected)) << c.code;
    }
}

// A Japanese text anywhere in the sources (LE arguments, tables of tool tips, toasts, menus,
// painted labels) reaches every non-Japanese user in Japanese unless its row exists.
TEST(EditorStrings, EveryJapaneseTextInTheSourcesHasARowInEveryLanguage) {
    const std::vector<Found> found = japaneseLiterals();
    ASSERT_GT(found.size(), 300u) << "the scan found hardly any texts: is the source path right?";
    QSet<QString> idTexts; // Japanese texts of the id tables, looked up through their ids
    const L10nDictionary &ja = LocalizationTables::table(AppLanguage::ja);
    for (auto it = ja.constBegin(); it != ja.constEnd(); ++it)
        idTexts.insert(it.value());
    for (const auto &[language, table] : EditorStrings::tables())
        for (const Found &f : found)
            EXPECT_TRUE(table->contains(f.text) || idTexts.contains(f.text))
                << AppLanguages::rawValue(language).data() << " lacks \"" << f.text.toStdString()
                << "\" (" << f.file.toStdString() << ':' << f.line << ')';
}

// The allow-list names only what is still in the sources, so it cannot hide a new text by
// accident after the old one went.
TEST(EditorStrings, EveryAllowedTextIsStillInTheSources) {
    const QDir root(QStringLiteral(PICTAVO_SOURCE_DIR));
    for (const Allowed &a : kAllowed) {
        QFile f(root.filePath(QString::fromUtf8(a.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.file;
        const auto literals = stringLiterals(QString::fromUtf8(f.readAll()));
        bool seen = false;
        for (const Literal &l : literals)
            seen =
                seen || (hasJapanese(l.text) && (!a.text || l.text == QString::fromUtf8(a.text)));
        EXPECT_TRUE(seen) << a.file << ' ' << (a.text ? a.text : "(whole file)") << ": " << a.why;
    }
}

// A text shown through LE without a translation reaches every non-Japanese user in Japanese.
TEST(EditorStrings, EveryTextPassedToLEIsTranslated) {
    const QSet<QString> texts = sourceTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const auto &[language, table] : EditorStrings::tables())
        for (const QString &text : texts)
            EXPECT_TRUE(table->contains(text))
                << AppLanguages::rawValue(language) << " lacks \"" << text.toStdString() << '"';
}
