#include "control/commands/VideoEditCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "control/commands/ReplyDecorations.h"
#include "video/export/VideoTransitionCompositor.h"
#include "video/model/VideoTransitionType.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::VideoEditCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withIgnored;

const json okReply{{"ok", true}};

// A number a client sent that no double holds (1e999) is read as no value at all: the editor
// never sees an infinite time.
bool nonFinite(const json *value) {
    return value && value->is_number_float() && !std::isfinite(value->get<double>());
}

// --- videoCut

json videoCut(CommandEditor &editor, const json &r) {
    std::optional<double> t;
    if (const json *value = A::find(r, "t"); value && !nonFinite(value)) {
        t = A::boundedNumber(*value);
        if (!t)
            return failureReply("t: expected a number (got " + describe(*value) + ")");
    }
    std::optional<std::vector<std::int64_t>> targets = intList(A::find(r, "indices"));
    if (!targets) {
        if (const auto index = A::wholeNumber(r, "index"))
            targets = std::vector<std::int64_t>{*index};
    }
    return withIgnored(editor.debugVideoCut(t, std::move(targets)), r,
                       {"t", "index", "id", "indices"});
}

// --- removeRange

// The value of `key`, or of `alias` when the request has no `key` at all: a present key wins
// even when it holds no number.
std::optional<double> rangeEnd(const json &r, const char *key, const char *alias) {
    const json *value = A::find(r, key);
    if (!value)
        value = A::find(r, alias);
    return value ? A::boundedNumber(*value) : std::nullopt;
}

json removeRange(CommandEditor &editor, const json &r) {
    const auto a = rangeEnd(r, "a", "t0"), b = rangeEnd(r, "b", "t1");
    if (!a || !b)
        return failureReply("missing a/b (range in output seconds; t0/t1 are accepted as aliases)");
    // Compared as the text reads: 3 to 3.02 is empty even though 3.02 - 3 exceeds 0.02 by a
    // rounding error.
    if (*b <= *a + 0.02)
        return failureReply("range is empty (b must be > a + 0.02)");
    const double outputDuration =
        outputDurationAfterRemoving(editor.debugTimelineDuration(), *a, *b);
    static const ArgTables::KeySet known{"a", "b", "t0", "t1", "shiftAnnotations"};
    // A hidden base leaves only clip objects on the timeline: the range comes out of them.
    if (editor.debugVideoInfo().value("baseHidden", false)) {
        if (!editor.debugRemoveClipRange(*a, *b))
            return failureReply("removeRange failed (range empty or out of bounds)");
        return withIgnored(
            {{"ok", true}, {"outputDuration", outputDuration}, {"shiftedAnnotations", true}}, r,
            known);
    }
    if (!A::boolean(r, "shiftAnnotations", true)) {
        editor.debugRemoveRange(*a, *b);
        return withIgnored(
            {{"ok", true}, {"outputDuration", outputDuration}, {"shiftedAnnotations", false}}, r,
            known);
    }
    const std::int64_t changed = editor.debugRemoveRangeRippling(*a, *b);
    return withIgnored({{"ok", true},
                        {"outputDuration", outputDuration},
                        {"shiftedAnnotations", true},
                        {"annotationsChanged", changed}},
                       r, known);
}

// --- Base and clip trims

json splitBase(CommandEditor &editor) {
    const bool split = editor.splitBaseVideoAtPlayhead();
    const json info = editor.debugVideoInfo();
    const bool video = info.value("ok", false);
    // A refusal carries no text of its own: the editor told the user why in a toast.
    return {{"ok", split},
            {"tailExtension", video ? info.value("tailExtension", -1.0) : -1.0},
            {"trimOut", video ? info.value("trimOut", -1.0) : -1.0}};
}

json clipTrim(CommandEditor &editor, const json &r) {
    const auto tIn = A::optionalNumber(r, "in"), tOut = A::optionalNumber(r, "out");
    if (!tIn && !tOut)
        return failureReply("missing in/out");
    // Without a timeline no index can name a clip on it.
    if (!editor.debugVideoInfo().value("ok", false))
        return failureReply("no video");
    const std::int64_t ann = A::wholeNumber(r, "ann").value_or(0);
    const auto count = std::int64_t(editor.canvas().document().annotations().size());
    if (ann < 0 || ann >= count)
        return failureReply("bad index");
    return editor.debugVideoClipTrim(ann, tIn, tOut);
}

// --- setTransition

