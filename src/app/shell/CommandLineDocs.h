#pragma once

#include <QString>

namespace pictavo::CommandLineDocs {

// The files installed beside the program that describe its command line, made from the same
// tables as `pictavo --help` (CommandLineTable).

// The manual page, pictavo(1), in man(7) markup; `version` goes into its header.
QString manPage(const QString &version);
// The completion script for bash (bash-completion's completions folder).
QString bashCompletion();
// The completion function for zsh (a file named _pictavo on $fpath).
QString zshCompletion();

} // namespace pictavo::CommandLineDocs
