#include "control/commands/VideoObjectCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/interaction/Arrangement.h"
#include "control/args/FailureReply.h"
#include "control/args/JsonDescribe.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"

#include <chrono>
#include <system_error>

namespace pictavo::VideoObjectCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
namespace fs = std::filesystem;
using ReplyDecorations::withID;

const char *const transparencyNote =
    "PNG contains transparent (alpha) regions — the canvas background is transparent "
    "(checkerboard in the app UI). Image viewers may show these areas as white or black; that "
    "is NOT a background color change.";

template <class F> CommandBody objectBody(F body) {
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(c, *editor);
    };
}

json addVideoObject(CommandContext &c, CommandEditor &editor) {
    const json &r = c.request;
    const std::string path = A::string(r, "path", "");
    const QPointF centre(A::number(r, "x", 200), A::number(r, "y", 200));
    const auto added = editor.debugAddVideoObject(path, centre);
    if (!added)
        return failureReply("could not load video: " + path);
    std::int64_t index = *added;
    if (const auto below = A::wholeNumber(r, "below")) {
        // The layer order counts the card as one position.
        CanvasView &view = editor.canvas();
        const std::int64_t card = view.document().framing.cardLayerIndex;
        const std::int64_t z = *below < card ? *below : *below + 1;
        if (const auto moved = Arrangement::moveLayer(view.document(), index, z).newIndex)
            index = *moved;
        view.refresh();
    }
    json reply{
        {"ok", true}, {"index", index}, {"hasVideoObjects", editor.canvas().hasVideoObjects()}};
    return withID(withFileFacts(std::move(reply), path), editor, index);
}

json replaceVideoObject(CommandContext &c, CommandEditor &editor) {
    const json &r = c.request;
    const std::string path = A::string(r, "path", "");
    if (path.empty())
        return failureReply("missing path");
    std::error_code error;
    if (!fs::exists(fs::path(path), error))
        return failureReply("file not found: " + path);
    const std::int64_t index = A::wholeNumber(r, "index").value_or(-1);
    if (!editor.debugReplaceVideoObject(index, path))
        return failureReply("bad index, not a video object, or unreadable video");
    return withID(withFileFacts({{"ok", true}, {"index", index}}, path), editor, index);
}

json imageVideoStatus(CommandHost &host) {
    auto outcome = host.debugImageVideoExport();
    if (!outcome)
        return {{"ok", true}, {"done", false}};
    json reply = outcome->is_object() ? std::move(*outcome) : json::object();
    if (!reply.contains("done"))
        reply["done"] = true;
    return reply;
}

json setVideoColor(CommandContext &c, CommandEditor &editor) {
    const json &r = c.request;
    CommandEditor::VideoColorChange change;
    change.brightness = A::optionalNumber(r, "brightness");
    change.contrast = A::optionalNumber(r, "contrast");
    change.saturation = A::optionalNumber(r, "saturation");
    change.temperature = A::optionalNumber(r, "temperature");
    if (const json *curve = A::find(r, "curve"); curve && curve->is_array()) {
        std::vector<std::pair<double, double>> points;
        for (const json &point : *curve) {
            if (!point.is_array() || point.size() != 2)
                continue;
            const auto x = A::boundedNumber(point[0]), y = A::boundedNumber(point[1]);
            if (x && y)
                points.emplace_back(*x, *y);
        }
        change.curve = std::move(points);
    }
    editor.debugSetVideoColor(change);
    return {{"ok", true}};
}

json videoSnapshot(CommandContext &c, CommandEditor &editor) {
    const json &r = c.request;
    std::optional<double> seekTo;
    if (const json *t = A::find(r, "t")) {
        seekTo = A::boundedNumber(*t);
        if (!seekTo)
            return failureReply("t: expected a number (got " + describe(*t) + ")");
    }
    const bool refresh = seekTo || A::boolean(r, "force", false);
    const json *path = A::find(r, "path");
    const std::optional<std::string> to =
        path && path->is_string() ? std::optional(path->get<std::string>()) : std::nullopt;
    const auto shot = editor.debugVideoSnapshot(seekTo, refresh, to);
    if (!shot)
        return failureReply("snapshot failed");
    const json info = editor.debugCurrentFileInfo();
    const auto time = info.is_object() ? info.find("videoTime") : info.end();
    json reply{{"ok", true},
               {"path", shot->path},
               {"t", info.is_object() && time != info.end() ? *time : json(0)}};
    const QSizeF size = editor.canvas().document().layout().canvas;
    reply["canvasW"] = size.width();
    reply["canvasH"] = size.height();
    if (shot->transparent) {
        reply["transparent"] = true;
        reply["note"] = transparencyNote;
    }
    return ReplyDecorations::withIgnored(std::move(reply), r, {"path", "t", "force"});
}

} // namespace

json withFileFacts(json reply, const fs::path &path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return reply;
    const auto bytes = fs::is_regular_file(status) ? fs::file_size(path, error) : 0;
    reply["srcBytes"] = error ? 0 : bytes;
    error.clear();
    const fs::file_time_type written = fs::last_write_time(path, error);
    double seconds = 0;
    if (!error) {
        const auto system = std::chrono::file_clock::to_sys(written);
        seconds = std::chrono::duration<double>(system.time_since_epoch()).count();
    }
    reply["srcMTime"] = seconds;
    return reply;
}

void add(CommandBodies &bodies) {
    bodies["addVideoObject"] = objectBody(addVideoObject);
    bodies["replaceVideoObject"] = objectBody(replaceVideoObject);
    bodies["exportImageAsVideo"] = objectBody([](CommandContext &c, CommandEditor &editor) {
        c.host.clearImageVideoExport();
        editor.debugExportImageAsVideo();
        return json{{"ok", true}, {"started", true}};
    });
    bodies["imageVideoStatus"] = [](CommandContext &c) { return imageVideoStatus(c.host); };
    bodies["setVideoAspect"] = objectBody([](CommandContext &c, CommandEditor &editor) {
        editor.debugSetVideoAspect(A::number(c.request, "ratio", 0));
        return json{{"ok", true}};
    });
    bodies["setVideoColor"] = objectBody(setVideoColor);
    bodies["videoSnapshot"] = objectBody(videoSnapshot);
}

} // namespace pictavo::VideoObjectCommands
