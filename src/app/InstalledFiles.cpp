/*
 * Looks up a kind by name in one static table and calls the generator stored beside it.
 */
#include "app/InstalledFiles.h"

#include "app/shell/CommandLineDocs.h"
#include "app/status/MenuBarIcon.h"
#include "platform/SystemInfo.h"

namespace pictavo::InstalledFiles {

namespace {

// Supplies the version here because the table's generators take no arguments.
QString manPage() {
    return CommandLineDocs::manPage(QString::fromStdString(SystemInfo::appVersion()));
}

struct Kind {
    const char *name;
    QString (*make)();
};

// Both functions below walk this table, so one new row makes a kind listed and producible; row
// order is the order of `kinds()`.
constexpr Kind kindTable[] = {
    {"man", manPage},
    {"bash", CommandLineDocs::bashCompletion},
    {"zsh", CommandLineDocs::zshCompletion},
    {"symbolic-icon", MenuBarIcon::symbolicSvg},
};

} // namespace

QStringList kinds() {
    QStringList out;
    for (const Kind &k : kindTable)
        out << QLatin1String(k.name);
    return out;
}

std::optional<QString> text(const QString &kind) {
    for (const Kind &k : kindTable)
        if (kind == QLatin1String(k.name))
            return k.make();
    return std::nullopt;
}

} // namespace pictavo::InstalledFiles
