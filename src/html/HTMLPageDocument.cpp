/*
 * Prepares HTML for loading by plain text search, without parsing it. isFragment makes the first
 * choice; make then returns the wrapped fragment, the text as it came, or the text with a charset
 * declaration put in.
 */
#include "html/HTMLPageDocument.h"

#include <QRegularExpression>

namespace pictavo::HTMLPageDocument {

namespace {

const QString charsetMeta = QStringLiteral("<meta charset=\"utf-8\">");

} // namespace

bool isFragment(const QString &html) {
    return !html.contains(QLatin1String("<html"), Qt::CaseInsensitive);
}

QString make(const QString &html) {
    // The id written out here has to stay equal to rootId, or scripts that look the content up by
    // it find nothing.
    if (isFragment(html))
        return QStringLiteral("<!doctype html><html><head>") + charsetMeta +
               QStringLiteral("\n<style>html,body{margin:0;padding:0;background:transparent}"
                              "</style>\n</head><body><div id=\"__pvroot\">") +
               html + QStringLiteral("</div></body></html>");
    if (html.contains(QLatin1String("charset"), Qt::CaseInsensitive))
        return html;
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(html);
    if (!match.hasMatch())
        return charsetMeta + html;
    QString out = html;
    out.insert(match.capturedEnd(), charsetMeta);
    return out;
}

} // namespace pictavo::HTMLPageDocument
