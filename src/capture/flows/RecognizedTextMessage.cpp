/*
 * Prepares recognised text for the clipboard and words the notice that gives its length in visible
 * characters and, when asked, its links.
 */
#include "capture/flows/RecognizedTextMessage.h"

#include "foundation/Localization.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace pictavo::RecognizedTextMessage {

QString clipboardText(const QString &recognized, bool keepLineBreaks) {
    if (keepLineBreaks)
        return recognized;
    QString text = recognized;
    // One space replaces one line feed, so the length stays the same and a blank line leaves two
    // spaces in a row.
    text.replace(u'\n', u' ');
    return text;
}

int characterCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and gives -1 past the last boundary, so empty text counts 0 and an
    // "e" with a combining accent counts 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The lookbehind refuses a match that begins inside a word or right after "@" or ".", so
// "xwww.a.com" counts 0.
int linkCount(const QString &text) {
    // One pattern, so that the parts of one link are never counted twice: a scheme URL, a mail
    // address, or a host starting with "www.".
    static const QRegularExpression links(
        QStringLiteral(R"((?<![\w@.])(?:)"
                       R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s<>"']+)"
                       R"(|mailto:[^\s<>"']+)"
                       R"(|[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})"
                       R"(|www\.[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+[^\s<>"']*))"));
    int count = 0;
    for (auto it = links.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

QString toast(const QString &copied, bool detectLinks) {
    QString message = LE(QStringLiteral("%d 文字をコピーしました"), characterCount(copied));
    if (detectLinks)
        if (const int links = linkCount(copied); links > 0)
            message += LE(QStringLiteral(" (リンク %d 件を検出)"), links);
    return message;
}

} // namespace pictavo::RecognizedTextMessage
