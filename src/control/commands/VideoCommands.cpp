#include "control/commands/VideoCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"

namespace pictavo::VideoCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

const json okReply{{"ok", true}};

// A number argument of these commands: any JSON number, true and false as 1 and 0.
double numberArg(const json &r, const char *key, double fallback) {
    return A::numberCountingFlags(r, key, fallback);
}

// An integer argument: a number that is a whole number exactly.
std::int64_t integerArg(const json &r, const char *key, std::int64_t fallback) {
    return A::wholeNumber(r, key).value_or(fallback);
}

// Seeks through `seek` when `t` reads as a number, then answers the viewport the timeline shows
// afterwards. A `t` of any other kind (or beyond the number range) moves nothing.
json seekAndReport(CommandEditor &editor, const json &r, void (CommandEditor::*seek)(double)) {
    const json *value = A::find(r, "t");
    const auto t = value ? A::numberOrFlag(*value) : std::nullopt;
    if (!t)
        return failureReply("missing t");
    (editor.*seek)(*t);
    return editor.debugTimelineViewport();
}

} // namespace

void add(CommandBodies &bodies) {
    // Reading.
    bodies["videoInfo"] = onEditor([](CommandEditor &e, const json &) { return e.debugVideoInfo(); });
    bodies["videoState"] =
        onEditor([](CommandEditor &e, const json &) { return e.debugVideoState(); });
    bodies["timelineViewport"] =
        onEditor([](CommandEditor &e, const json &) { return e.debugTimelineViewport(); });
    bodies["timelineRows"] =
        onEditor([](CommandEditor &e, const json &) { return e.debugTimelineRows(); });
    bodies["videoToolbar"] = onEditor([](CommandEditor &e, const json &) -> json {
        const CommandEditor::VideoToolbarState state = e.debugVideoToolbar();
        return {{"ok", true}, {"cut", state.cut}, {"keyframe", state.keyframe}};
    });

    // Playback and view.
    bodies["videoSeek"] = onEditor([](CommandEditor &e, const json &r) {
        return seekAndReport(e, r, &CommandEditor::debugVideoSeek);
    });
    bodies["minimapSeek"] = onEditor([](CommandEditor &e, const json &r) {
        return seekAndReport(e, r, &CommandEditor::debugMinimapSeek);
    });
    // These two answer without an editor too: a client may fire them at any time.
    bodies["togglePlay"] = [](CommandContext &c) -> json {
        if (CommandEditor *editor = c.host.debugCurrent())
            editor->debugTogglePlay();
        return okReply;
    };
    bodies["setBarHeight"] = [](CommandContext &c) -> json {
        if (CommandEditor *editor = c.host.debugCurrent())
            editor->debugSetBarHeight(numberArg(c.request, "h", 168));
        return okReply;
    };
    bodies["videoLoop"] = onEditor([](CommandEditor &e, const json &) {
        e.debugToggleLoop();
        return okReply;
    });
    bodies["videoTimelineZoom"] = onEditor([](CommandEditor &e, const json &r) {
        e.debugSetTimelineZoom(numberArg(r, "v", 1));
        return okReply;
    });

    // Interface drivers.
    bodies["timelineDrag"] = onEditor([](CommandEditor &e, const json &r) {
        e.debugTimelineDragBar(integerArg(r, "ann", 0), numberArg(r, "fromT", 0),
                               numberArg(r, "toT", 0));
        return okReply;
    });
    bodies["canvasDrag"] = onEditor([](CommandEditor &e, const json &r) {
        e.debugCanvasDrag(QPointF(numberArg(r, "fromX", 0), numberArg(r, "fromY", 0)),
                          QPointF(numberArg(r, "toX", 0), numberArg(r, "toY", 0)));
        return okReply;
    });
    bodies["trackSettings"] = onEditor([](CommandEditor &e, const json &r) {
        e.debugShowTrackSettings(A::boolean(r, "isAudio", false), integerArg(r, "index", 0));
        return okReply;
    });
    bodies["clipTrimPreview"] = onEditor([](CommandEditor &e, const json &r) {
        if (!A::boolean(r, "on", true))
            e.debugClearTrimPreview();
        else
            e.debugSetTrimPreview(integerArg(r, "ann", 0), A::boolean(r, "right", true));
        return okReply;
    });
}

} // namespace pictavo::VideoCommands
