#include "app/shell/CommandLine.h"

#include "app/shell/CommandLineTable.h"
#include "platform/SystemInfo.h"

#include <algorithm>

namespace pictavo::CommandLine {

namespace {

constexpr qsizetype helpWidth = 88;

// `text` broken into lines of at most `width` characters at spaces, each line indented by
// `indent` spaces and ended with a line feed.
QString wrapped(const QString &text, qsizetype width, qsizetype indent) {
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return out;
}

} // namespace

Request parse(const QStringList &words) {
    Request request;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (optionsEnd || word == QLatin1String("-") || !word.startsWith(QLatin1Char('-'))) {
            request.files << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnd = true;
        } else if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            return {Request::Kind::help, {}, {}, {}};
        } else if (word == QLatin1String("--version")) {
            return {Request::Kind::version, {}, {}, {}};
        } else if (word == QLatin1String("--timing")) {
            request.timing = true;
        } else if (word == QLatin1String(installedFileOption)) {
            return {Request::Kind::installedFile, {}, {}, words.value(i + 1)};
        } else if (word == QLatin1String("--action")) {
            return {Request::Kind::action, {}, words.mid(i + 1), {}};
        } else if (request.option.isEmpty()) {
            request.option = word;
        }
    }
    if (!request.option.isEmpty()) {
        request.kind = Request::Kind::unknownOption;
        request.files.clear();
    }
    return request;
}

QString usage() {
    using namespace CommandLineTable;
    QString text = QStringLiteral("Usage: %1 [FILE...]\n"
                                  "       %1 --action NAME [OPTION...]\n\n")
                       .arg(QLatin1String(programName));
    QString lead = QString::fromLatin1(summary);
    lead[0] = lead[0].toUpper();
    text += wrapped(lead + QStringLiteral(". ") + QLatin1String(description), helpWidth, 0);
    text += QStringLiteral("\nOptions:\n");
    const auto names = [](const Option &o) {
        QString n = o.shortName ? QLatin1String(o.shortName) + QStringLiteral(", ") : QString();
        n += QLatin1String(o.longName);
        if (o.argument)
            n += QLatin1Char(' ') + QLatin1String(o.argument);
        return n;
    };
    qsizetype column = 0;
    for (const Option &o : options())
        column = std::max(column, names(o).size());
    column += 2 + 3;
    for (const Option &o : options()) {
        const QStringList lines = QString::fromLatin1(o.help).split(QLatin1Char('\n'));
        text += (QStringLiteral("  ") + names(o)).leftJustified(column) + lines.first() +
                QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(column, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nActions (%1 --action NAME [OPTION...]):\n")
                .arg(QLatin1String(programName));
    for (const Action &a : actions()) {
        QString head = QStringLiteral("  ") + QLatin1String(a.name);
        if (*a.synopsis)
            head += QLatin1Char(' ') + QLatin1String(a.synopsis);
        text += head + QLatin1Char('\n') + wrapped(QLatin1String(a.help), helpWidth, 6);
    }
    text += QLatin1Char('\n') + QLatin1String(qtOptions) + QLatin1Char('\n');
    return text;
}

QString versionLine() {
    return QStringLiteral("Pictavo ") + QString::fromStdString(SystemInfo::appVersion()) +
           QLatin1Char('\n');
}

QString unknownOptionMessage(const QString &option) {
    return QStringLiteral("pictavo: unknown option '%1'\nTry 'pictavo --help' for more "
                          "information.\n")
        .arg(option);
}

} // namespace pictavo::CommandLine
