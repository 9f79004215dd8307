#pragma once

#include <functional>
#include <string>

class QWebEngineProfile;

namespace pictavo::webengine {

// A line for the program's diagnostic log, through what the program handed the module.
void note(const std::string &line);
void setLog(std::function<void(const std::string &)> line);

// Sets what the engine reads from the environment (the sandbox switch when running as root,
// software compositing): once, before the first page starts the engine.
void prepareProcess();

// The private, off-the-record profile every page of the module uses: in memory only, no cache,
// no cookies kept, and no network (only file:, data: and blob: requests pass, so an untrusted
// page can read a local picture by absolute path but cannot send anything anywhere). Made on
// first use and owned by the application object.
QWebEngineProfile *localProfile();

} // namespace pictavo::webengine
