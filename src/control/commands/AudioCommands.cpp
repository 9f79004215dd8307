/*
 * Translates the JSON requests of the audio commands into calls on the current editor and its
 * results into replies. The add function registers one body per command name; audioBody wraps each
 * so that it gets an editor and the request, or fails before any argument is read. The bodies
 * check and convert arguments, then leave the edit itself to the editor's debug methods. Several
 * replies pass through withIgnored with the list of keys the command knows, so a newly read key
 * has to be added to that list as well.
 */
#include "control/commands/AudioCommands.h"

#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/ArgTables.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"

#include <algorithm>
#include <cmath>

namespace pictavo::AudioCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using ReplyDecorations::withIgnored;

const char *const missingAudioIndex =
    "missing index (audio clip index from audioClips.audio[].index)";

// The editor is looked up on each call and not at registration, because the current one can change
// between commands. The wrapped function is held by value, so it outlives add.
template <class F> CommandBody audioBody(F body) {
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(*editor, c.request);
    };
}

// Gives a value only for a JSON true or false. Anything else, such as 1 or "true", counts as not
// given, which lets the editor tell "leave as it is" from an explicit false.
std::optional<bool> optionalFlag(const json &r, const char *key) {
    const json *v = A::find(r, key);
    return v && v->is_boolean() ? std::optional(v->get<bool>()) : std::nullopt;
}

json setMasterVolume(CommandEditor &editor, const json &r) {
    // A JSON true or false is no volume (optionalNumber refuses both).
    const auto volume = A::optionalNumber(r, "volume");
    if (!volume)
        return failureReply("missing volume (0..2, 1 = 100%)");
    return withIgnored(editor.debugSetMasterVolume(*volume), r, {"volume"});
}

// Collects the target clips from "indices", "index" and "id" together, then hands over one change.
// Settings that were not sent stay empty optionals.
json setClipAudio(CommandEditor &editor, const json &r) {
    CommandEditor::ClipAudioChange change;
    change.indices = intList(A::find(r, "indices")).value_or(std::vector<std::int64_t>{});
    if (const auto index = A::wholeNumber(r, "index"))
        change.indices.push_back(*index);
    // The id is resolved to an index before anything is edited, so an unknown one refuses the
    // whole request even when valid indices came with it. A fraction is cut off: 7.9 looks up id
    // 7.
    if (const json *id = A::find(r, "id"); id && id->is_number()) {
        const auto number = A::boundedNumber(*id);
        const std::int64_t uid = number ? static_cast<std::int64_t>(std::trunc(*number)) : 0;
        const auto found = number ? editor.objectIds().debugIndex(uid) : std::nullopt;
        if (!found)
            return failureReply("unknown id " + describe(*id));
        change.indices.push_back(*found);
    }
    // The same clip can be named in more than one way, and unique only drops neighbours, hence the
    // sort first: indices [3, 1] with index 3 become 1, 3.
    std::sort(change.indices.begin(), change.indices.end());
    change.indices.erase(std::unique(change.indices.begin(), change.indices.end()),
                         change.indices.end());
    change.volume = A::optionalNumber(r, "volume");
    change.fadeIn = A::optionalNumber(r, "fadeIn");
    change.fadeOut = A::optionalNumber(r, "fadeOut");
    change.muted = optionalFlag(r, "muted");
    change.solo = optionalFlag(r, "solo");
    change.on = optionalFlag(r, "on");
    return withIgnored(
        editor.debugSetClipAudio(change), r,
        {"index", "id", "indices", "volume", "muted", "solo", "fadeIn", "fadeOut", "on"});
}

json setVideoVolumeEnvelope(CommandEditor &editor, const json &r) {
    // Each point keeps its numbers only; which of them make a pair is the editor's rule.
    std::vector<std::vector<double>> points;
    // Entries that are not arrays are dropped, and so are non-numeric elements: [[0, 1], 7, [2,
    // "x", 0.5]] becomes [[0, 1], [2, 0.5]]. Missing or non-array "points" passes an empty list on
    // to the editor.
    if (const json *given = A::find(r, "points"); given && given->is_array())
        for (const json &point : *given) {
            if (!point.is_array())
                continue;
            std::vector<double> numbers;
            for (const json &element : point)
                if (const auto n = A::boundedNumber(element))
                    numbers.push_back(*n);
            points.push_back(std::move(numbers));
        }
    editor.debugSetVolumeEnvelope(points);
    return {{"ok", true}};
}

