#pragma once

#include "app/shell/LaunchSequence.h"

namespace pictavo {

class ControlServer;
class Settings;
class StatusItem;

// The program's launch steps as this build installs them. Steps of features not in this build
// stay out of the map: the sequence logs them and goes on.
namespace AppLaunch {

LaunchSequence::Steps steps(Settings &settings, ControlServer &server);

} // namespace AppLaunch
} // namespace pictavo
