#pragma once

#include <QString>

// Files the program reads that are not compiled into it: installed under <prefix>/share/pictavo
// beside <prefix>/bin/pictavo, and found from the program's own path, so that a program
// installed under any prefix (or moved with its tree) finds its own.
namespace pictavo::InstalledData {

// <program folder>/../share/pictavo/<sub> when that folder exists; otherwise
// <program folder>/resources/<sub>, where a build keeps what it was given by hand.
QString folder(const QString &sub);

} // namespace pictavo::InstalledData
