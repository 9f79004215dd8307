/*
 * Loads libavfilter at run time and fills a table of its functions, which get hands out. The first
 * call to get does the loading and its result is kept, null included, so a failed load is not
 * tried again.
 */
#include "platform/AvFilterLibrary.h"

#include "platform/DebugLog.h"

#include <dlfcn.h>
#include <string>

namespace pictavo {

namespace {

template <typename Function>
bool resolve(void *library, const char *name, Function &into, std::string &missing) {
    into = reinterpret_cast<Function>(dlsym(library, name));
    // Names are gathered rather than stopping at the first, so one log line lists each function
    // not found.
    if (!into)
        missing += missing.empty() ? name : std::string(", ") + name;
    return into != nullptr;
}

const AvFilterLibrary *open() {
    // The soname of the major version the headers describe: another major version has
    // another interface.
    const std::string file = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
    // RTLD_NOW makes a symbol that cannot be resolved fail here, not later in the middle of a
    // filter call.
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *why = dlerror();
        DebugLog::log("platform: cannot open " + file + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    // Static because its address is returned and used long after this function ends.
    static AvFilterLibrary api;
    std::string missing;
    resolve(library, "avfilter_graph_alloc", api.graphAlloc, missing);
    resolve(library, "avfilter_graph_free", api.graphFree, missing);
    resolve(library, "avfilter_graph_create_filter", api.graphCreateFilter, missing);
    resolve(library, "avfilter_graph_parse_ptr", api.graphParse, missing);
    resolve(library, "avfilter_graph_config", api.graphConfig, missing);
    resolve(library, "avfilter_get_by_name", api.getByName, missing);
    resolve(library, "avfilter_inout_alloc", api.inOutAlloc, missing);
    resolve(library, "avfilter_inout_free", api.inOutFree, missing);
    resolve(library, "av_buffersrc_add_frame", api.sourceAddFrame, missing);
    resolve(library, "av_buffersink_get_frame", api.sinkGetFrame, missing);
    if (!missing.empty()) {
        DebugLog::log("platform: " + file + " lacks " + missing);
        return nullptr;
    }
    // Kept open for the life of the process: the filters it made may outlive any one user.
    return &api;
}

} // namespace

const AvFilterLibrary *AvFilterLibrary::get() {
    // The language runs this initialiser once, even when several threads arrive together.
    static const AvFilterLibrary *const library = open();
    return library;
}

} // namespace pictavo
