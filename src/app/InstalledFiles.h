#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The files the build installs beside the program that the program itself writes (through the
// hidden `--installed-file KIND`), so that they are made from the tables and drawings it uses.
namespace pictavo::InstalledFiles {

// "man" (pictavo.1), "bash", "zsh" (the completions), "symbolic-icon" (the tray's icon as SVG).
QStringList kinds();
// The file's text; nullopt for a kind not in `kinds()`.
std::optional<QString> text(const QString &kind);

} // namespace pictavo::InstalledFiles
