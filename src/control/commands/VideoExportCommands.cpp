#include "control/commands/VideoExportCommands.h"

#include "canvas/KeyCommands.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"

#include <algorithm>
#include <cmath>

namespace pictavo::VideoExportCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

const char *const movieNote =
    "will be placed at the requested path on completion (.mp4/.m4v are remuxed losslessly; "
    "other extensions become .mov). Poll videoExportStatus — its `path` is the actual output.";
const char *const gifNote =
    "poll videoExportStatus until done:true — its `path` is the actual file";

// A range needs more than this many seconds to hold a frame worth exporting.
constexpr double shortestRange = 0.02;

template <class F> CommandBody exportBody(F body) {
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(c, *editor);
    };
}

json videoExport(CommandContext &c, CommandEditor &editor) {
    const json *path = A::find(c.request, "path");
    const std::optional<std::string> outputPath =
        path && path->is_string() ? std::optional(path->get<std::string>()) : std::nullopt;
    // The reply never waits for the export nor looks at a refusal: both show in the status.
    editor.debugStartVideoBake(outputPath);
    json reply{{"ok", true}, {"started", true}};
    if (outputPath)
        reply["note"] = movieNote;
    return reply;
}

json videoExportGIF(CommandContext &c, CommandEditor &editor) {
    const json &r = c.request;
    static const ArgTables::Spec types{
        {"path", 's'}, {"t0", 'n'}, {"t1", 'n'}, {"fps", 'n'}, {"maxWidth", 'n'}};
    if (const auto wrong = ArgTables::validateCreationTypes(r, types, ""))
        return failureReply(*wrong);

    std::optional<std::pair<double, double>> range;
    const auto t0 = A::optionalNumber(r, "t0"), t1 = A::optionalNumber(r, "t1");
    if (t0 || t1) {
        const double start = t0.value_or(0);
        const double end = t1 ? *t1 : editor.debugOutputDuration();
        if (!(end > start + shortestRange))
            return failureReply("t0/t1: empty range (" + KeyCommands::decimal(start) + ".." +
                                KeyCommands::decimal(end) + ")");
        range = std::pair(start, end);
    }
    const double fps = std::clamp(A::number(r, "fps", 12), 1.0, 30.0);
    const double maxWidth = std::clamp(A::number(r, "maxWidth", 480), 16.0, 4096.0);
    const std::string path = A::string(r, "path", "");
    const std::optional<std::string> outputPath = path.empty() ? std::nullopt : std::optional(path);

    editor.exportVideoGIF(outputPath, range, fps, maxWidth);
    // A refusal at the start is in the status already; a running export leaves it empty.
    if (const auto outcome = c.host.debugVideoBake()) {
        const auto ok = outcome->find("ok");
        if (ok != outcome->end() && ok->is_boolean() && !ok->get<bool>()) {
            const auto error = outcome->find("error");
            return failureReply(error != outcome->end() && error->is_string()
                                    ? error->get<std::string>()
                                    : "could not start the GIF export");
        }
    }
    json reply{
        {"ok", true}, {"started", true}, {"fps", fps}, {"maxWidth", maxWidth}, {"note", gifNote}};
    if (range)
        reply["range"] = {range->first, range->second};
    if (outputPath)
        reply["requestedPath"] = *outputPath;
    return ReplyDecorations::withIgnored(std::move(reply), r,
                                         {"path", "t0", "t1", "fps", "maxWidth"});
}

} // namespace

json status(CommandHost &host) {
    // The outcome is read first: an export that ends between the two reads shows as still
    // running, never as done with a progress of the next one.
    if (auto outcome = host.debugVideoBake()) {
        json reply = outcome->is_object() ? std::move(*outcome) : json::object();
        reply["done"] = true;
        return reply;
    }
    const double progress = host.debugVideoBakeProgress();
    return {{"ok", true},
            {"done", false},
            {"progress", std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0}};
}

void add(CommandBodies &bodies) {
    bodies["videoExport"] = exportBody(videoExport);
    bodies["videoExportGIF"] = exportBody(videoExportGIF);
    bodies["videoExportStatus"] = [](CommandContext &c) { return status(c.host); };
    bodies["videoExportCancel"] = exportBody([](CommandContext &, CommandEditor &editor) {
        editor.debugRequestExportCancel();
        return json{{"ok", true}};
    });
}

} // namespace pictavo::VideoExportCommands
