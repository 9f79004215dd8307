/*
 * Tests the wrapping of Japanese text, which puts newlines between words so that lines fit a
 * width. Two tests use a made-up measure with one unit per character and check where lines may
 * start and that the text survives. The third wraps the editor's own strings with a real font and
 * hands the results to a node script, which judges the breaks against a second word segmenter.
 * That test needs the font and node on the machine.
 */
#include "control/commands/JapaneseWrap.h"
#include "foundation/localization/EditorStringsData.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <set>

namespace pictavo {
namespace {

// Widths by character count: every character one unit.
double unitWidth(const QString &s) {
    // Counts code points, so a character stored as two UTF-16 units still measures one.
    return double(s.toUcs4().size());
}

TEST(JapaneseWrap, ParticlesAndMarksNeverStartALine) {
    // Tokens: 私 / は / 猫 / を / 見 / た / 。 (ICU's dictionary words).
    const QString text = QStringLiteral("私は猫を見ました。それから、家に帰りました");
    const auto wrapped = wrapJapanese(text, unitWidth, 3);
    ASSERT_TRUE(wrapped);
    const QStringList lines = wrapped->split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 2);
    // Only newlines may be added: joining the lines without them must give back the input.
    EXPECT_EQ(lines.join(QString()), text);
    // The first line starts where the text does, not at a break, so it is not checked.
    for (const QString &line : lines.mid(1)) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("を")) ||
                     line.startsWith(QStringLiteral("は")) ||
                     line.startsWith(QStringLiteral("。")) || line.startsWith(QStringLiteral("、")))
            << line.toStdString();
    }
    // It fits, or it is one word: nothing to do.
    EXPECT_FALSE(wrapJapanese(text, unitWidth, 100));
    // Two units wide against a limit of one, yet a single word has no place to break, so there is
    // no result.
    EXPECT_FALSE(wrapJapanese(QStringLiteral("東京"), unitWidth, 1));
}

TEST(JapaneseWrap, SpacesAndPunctuationBetweenWordsAreKept) {
    // A space at a break must stay on one of the lines; if it were dropped, the joined text would
    // be shorter.
    const QString text = QStringLiteral("Hello, world! こんにちは 世界 ... (テスト) です。");
    const auto wrapped = wrapJapanese(text, unitWidth, 8);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->split(QLatin1Char('\n')).join(QString()), text);
}

// Every Japanese source text of the editor's strings, wrapped at four characters of a real
// font: nothing lost, no line led by a prohibited particle or mark, every break on a word
// boundary of node's Intl.Segmenter.
TEST(JapaneseWrap, TheEditorStringsWrapOnWordBoundariesWithoutLoss) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(24);
    // The limit is the width of this sample as the font draws it, so narrower characters such as
    // Latin letters fit more to a line.
    const double maxW = QFontMetricsF(font).horizontalAdvance(QStringLiteral("日本語です"));
    static const QStringList particles = {"は",   "が",   "を",   "に",   "で",    "と",   "も",
                                          "の",   "へ",   "や",   "か",   "な",    "ね",   "よ",
                                          "ら",   "ば",   "から", "まで", "より",  "って", "です",
                                          "ます", "たら", "けど", "ので", "んです"};
    static const QString marks = QStringLiteral("、。！？ーっゃゅょん）」』…");
    std::set<std::string> seen;
    QJsonArray cases;
    int wrappedCount = 0;
    for (const L10nEntry &e : EditorStringsData::entries(AppLanguage::en)) {
        const QString text = QString::fromUtf8(e.key);
        // A string with newlines of its own would make the split below see breaks the wrapper did
        // not set; repeated strings are checked once.
        if (text.contains(QLatin1Char('\n')) || !seen.insert(e.key).second)
            continue;
        const auto wrapped = wrapJapanese(text, font, maxW);
        if (!wrapped)
            continue;
        ++wrappedCount;
        const QStringList lines = wrapped->split(QLatin1Char('\n'));
        ASSERT_EQ(lines.join(QString()), text);
        for (const QString &line : lines.mid(1)) {
            ASSERT_FALSE(marks.contains(line[0])) << wrapped->toStdString();
            // Fails only a line that is a particle and nothing else, since a word may begin with
            // the same character, as はな does with は.
            for (const QString &p : particles)
                ASSERT_FALSE(line == p) << wrapped->toStdString();
        }
        cases.append(QJsonObject{{"text", text}, {"lines", QJsonArray::fromStringList(lines)}});
    }
    // Keeps the loop from passing without having tested much, for example if wrapping stopped
    // giving results.
    EXPECT_GT(wrappedCount, 100);
    QTemporaryDir dir;
    QFile file(dir.filePath("wraps.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // Closed first, so that node reads the complete file.
    file.close();
    QProcess node;
    // The script's errors join its output and so appear in the failure message.
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"),
               {QStringLiteral(PICTAVO_CONTROL_TESTS_DIR "/commands/check_ja_breaks.js"),
                file.fileName()});
    ASSERT_TRUE(node.waitForStarted(10000))
        << "node did not start: " << node.errorString().toStdString();
    ASSERT_TRUE(node.waitForFinished(60000));
    const QByteArray output = node.readAll();
    std::cout << output.toStdString();
    // The script gives its verdict on the word boundaries through the exit code.
    EXPECT_EQ(node.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace pictavo
