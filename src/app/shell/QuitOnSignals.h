#pragma once

namespace pictavo {

// SIGTERM and SIGINT end the application's event loop, as a quit from the menu does. The handler
// only writes a byte to a pipe; the loop reads it. A signal that arrives while the program is still
// starting (before the loop runs) is kept in the pipe and ends the loop as soon as it starts, so a
// slow start cannot swallow it.
void quitOnSignals();

} // namespace pictavo
