#pragma once

#include <QStringList>

namespace pictavo::ActionClient {

// `pictavo --action NAME [options]`: runs one Shortcuts action in the running instance over
// the session bus (starting Pictavo when none runs) and prints its result; on failure prints
// the action's message on standard error and returns 1. The actions and their options are
// those of CommandLineTable::actions().
// `arguments` are the words after "--action". Needs a QCoreApplication.
int run(const QStringList &arguments);

} // namespace pictavo::ActionClient
