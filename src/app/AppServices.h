#pragma once

namespace pictavo {

class Settings;

// The shell's reporting services, started once at launch: the crash handlers (and the reports
// an earlier crash left, sent in the background), the usage reporter with its first event
// "app.env", and tester mode.
namespace AppServices {

void start(Settings &settings);

} // namespace AppServices
} // namespace pictavo