json setTransition(CommandEditor &editor, const json &r) {
    std::int64_t clip = A::wholeNumber(r, "clip").value_or(0);
    // A boundary before the first names no boundary, like one past the last: the editor answers
    // it as out of range rather than storing a transition nothing plays.
    if (clip < 0)
        clip = std::numeric_limits<std::int64_t>::max();
    return editor.debugSetTransition(clip, A::string(r, "type", ""),
                                     A::number(r, "duration", 0.6));
}

// --- videoSetFade

json setFade(CommandEditor &editor, const json &r) {
    const auto index = A::wholeNumber(r, "index");
    if (!index)
        return failureReply("missing index (or id)");
    CanvasView &canvas = editor.canvas();
    const auto count = std::int64_t(canvas.document().annotations().size());
    if (*index < 0 || *index >= count)
        return failureReply("bad index " + std::to_string(*index) + " (annotation count " +
                            std::to_string(count) + ")");
    static const ArgTables::Spec types{{"fadeIn", 'n'}, {"fadeOut", 'n'}, {"in", 'n'}, {"out", 'n'}};
    if (auto message = ArgTables::validateCreationTypes(r, types, ""))
        return failureReply(*message);
    const auto pick = [&r](const char *key, const char *alias) {
        return A::optionalNumber(r, A::find(r, key) ? key : alias);
    };
    const auto fadeIn = pick("fadeIn", "in"), fadeOut = pick("fadeOut", "out");
    if (!fadeIn && !fadeOut)
        return failureReply("pass fadeIn and/or fadeOut (seconds; 0 clears)");
    Annotation a = canvas.document().annotations()[std::size_t(*index)];
    a.animFadeIn = std::max(fadeIn.value_or(a.animFadeIn), 0.0);
    a.animFadeOut = std::max(fadeOut.value_or(a.animFadeOut), 0.0);
    const double storedIn = a.animFadeIn, storedOut = a.animFadeOut;
    canvas.document().replaceAnnotation(std::size_t(*index), std::move(a));
    canvas.refresh();
    return withIgnored(
        {{"ok", true}, {"index", *index}, {"fadeIn", storedIn}, {"fadeOut", storedOut}}, r,
        {"index", "id", "fadeIn", "fadeOut", "in", "out"});
}

} // namespace

double outputDurationAfterRemoving(double duration, double a, double b) {
    const double hi = std::min(std::max(a, b), duration);
    const double lo = std::max(std::min(a, b), 0.0);
    return std::max(duration - std::max(0.0, hi - lo), 0.0);
}

void add(CommandBodies &bodies) {
    bodies["videoCut"] = onEditor(videoCut);
    bodies["removeRange"] = onEditor(removeRange);
    bodies["videoSplitBase"] = onEditor([](CommandEditor &e, const json &) { return splitBase(e); });
    bodies["videoTrim"] = onEditor([](CommandEditor &e, const json &r) {
        return e.debugVideoTrim(A::optionalNumber(r, "in"), A::optionalNumber(r, "out"));
    });
    bodies["videoClipTrim"] = onEditor(clipTrim);
    bodies["videoConvertBase"] = onEditor([](CommandEditor &e, const json &) -> json {
        const auto ann = e.convertBaseVideoToClip(true, false);
        if (!ann)
            return failureReply("convert refused");
        return {{"ok", true}, {"ann", *ann}};
    });
    bodies["videoReverse"] = onEditor([](CommandEditor &e, const json &r) -> json {
        const json *on = A::find(r, "on");
        const bool reversed =
            e.debugVideoReverse(on && on->is_boolean() ? std::optional(on->get<bool>())
                                                       : std::nullopt);
        return {{"ok", true}, {"reversed", reversed}};
    });
    bodies["videoAppendReversed"] = onEditor([](CommandEditor &e, const json &) -> json {
        e.debugVideoAppendReversed();
        return {{"ok", true}, {"clips", e.debugVideoClipCount()}};
    });
    bodies["clearVideoClips"] = onEditor([](CommandEditor &e, const json &) {
        e.debugClearVideoClips();
        return okReply;
    });
    bodies["setTransition"] = onEditor(setTransition);
    bodies["videoSetFade"] = onEditor(setFade, AfterBody::nothing);

    // The type is read as the timeline's menu reads a typed name, so "crossfade" or "push"
    // probe what setTransition would store.
    bodies["transitionProbe"] = [](CommandContext &c) -> json {
        const VideoTransitionType type = VideoTransitionTypeInfo::parse(
            QString::fromStdString(A::string(c.request, "type", "")));
        const double progress = A::number(c.request, "progress", 0.5);
        return json(VideoTransitionCompositor::debugSample(type, progress));
    };
}

} // namespace pictavo::VideoEditCommands
