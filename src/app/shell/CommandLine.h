#pragma once

#include <QString>
#include <QStringList>

namespace pictavo::CommandLine {

// What the words after the program's name ask for. Words after "--" are files whatever they
// look like; "--action" hands every word after it to the action client.
struct Request {
    enum class Kind { run, help, version, action, installedFile, unknownOption };
    Kind kind = Kind::run;
    QStringList files;       // run: the files to open, in order
    QStringList actionWords; // action: the words after "--action"
    QString option;          // unknownOption: the first word that is no option of ours;
                             // installedFile: which file (see installedFileKinds)
    bool timing = false;     // run: "--timing", each start-up step's milliseconds reported
};

// The first of "--help" (or "-h"), "--version" and "--action" decides; else any other word that
// starts with "-" (but "-" alone, a file name by convention) is an unknown option; else every
// word is a file.
Request parse(const QStringList &words);

// "--installed-file KIND", left out of the help: the build writes the files installed beside
// the program from the option tables (the manual page, the shell completions, the tray's
// symbolic icon), so that they describe the program they were built with.
inline constexpr const char *installedFileOption = "--installed-file";

// Printed for "--help" and "--version" on standard output.
QString usage();
QString versionLine();
// Printed on standard error for an unknown option.
QString unknownOptionMessage(const QString &option);

// The exit status of a usage error, as other command-line programs have it.
inline constexpr int usageErrorStatus = 2;

} // namespace pictavo::CommandLine
