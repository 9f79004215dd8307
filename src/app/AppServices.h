#pragma once

namespace pictavo {

class Settings;

// The shell's reporting services, each one launch step: the crash handlers (and the reports an
// earlier crash left, sent in the background), the usage reporter with its first event
// "app.env", and tester mode.
namespace AppServices {

void startCrashReporter();
void startUsageReporter(Settings &settings);
void startTesterMode();

} // namespace AppServices
} // namespace pictavo
