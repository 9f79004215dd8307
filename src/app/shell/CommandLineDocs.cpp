#include "app/shell/CommandLineDocs.h"

#include "app/shell/CommandLine.h"
#include "app/shell/CommandLineTable.h"
#include "document/library/CaptureFiles.h"

#include <QStringList>

namespace pictavo::CommandLineDocs {

namespace {

using namespace CommandLineTable;

// Text for man(7): backslashes and minus signs escaped, and a line that would start with a
// control character ("." or "'") guarded.
QString roff(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

// A synopsis ("--text TEXT [--x X]") with options in bold and value names in italics.
QString roffSynopsis(const QString &synopsis) {
    QStringList words;
    for (QString word : synopsis.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString open, close;
        while (word.startsWith(QLatin1Char('['))) {
            open += QLatin1Char('[');
            word.remove(0, 1);
        }
        while (word.endsWith(QLatin1Char(']')) || word.endsWith(QLatin1String("..."))) {
            const qsizetype n = word.endsWith(QLatin1Char(']')) ? 1 : 3;
            close.prepend(word.right(n));
            word.chop(n);
        }
        const bool option = word.startsWith(QLatin1Char('-'));
        words << open + (option ? QStringLiteral("\\fB") : QStringLiteral("\\fI")) + roff(word) +
                     QStringLiteral("\\fR") + close;
    }
    return words.join(QLatin1Char(' '));
}

QString oneLine(const char *help) {
    return QString::fromLatin1(help).replace('\n', ' ');
}

// For a zsh description inside single quotes and _arguments' brackets.
QString zshText(const char *help) {
    QString t = oneLine(help);
    t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    t.replace(QLatin1Char('['), QStringLiteral("\\["));
    t.replace(QLatin1Char(']'), QStringLiteral("\\]"));
    t.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return t;
}

QStringList openedExtensions() {
    QStringList out;
    for (const auto group : {std::span<const std::string_view>(CaptureFiles::imageExtensions),
                             std::span<const std::string_view>(CaptureFiles::videoExtensions)})
        for (const std::string_view e : group)
            out << QString::fromLatin1(e.data(), qsizetype(e.size()));
    return out;
}

QStringList optionWords() {
    QStringList words;
    for (const Option &o : options()) {
        if (o.shortName)
            words << QLatin1String(o.shortName);
        words << QLatin1String(o.longName);
    }
    return words;
}

} // namespace

QString manPage(const QString &version) {
    const QString program = QLatin1String(programName);
    QString t;
    t += QStringLiteral(".TH PICTAVO 1 \"\" \"Pictavo %1\" \"User Commands\"\n").arg(roff(version));
    t += QStringLiteral(".SH NAME\n%1 \\- %2\n").arg(program, roff(QLatin1String(summary)));
    t += QStringLiteral(".SH SYNOPSIS\n.B %1\n[\\fIFILE\\fR...]\n.br\n.B %1\n"
                        "\\fB\\-\\-action\\fR \\fINAME\\fR [\\fIOPTION\\fR...]\n")
             .arg(program);
    t += QStringLiteral(".SH DESCRIPTION\n") + roff(QLatin1String(description)) + QLatin1Char('\n');
    t += QStringLiteral(".SH OPTIONS\n");
    for (const Option &o : options()) {
        t += QStringLiteral(".TP\n");
        if (o.shortName)
            t += QStringLiteral("\\fB%1\\fR, ").arg(roff(QLatin1String(o.shortName)));
        t += QStringLiteral("\\fB%1\\fR").arg(roff(QLatin1String(o.longName)));
        if (o.argument)
            t += QStringLiteral(" \\fI%1\\fR").arg(roff(QLatin1String(o.argument)));
        t += QLatin1Char('\n') + roff(oneLine(o.help)) + QLatin1Char('\n');
    }
    t += QStringLiteral(".PP\n") + roff(QLatin1String(qtOptions)) + QLatin1Char('\n');
    t += QStringLiteral(".SH ACTIONS\nEach action runs in the running instance, which is started "
                        "first when none runs; its result is printed on standard output.\n");
    for (const Action &a : actions()) {
        t += QStringLiteral(".TP\n\\fB%1\\fR").arg(roff(QLatin1String(a.name)));
        if (*a.synopsis)
            t += QLatin1Char(' ') + roffSynopsis(QLatin1String(a.synopsis));
        t += QLatin1Char('\n') + roff(oneLine(a.help)) + QLatin1Char('\n');
    }
    t +=
        QStringLiteral(
            ".SH EXIT STATUS\n0 when the program ran or handed its work to the running instance; 1 "
            "when an action failed (its message is printed on standard error); %1 for a usage "
            "error.\n")
            .arg(CommandLine::usageErrorStatus);
    t += QStringLiteral(".SH FILES\n"
                        ".TP\n\\fI$XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json\\fR\n"
                        "the settings\n"
                        ".TP\n\\fI$XDG_CONFIG_HOME/autostart/com.zantrel.Pictavo.desktop\\fR\n"
                        "present while \"Launch at login\" is on\n"
                        ".TP\n\\fI$XDG_DATA_HOME/com.zantrel.Pictavo/tester.log\\fR\n"
                        "the diagnostic log\n");
    return t;
}

QString bashCompletion() {
    QStringList actionNames, actionCases;
    for (const Action &a : actions()) {
        actionNames << QLatin1String(a.name);
        if (!a.options.empty()) {
            QStringList words;
            for (const char *o : a.options)
                words << QLatin1String(o);
            actionCases << QStringLiteral("        %1) words=\"%2\" ;;\n")
                               .arg(QLatin1String(a.name), words.join(QLatin1Char(' ')));
        }
    }
    QStringList patterns;
    for (const QString &e : openedExtensions())
        patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    QString t = QStringLiteral(
        "# bash completion for pictavo\n"
        "_pictavo() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} i at=0 words= f\n"
        "    COMPREPLY=()\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        [[ ${COMP_WORDS[i]} == -- ]] && break\n"
        "        if [[ ${COMP_WORDS[i]} == --action ]]; then at=$i; break; fi\n"
        "    done\n"
        "    if ((at > 0)); then\n"
        "        if ((COMP_CWORD == at + 1)); then\n"
        "            mapfile -t COMPREPLY < <(compgen -W \"%1\" -- \"$cur\")\n"
        "            return\n"
        "        fi\n"
        "        case ${COMP_WORDS[at + 1]} in\n"
        "%2"
        "        esac\n"
        "        [[ $cur == -* ]] && mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    if [[ $cur == -* && $i -eq $COMP_CWORD ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -W \"%3\" -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    while IFS= read -r f; do\n"
        "        if [[ -d $f ]]; then COMPREPLY+=(\"$f\"); continue; fi\n"
        "        case $f in\n"
        "        %4) COMPREPLY+=(\"$f\") ;;\n"
        "        esac\n"
        "    done < <(compgen -f -- \"$cur\")\n"
        "}\n"
        "complete -F _pictavo pictavo\n");
    return t.arg(actionNames.join(QLatin1Char(' ')), actionCases.join(QString()),
                 optionWords().join(QLatin1Char(' ')), patterns.join(QLatin1Char('|')));
}

QString zshCompletion() {
    QStringList actionList, actionCases, specs;
    for (const Action &a : actions()) {
        actionList
            << QStringLiteral("        '%1:%2'\n").arg(QLatin1String(a.name), zshText(a.help));
        if (a.options.empty())
            continue;
        QStringList args;
        for (const char *o : a.options)
            args << QStringLiteral("'%1:value:'").arg(QLatin1String(o));
        actionCases << QStringLiteral("    %1) _arguments %2 ;;\n")
                           .arg(QLatin1String(a.name), args.join(QLatin1Char(' ')));
    }
    for (const Option &o : options()) {
        const QString name = QLatin1String(o.longName);
        if (name == QLatin1String("--"))
            continue;
        const QString help = zshText(o.help);
        const bool alone = name == QLatin1String("--help") || name == QLatin1String("--version");
        const QString exclusion = alone ? QStringLiteral("'(- *)'") : QString();
        const QString value =
            o.argument ? QStringLiteral(":%1:").arg(QLatin1String(o.argument)) : QString();
        if (o.shortName)
            specs << QStringLiteral("        %1{%2,%3}'[%4]%5'")
                         .arg(exclusion, QLatin1String(o.shortName), name, help, value);
        else
            specs << QStringLiteral("        %1'%2[%3]%4'").arg(exclusion, name, help, value);
    }
    specs << QStringLiteral("        '*:file:_files -g \"*.(#i)(%1)(-.)\"'")
                 .arg(openedExtensions().join(QLatin1Char('|')));
    QString t = QStringLiteral("#compdef pictavo\n"
                               "# zsh completion for pictavo\n"
                               "local at=${words[(i)--action]}\n"
                               "if (( at < CURRENT )); then\n"
                               "    if (( CURRENT == at + 1 )); then\n"
                               "        local -a actions=(\n"
                               "%1"
                               "        )\n"
                               "        _describe action actions\n"
                               "        return\n"
                               "    fi\n"
                               "    case ${words[at + 1]} in\n"
                               "%2"
                               "    esac\n"
                               "    return\n"
                               "fi\n"
                               "_arguments -s \\\n%3\n");
    return t.arg(actionList.join(QString()), actionCases.join(QString()),
                 specs.join(QStringLiteral(" \\\n")));
}

} // namespace pictavo::CommandLineDocs
