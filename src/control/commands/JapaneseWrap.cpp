/*
 * Fills lines greedily: the text is cut into pieces at word tokens, and each piece joins the
 * current line while it fits or is barred from starting a line. The core measures through a
 * callback, and the QFont overload supplies one based on TextLineSetting. Existing newlines get no
 * treatment of their own.
 */
#include "control/commands/JapaneseWrap.h"

#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "platform/WordTokenizer.h"

#include <QStringList>
#include <set>

namespace pictavo {

namespace {

// Tokens that never start a line: particles and auxiliary endings.
bool isClingingParticle(const QString &token) {
    static const QStringList particles{
        QStringLiteral("は"),   QStringLiteral("が"),    QStringLiteral("を"),
        QStringLiteral("に"),   QStringLiteral("で"),    QStringLiteral("と"),
        QStringLiteral("も"),   QStringLiteral("の"),    QStringLiteral("へ"),
        QStringLiteral("や"),   QStringLiteral("か"),    QStringLiteral("な"),
        QStringLiteral("ね"),   QStringLiteral("よ"),    QStringLiteral("ら"),
        QStringLiteral("ば"),   QStringLiteral("から"),  QStringLiteral("まで"),
        QStringLiteral("より"), QStringLiteral("って"),  QStringLiteral("です"),
        QStringLiteral("ます"), QStringLiteral("たら"),  QStringLiteral("けど"),
        QStringLiteral("ので"), QStringLiteral("んです")};
    // The whole token must match: から clings, while a longer word that merely begins with it does
    // not.
    return particles.contains(token);
}

// Characters that never start a line: punctuation, the long vowel mark, small kana, closing
// brackets.
bool isLineHeadProhibited(QChar c) {
    static const QString marks = QStringLiteral("、。！？ーっゃゅょん）」』…");
    return marks.contains(c);
}

bool isShortHiragana(const QString &token) {
    if (token.size() > 2)
        return false;
    // The range runs from ぁ to ん, so katakana, kanji and the long vowel mark fail the test.
    for (QChar c : token)
        if (c.unicode() < 0x3041 || c.unicode() > 0x3093)
            return false;
    return true;
}

bool staysOnLine(const QString &token, const QString &piece) {
    return isClingingParticle(token) || (!piece.isEmpty() && isLineHeadProhibited(piece[0])) ||
           isShortHiragana(token);
}

} // namespace

std::optional<QString> wrapJapanese(const QString &text,
                                    const std::function<double(const QString &)> &width,
                                    double maxW) {
    if (width(text) <= maxW)
        return std::nullopt;
    const std::vector<WordTokenizer::Token> tokens = WordTokenizer::words(text, "ja");
    // With fewer than two tokens there is no inner token start to break at.
    if (tokens.size() < 2)
        return std::nullopt;
    QStringList lines;
    QString line;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A piece runs from its token to the next token (from the text's start for the first).
        const int from = i == 0 ? 0 : tokens[i].start;
        const int to = i + 1 < tokens.size() ? tokens[i + 1].start : int(text.size());
        const QString piece = text.mid(from, to - from);
        const QString token = text.mid(tokens[i].start, tokens[i].length);
        // An empty line takes any piece, so one wider than maxW stands alone instead of being
        // split. With 10 per character, maxW 30 and the tokens 東京, 駅, で, 会う: 東京駅 fills 30, で
        // clings although that makes 40, and 会う opens the second line.
        if (line.isEmpty() || width(line + piece) <= maxW || staysOnLine(token, piece)) {
            line += piece;
            continue;
        }
        lines.push_back(line);
        line = piece;
    }
    if (!line.isEmpty())
        lines.push_back(line);
    // Clinging pieces can hold everything on one line that is still too wide; the caller then gets
    // no wrapping.
    if (lines.size() < 2)
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> wrapJapanese(const QString &text, const QFont &font, double maxW) {
    const TextAttrs attrs = TextLayout::textAttrs(font);
    // Capturing `attrs` by reference is enough, as the callback is used only until this call
    // returns.
    return wrapJapanese(
        text, [&attrs](const QString &s) { return TextLineSetting::lineWidth(s, attrs); }, maxW);
}

} // namespace pictavo
