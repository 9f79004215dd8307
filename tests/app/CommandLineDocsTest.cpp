/*
 * Compares the help, the manual page and the two shell completions with the table of options and
 * actions, and feeds the table's option names to the parser. Each text is fetched whole and
 * searched for the spelling it should use, so an entry added to the table fails here until all
 * four mention it. Further tests hold the layout of the help and the roff markup of the page. The
 * last one covers the installed texts and the option that asks for one.
 */
#include "app/shell/CommandLineDocs.h"
#include "app/InstalledFiles.h"
#include "app/shell/CommandLine.h"
#include "app/shell/CommandLineTable.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pictavo;
using Kind = CommandLine::Request::Kind;

namespace {

// How the manual page writes an option name: minus signs escaped.
QString roffName(const char *name) {
    // "--help" becomes "\-\-help"; searched for unescaped, the name would not be found in the
    // page.
    return QString::fromLatin1(name).replace("-", "\\-");
}

} // namespace

// Every option the help, the manual page and the completions offer is one the parser takes,
// and each of them offers every option and action of the table.
TEST(CommandLineDocs, EveryTextOffersWhatTheParserTakes) {
    const QString help = CommandLine::usage();
    const QString man = CommandLineDocs::manPage(QStringLiteral("9.8.7"));
    const QString bash = CommandLineDocs::bashCompletion();
    const QString zsh = CommandLineDocs::zshCompletion();
    for (const CommandLineTable::Option &o : CommandLineTable::options()) {
        SCOPED_TRACE(o.longName);
        for (const char *name : {o.shortName, o.longName}) {
            // Either name may be null, for an option with just one spelling.
            if (!name)
                continue;
            // An option with an argument is parsed together with one. "CaptureArea" is a real
            // action name, so it suits "--action" too.
            QStringList words{QLatin1String(name)};
            if (o.argument)
                words << QStringLiteral("CaptureArea");
            EXPECT_NE(CommandLine::parse(words).kind, Kind::unknownOption) << name;
            EXPECT_TRUE(help.contains(QLatin1String(name))) << name;
            EXPECT_TRUE(man.contains(QStringLiteral("\\fB") + roffName(name) + "\\fR")) << name;
            // A bare "--" ends the options and is nothing to complete, so only the help and the
            // page must show it.
            if (QLatin1String(name) != QLatin1String("--")) {
                EXPECT_TRUE(bash.contains(QLatin1String(name))) << name;
                EXPECT_TRUE(zsh.contains(QLatin1String(name))) << name;
            }
        }
    }
    for (const CommandLineTable::Action &a : CommandLineTable::actions()) {
        SCOPED_TRACE(a.name);
        // An empty synopsis adds nothing, not even the space after the name.
        EXPECT_TRUE(help.contains(QLatin1String(a.name) +
                                  (*a.synopsis ? QStringLiteral(" ") + a.synopsis : QString())));
        EXPECT_TRUE(man.contains(QStringLiteral("\\fB") + a.name + "\\fR"));
        EXPECT_TRUE(bash.contains(QLatin1String(a.name)));
        // The quote before and the colon after pin the whole name; a bare search would also accept
        // a longer name that contains it.
        EXPECT_TRUE(zsh.contains(QStringLiteral("'") + a.name + ":"));
        for (const char *option : a.options) {
            EXPECT_TRUE(a.synopsis && QString::fromLatin1(a.synopsis).contains(option)) << option;
            EXPECT_TRUE(bash.contains(QLatin1String(option))) << option;
        }
    }
}

TEST(CommandLineDocs, TheHelpKeepsItsShapeAndItsColumn) {
    const QString help = CommandLine::usage();
    EXPECT_TRUE(help.startsWith("Usage: pictavo [FILE...]\n       pictavo --action NAME"));
    const QStringList lines = help.split('\n');
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 88) << line.toStdString();
    // The descriptions of the options start in one column.
    qsizetype column = -1;
    for (const char *option : {"  --action NAME", "  --timing", "  -h, --help", "  --version"}) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
            // The added space keeps a longer option with the same beginning from matching.
            return l.startsWith(QLatin1String(option) + QLatin1Char(' '));
        });
        // Must stop the test here, since the next line dereferences the iterator.
        ASSERT_NE(line, lines.end()) << option;
        // The search starts behind the option's own text: for "  --timing" at index 10, so the
        // first non-blank found belongs to the description.
        const qsizetype at = line->indexOf(QRegularExpression("\\S"), qstrlen(option));
        // The first option sets the column, the other three are compared with it.
        if (column < 0)
            column = at;
        EXPECT_EQ(at, column) << option;
    }
}

TEST(CommandLineDocs, TheManualPageIsPlainMarkup) {
    const QString man = CommandLineDocs::manPage(QStringLiteral("9.8.7"));
    EXPECT_TRUE(man.startsWith(".TH PICTAVO 1 \"\" \"Pictavo 9.8.7\""));
    EXPECT_TRUE(man.contains("\n.SH NAME\npictavo \\- "));
    for (const char *section :
         {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "ACTIONS", "EXIT STATUS", "FILES"})
        EXPECT_TRUE(man.contains(QStringLiteral("\n.SH %1\n").arg(section))) << section;
    for (const QString &line : man.split('\n')) {
        // A text line never starts as a request would, and no minus sign is left bare.
        if (line.startsWith('.')) {
            EXPECT_TRUE(line.contains(QRegularExpression("^\\.(TH|SH|TP|PP|B|br)( |$)")))
                << line.toStdString();
        }
        // A leading apostrophe also introduces a roff request, so text must not begin with one.
        EXPECT_FALSE(line.startsWith('\'')) << line.toStdString();
        // Matches a minus at the start of a line or after anything but a backslash: "\-x" passes,
        // "a-b" fails, and "\--" fails at its second minus.
        EXPECT_FALSE(line.contains(QRegularExpression("(^|[^\\\\])-"))) << line.toStdString();
    }
}

TEST(InstalledFiles, EachKindIsWrittenAndOthersAreRefused) {
    for (const QString &kind : InstalledFiles::kinds()) {
        const auto text = InstalledFiles::text(kind);
        ASSERT_TRUE(text) << kind.toStdString();
        EXPECT_GT(text->size(), 100) << kind.toStdString();
    }
    EXPECT_TRUE(InstalledFiles::text(QStringLiteral("symbolic-icon"))->startsWith("<svg "));
    // Kinds are matched exactly: no empty name, no other case, no path.
    for (const char *other : {"", "MAN", "../man", "fish"})
        EXPECT_FALSE(InstalledFiles::text(QLatin1String(other))) << other;
    const CommandLine::Request r = CommandLine::parse(
        {QLatin1String(CommandLine::installedFileOption), QStringLiteral("zsh")});
    EXPECT_EQ(r.kind, Kind::installedFile);
    EXPECT_EQ(r.option, "zsh");
    // The option is parsed but not advertised. It therefore has to stay out of the option table,
    // whose every entry the first test expects in the help.
    EXPECT_FALSE(CommandLine::usage().contains(CommandLine::installedFileOption));
}
