#pragma once

#include <QStringList>

namespace pictavo::Icons {

// Every platform symbol name the symbol table maps, sorted ascending.
QStringList symbolNames();

} // namespace pictavo::Icons
