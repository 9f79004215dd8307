#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace pictavo {

// The families of control commands, each served by one file of command bodies.
enum class Family {
    session,
    documents,
    creation,
    scene,
    review,
    selection,
    styleSetters,
    styleTransfer,
    framing,
    lint,
    text,
    objects,
    keyframes,
    html,
    video,
    videoExport,
    audio,
    probes,
    videoEdit,
    videoObjects,
    async,
};

// One command the dispatcher knows.
struct CommandInfo {
    std::string_view name;
    Family family;
    // Empty when the command runs in this build; otherwise what it needs ("video editing").
    std::string_view needs;
    // Whether the command's "index" names an annotation, so that an object "id" may stand in
    // for it. Commands whose "index" counts documents, presets, tabs, wells or audio clips must
    // never see an annotation's index there.
    bool indexIsAnnotation = true;
    // Whether the command is answered on the connection's own thread instead of the main
    // thread: it reads only state published for any thread (no editor, no widget, no path
    // argument), so a client polling it never waits for the main thread nor holds it up.
    bool offMain = false;
};

// Every command name the dispatcher and the asynchronous frame know, with whether it runs in
// this build. The one place that says what this build lacks.
namespace CommandRegistry {

const std::vector<CommandInfo> &all();
// The entry of an exact (case-sensitive) name, or null.
const CommandInfo *find(std::string_view name);
bool runs(std::string_view name);
// Whether the command cannot run now: what it needs is not in this build, or (faces and the
// subject) the media services have not installed their detection in this process.
bool lacking(const CommandInfo &info);
// {"ok": false, "code": "not_available", "error": "<cmd> is not available in this build: it
// needs <what>"}.
nlohmann::json notAvailable(const CommandInfo &info);

} // namespace CommandRegistry
} // namespace pictavo
