/*
 * Loads scripts from the compiled-in resources into a cache kept for the life of the process, and
 * binds JSON arguments in front of them.
 */
#include "html/HTMLPageScripts.h"

#include <QFile>
#include <QHash>

namespace pictavo::HTMLPageScripts {

QString body(const QString &name) {
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/html/") + name + QStringLiteral(".js"));
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    // The scripts that walk the page share the helpers of "common".
    if (!text.isEmpty() && (name == QLatin1String("parts") || name == QLatin1String("scene")))
        text = body(QStringLiteral("common")) + QLatin1Char('\n') + text;
    // An empty text is kept too, so an unknown name is looked up in the resources once.
    cache.insert(name, text);
    return text;
}

QString withArgument(const QString &name, const nlohmann::json &argument) {
    // JSON is also a JavaScript expression, so the dump needs no quoting; dump throws on strings
    // that are not UTF-8.
    return QStringLiteral("const __pvArg = ") + QString::fromStdString(argument.dump()) +
           QStringLiteral(";\n") + body(name);
}

} // namespace pictavo::HTMLPageScripts