// Refuses a missing path and wrongly typed options before the editor is called, so a bad request
// adds no clip. Volume and fades that were not sent go on as empty optionals instead of a made-up
// default.
json videoAddAudio(CommandEditor &editor, const json &r) {
    const std::string path = A::string(r, "path", "");
    if (path.empty())
        return failureReply("missing path (audio file)");
    static const ArgTables::Spec types{
        {"t", 'n'}, {"start", 'n'}, {"volume", 'n'}, {"fadeIn", 'n'}, {"fadeOut", 'n'}};
    // The optional holds the text of the refusal; empty means that the types passed.
    if (const auto wrong = ArgTables::validateCreationTypes(r, types, ""))
        return failureReply(*wrong);
    // "t" wins over its alias "start" when both are sent.
    const double start = A::find(r, "t") ? A::number(r, "t", 0) : A::number(r, "start", 0);
    return withIgnored(editor.debugAddAudioClip(path, start, A::optionalNumber(r, "volume"),
                                                A::optionalNumber(r, "fadeIn"),
                                                A::optionalNumber(r, "fadeOut")),
                       r, {"path", "t", "start", "volume", "fadeIn", "fadeOut"});
}

// The whole request goes to the editor, since the keys of the edit are read there; only the index
// is required here.
json setAudioClip(CommandEditor &editor, const json &r) {
    const auto index = A::wholeNumber(r, "index");
    if (!index)
        return failureReply(missingAudioIndex);
    // The edit reports its own invalid and ignored keys.
    return editor.debugSetAudioClip(*index, r);
}

json deleteAudioClip(CommandEditor &editor, const json &r) {
    const auto index = A::wholeNumber(r, "index");
    if (!index)
        return failureReply(missingAudioIndex);
    // Without "ripple" the deletion is a plain one, as the flag defaults to false.
    return withIgnored(editor.debugDeleteAudioClip(*index, A::boolean(r, "ripple", false)), r,
                       {"index", "ripple"});
}

} // namespace

// Assigning through the brackets replaces a body already registered under the same name, so the
// names must be unique across everything that fills this map.
void add(CommandBodies &bodies) {
    bodies["audioMix"] = audioBody(
        [](CommandEditor &e, const json &r) { return withIgnored(e.debugAudioMix(), r, {}); });
    bodies["setMasterVolume"] = audioBody(setMasterVolume);
    bodies["setClipAudio"] = audioBody(setClipAudio);
    bodies["audioClips"] =
        audioBody([](CommandEditor &e, const json &) { return e.debugAudioClips(); });
    // Both arguments are optional: without "clip" and "t" the level is that of clip 0 at time 0.
    bodies["mixerLevel"] = audioBody([](CommandEditor &e, const json &r) {
        return json{{"ok", true},
                    {"level", e.debugMixerLevel(A::wholeNumber(r, "clip").value_or(0),
                                                A::number(r, "t", 0))}};
    });
    bodies["setVideoVolumeEnvelope"] = audioBody(setVideoVolumeEnvelope);
    // Unlike setMasterVolume, a missing volume is no error here: "muted" and "volume" are
    // independent, and whichever is absent reaches the editor as an empty optional.
    bodies["setBaseAudio"] = audioBody([](CommandEditor &e, const json &r) {
        e.debugSetBaseAudio(optionalFlag(r, "muted"), A::optionalNumber(r, "volume"));
        return json{{"ok", true}};
    });
    bodies["videoAddAudio"] = audioBody(videoAddAudio);
    bodies["setAudioClip"] = audioBody(setAudioClip);
    bodies["deleteAudioClip"] = audioBody(deleteAudioClip);
}

} // namespace pictavo::AudioCommands
