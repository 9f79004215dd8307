#pragma once

#include "app/ShortcutIntents.h"
#include "control/server/ControlHooks.h"

namespace pictavo {

class ControlServer;
class Settings;

// Start-up wiring of the control server and of the Shortcuts actions' environment. Capture,
// editors and the cloud join here as their layers arrive; until then their hooks stay empty and
// the commands that need them say they are not available.
namespace ControlWiring {

// What the control server reaches in the application: the two interactive captures (when the
// capture flows are installed) and bringing the application to the front.
ControlHooks applicationHooks();

// Installs the hooks and starts listening at the configured port (PICTAVO_CONTROL_PORT, else
// the settings). Main thread, once, as the last step of start-up.
void startControlServer(ControlServer &server, const Settings &settings);

// The in-process command execution and the capture library, for the Shortcuts actions.
ShortcutEnvironment shortcutEnvironment(ControlServer &server);

} // namespace ControlWiring

} // namespace pictavo
