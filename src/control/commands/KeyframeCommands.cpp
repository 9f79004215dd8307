/*
 * Reads and writes annotation keyframes, their easing and their loops from JSON requests. Each
 * body gets the current editor from keyframeBody, checks its arguments, hands the change to
 * KeyframeOps or KeyframeEasing, and then reads the annotation again to build the reply. Setting
 * parameters has a single form and a batch form; the batch runs through applyKeyBatch, which other
 * code can call too and which reports trouble by throwing MessageError instead of returning a
 * refusal. Annotations are addressed by their position in the document's list.
 */
#include "control/commands/KeyframeCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/KeyframeOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/setters/KeyframeEasing.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"
#include "control/args/MessageError.h"
#include "control/args/ParseEase.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"

namespace pictavo::KeyframeCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
namespace K = KeyframeOps;
using ReplyDecorations::withID;
using ReplyDecorations::withIgnored;

// The editor is looked up when the command runs, not when it is registered, so a request acts on
// whichever editor is current at that moment.
template <class F> CommandBody keyframeBody(F body) {
    return [body](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        if (!editor)
            return failureReply("no editor");
        return body(*editor, c.request);
    };
}

std::int64_t keyedAnnotationCount(CommandEditor &editor) {
    return static_cast<std::int64_t>(editor.canvas().document().annotations().size());
}

// Null for an index outside the list. The pointer leads into the document's own list, so the
// callers here fetch it again after a write instead of holding on to it.
const Annotation *keyedAnnotation(CommandEditor &editor, std::int64_t index) {
    const auto &list = editor.canvas().document().annotations();
    return index >= 0 && index < static_cast<std::int64_t>(list.size())
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// A bad index and an annotation without keyframes both give 0; a caller that must tell them apart
// also needs keyedAnnotation.
std::size_t keyframeCount(CommandEditor &editor, std::int64_t index) {
    const Annotation *a = keyedAnnotation(editor, index);
    return a ? a->animKeys.size() : 0;
}

// A number argument: any JSON number, true and false as 1 and 0; the default otherwise.
double keyNumberArg(const json &r, const char *key, double fallback) {
    const json *v = A::find(r, key);
    const auto n = v ? A::numberOrFlag(*v) : std::nullopt;
    return n.value_or(fallback);
}

// Unlike keyNumberArg, this keeps a missing or unusable argument distinct from a real 0.
std::optional<double> keyOptionalNumber(const json &r, const char *key) {
    const json *v = A::find(r, key);
    return v ? A::numberOrFlag(*v) : std::nullopt;
}

// A whole-number "index" selects one annotation, shown in full unless "brief" is true. Any other
// request lists all annotations, and there only "verbose" decides how much is shown, with brief as
// the default.
json animKeys(CommandEditor &editor, const json &r) {
    CanvasView &view = editor.canvas();
    if (const auto index = A::wholeNumber(r, "index")) {
        if (!keyedAnnotation(editor, *index))
            return failureReply("bad index");
        const bool brief = A::boolean(r, "brief", false);
        return withIgnored({{"ok", true},
                            {"keys", K::debugAnimKeys(view, *index, brief)},
                            {"keyCount", keyframeCount(editor, *index)},
                            {"brief", brief}},
                           r, {"index", "id", "brief", "verbose"});
    }
    const bool brief = !A::boolean(r, "verbose", false);
    json all = K::debugAllAnimKeys(view, editor.objectIds(), brief);
    // Counted before `all` is moved into the reply, since a moved-from array no longer has a
    // dependable size.
    const std::size_t count = all.size();
    return withIgnored(
        {{"ok", true}, {"annotations", std::move(all)}, {"count", count}, {"brief", brief}}, r,
        {"verbose", "brief"});
}

json setKeyEase(CommandEditor &editor, const json &r) {
    const std::int64_t index = A::wholeNumber(r, "index").value_or(0);
    const std::int64_t key = A::wholeNumber(r, "key").value_or(0);
    const std::size_t keys = keyframeCount(editor, index);
    // Both indices must be proven here, because the reply below dereferences the annotation and
    // indexes animKeys without another check. For a bad annotation index the message reports 0
    // keyframes.
    if (!keyedAnnotation(editor, index) || key < 0 || key >= static_cast<std::int64_t>(keys))
        return failureReply("bad index/key (the annotation has " + std::to_string(keys) +
                            " keyframes)");
    SelectionStyle &styles = editor.canvas().styles();
    // "cp" takes precedence: when it is present, "ease" is not read at all.
    if (const json *given = A::find(r, "cp")) {
        const auto cp = controlPointNumbers(parsedWhenText(*given));
        if (!cp || cp->size() != 4)
            return failureReply("cp must be [x1,y1,x2,y2] (cubic-bezier control points)");
        // With x1 and x2 in 0..1 the curve never runs backwards in time, so each moment has one
        // value. [0.3, 1.6, 0.6, 1] passes, as only y overshoots; [1.2, 0, 0.6, 1] is refused. The
        // negated form also refuses NaN, for which every comparison is false.
        if (!((*cp)[0] >= 0 && (*cp)[0] <= 1 && (*cp)[2] >= 0 && (*cp)[2] <= 1))
            return failureReply("cp x1/x2 must be within 0..1 (y1/y2 may overshoot)");
        KeyframeEasing::setKeyframeEaseCP(styles, index, key, cp, true);
    } else {
        const json *ease = A::find(r, "ease");
        // A request with neither "cp" nor "ease" sets the key to linear.
        KeyframeEasing::setKeyframeEase(styles, index, key,
                                        ease ? parseEase(*ease) : KeyframeEase::linear, true);
    }
    const Annotation &a = *keyedAnnotation(editor, index);
    return {{"ok", true},
            {"keyIndex", key},
            {"keyState", K::keyframeDict(a.animKeys[static_cast<std::size_t>(key)])}};
}

json setAnimLoop(CommandEditor &editor, const json &r) {
    std::int64_t index = A::wholeNumber(r, "index").value_or(-1);
    // "id" is consulted only when "index" is missing, unusable or negative. An id that resolves to
    // nothing leaves the index as it was, and debugSetAnimLoop gets to judge it.
    if (index < 0) {
        const json *id = A::find(r, "id");
        const auto uid = id ? A::boundedNumber(*id) : std::nullopt;
        if (const auto found =
                uid ? editor.objectIds().debugIndex(static_cast<std::int64_t>(*uid)) : std::nullopt)
            index = *found;
    }
    // Stays empty when the period is missing, zero or negative; the empty value is still passed
    // on, and the reply then says "loop": false. A period of 2 alone gives count 0, no alternation
    // and no delay.
    std::optional<AnimLoopSpec> loop;
    if (const auto period = keyOptionalNumber(r, "period"); period && *period > 0)
        loop = AnimLoopSpec{*period, keyNumberArg(r, "count", 0), A::boolean(r, "alternate", false),
                            keyNumberArg(r, "delay", 0)};
    if (auto error = K::debugSetAnimLoop(editor.canvas(), index, loop))
        return failureReply(*error);
    return withID({{"ok", true}, {"index", index}, {"loop", loop.has_value()}}, editor, index);
}

json videoSetKey(CommandEditor &editor, const json &r) {
    editor.debugSyncKeyframeDuration();
    // "cx" and "cy" are passed on as optionals, so either can be left out without being taken for
    // the coordinate 0.
    if (auto error = K::debugSetKeyframe(editor.canvas(), A::wholeNumber(r, "index").value_or(0),
                                         keyNumberArg(r, "t", 0), keyOptionalNumber(r, "cx"),
                                         keyOptionalNumber(r, "cy")))
        return failureReply(*error);
    return {{"ok", true}};
}

json batchResultFor(CommandEditor &editor, std::int64_t target, const std::vector<KeyEntry> &es,
                    bool verbose) {
    json result = applyKeyBatch(editor, target, es);
    result["index"] = target;
    // Read after applyKeyBatch, so the list includes the keys just written.
    if (verbose)
        result["keys"] = K::debugAnimKeys(editor.canvas(), target, true);
    if (auto warning = K::debugLoopPeriodWarning(editor.canvas(), target))
        result["warnings"] = json::array({*warning});
    return result;
}

json setParamKeyBatch(CommandEditor &editor, const json &r) {
    const std::vector<KeyEntry> entries = parseKeyEntries(A::find(r, "keys"), "keys");
    std::vector<std::int64_t> targets{A::wholeNumber(r, "index").value_or(0)};
    // A non-empty "indices" replaces "index"; an empty one leaves the single target in force.
    // Duplicates are kept, so [2, 2] writes the same annotation twice and yields two results.
    if (auto list = intList(A::find(r, "indices")); list && !list->empty())
        targets = std::move(*list);
    const std::int64_t n = keyedAnnotationCount(editor);
    for (std::int64_t v : targets)
        if (v < 0 || v >= n)
            return failureReply("bad index " + std::to_string(v) + " (annotation count " +
                                std::to_string(n) + ")");
    // Every entry is tried against every target before the first write. With targets 2 and 5, a
    // bad keys[1] for 5 is found while 2 is still unchanged.
    for (std::int64_t target : targets)
        for (std::size_t j = 0; j < entries.size(); ++j)
            if (auto error = K::debugValidateParamKeyframe(editor.canvas(), target, entries[j].t,
                                                           entries[j].values))
                return failureReply("index " + std::to_string(target) + " keys[" +
                                    std::to_string(j) + "]: " + *error);
    const bool verbose = A::boolean(r, "verbose", false);
    json results = json::array();
    // applyKeyBatch records an undo step per call, so two targets make two steps.
    for (std::int64_t target : targets) {
        try {
            results.push_back(batchResultFor(editor, target, entries, verbose));
        } catch (const MessageError &error) {
            // Nothing is rolled back here: "partial" holds the results of the targets finished
            // before the failure, and their new keys stay in the document.
            return {{"ok", false},
                    {"error", "index " + std::to_string(target) + ": " + error.message},
                    {"partial", std::move(results)}};
        }
    }
    // "written" counts the entries of the request, not entries times targets: three entries on two
    // annotations still give 3.
    json reply{{"ok", true}, {"written", entries.size()}};
    // A single target has its result merged into the top level of the reply, without "index";
    // several targets keep one object each under "results".
    if (targets.size() == 1) {
        for (auto &[key, value] : results[0].items())
            if (key != "index")
                reply[key] = value;
    } else {
        reply["results"] = std::move(results);
    }
    return withIgnored(std::move(reply), r, {"index", "id", "indices", "keys", "verbose"});
}

json setParamKeySingle(CommandEditor &editor, const json &r) {
    const std::int64_t index = A::wholeNumber(r, "index").value_or(0);
    const double t = keyNumberArg(r, "t", 0);
    // Values from "params" and from "key" with "value" are gathered here first, so an unusable one
    // refuses the request before the document is touched.
    K::KeyValues values;
    const auto put = [&values](const std::string &key, double value) {
        putKeyValue(values, key, value);
    };
    if (const json *given = A::find(r, "params")) {
        const json params = parsedWhenText(*given);
        if (!params.is_object())
            return failureReply("params must be an object {key: value, ...}");
        for (const auto &[key, value] : params.items()) {
            const auto n = A::numberOrFlag(value);
            if (!n)
                return failureReply("params values must be numbers \xE2\x80\x94 got '" + key +
                                    "': " + describe(value));
            put(key, *n);
        }
    }
    // An empty or non-string "key" is passed over, not refused, so "params" can still carry the
    // request; if nothing was gathered at all, the check on `values` answers.
    if (const json *key = A::find(r, "key");
        key && key->is_string() && !key->get_ref<const std::string &>().empty()) {
        const std::string &name = key->get_ref<const std::string &>();
        const auto value = keyOptionalNumber(r, "value");
        if (!value)
            return failureReply("missing value for key '" + name +
                                "' (pass value, or use params:{...})");
        put(name, *value);
    }
    if (values.empty())
        return failureReply("pass key+value, or params:{key: value, ...}");
    CanvasView &view = editor.canvas();
    if (auto error = K::debugSetParamKeyframes(view, index, t, values, true))
        return failureReply(*error);
    // This function does not check the index itself: the dereference relies on
    // debugSetParamKeyframes having returned an error for a bad one.
    const Annotation &a = *keyedAnnotation(editor, index);
    json reply{{"ok", true}, {"keyCount", a.animKeys.size()}};
    // The key's position is looked up by time after the write, because the request names a time
    // and not a key index.
    if (const auto k = K::keyIndexAt(a, t)) {
        reply["keyIndex"] = *k;
        if (!A::boolean(r, "brief", false))
            reply["keyState"] = K::keyframeDict(a.animKeys[*k]);
    }
    if (auto warning = K::debugLoopPeriodWarning(view, index))
        reply["warnings"] = json::array({*warning});
    return withIgnored(std::move(reply), r,
                       {"index", "id", "t", "key", "value", "params", "brief"});
}

json setParamKey(CommandEditor &editor, const json &r) {
    // Runs ahead of both forms, so validation and writing come after the sync.
    editor.debugSyncKeyframeDuration();
    return A::find(r, "keys") ? setParamKeyBatch(editor, r) : setParamKeySingle(editor, r);
}

json animParam(CommandEditor &editor, const json &r) {
    const auto value = K::debugAnimParam(editor.canvas(), A::wholeNumber(r, "index").value_or(0),
                                         keyNumberArg(r, "t", 0), A::string(r, "key", ""));
    // An empty value does not tell an unknown key from a bad index, hence a message that covers
    // both and lists the valid keys.
    if (!value)
        return failureReply("unknown key or bad index. Valid keys: " + K::validKeysList());
    return {{"ok", true}, {"value", *value}};
}

json easingCurveShot(CommandEditor &editor, const json &r) {
    const std::string path = A::string(r, "path", "");
    if (path.empty())
        return failureReply("path (the PNG file to write) is required");
    // The editor returns only success or failure, so the text offers both likely causes.
    return withReason({{"ok", editor.debugEasingCurveShot(path)}},
                      "could not draw the easing curve to " + path +
                          " (is the curve editor open, and may Pictavo write there?)");
}

} // namespace

json applyKeyBatch(CommandEditor &editor, std::int64_t index,
                   const std::vector<KeyEntry> &entries) {
    CanvasView &view = editor.canvas();
    // The whole batch is checked before recordUndo, so a refused entry leaves neither a change nor
    // an undo step behind.
    for (std::size_t j = 0; j < entries.size(); ++j)
        if (auto error =
                K::debugValidateParamKeyframe(view, index, entries[j].t, entries[j].values))
            throw MessageError("keys[" + std::to_string(j) + "]: " + *error);
    // One step covers the batch; the setters below get false as their last argument, where the
    // single-key commands pass true.
    view.document().recordUndo();
    json keyIndices = json::array();
    for (const KeyEntry &entry : entries) {
        // Searches afresh on each call, since the write in between may have added the key. The
        // index must be valid, as the result of keyedAnnotation is dereferenced unchecked.
        const auto keyAt = [&] { return K::keyIndexAt(*keyedAnnotation(editor, index), entry.t); };
        if (!entry.values.empty()) {
            // A failure at this point comes after the undo step was recorded, and entries already
            // written remain.
            if (auto error = K::debugSetParamKeyframes(view, index, entry.t, entry.values, false))
                throw MessageError(*error);
        } else if (!keyAt()) {
            // An easing alone keys the resting state at that time first.
            (void)K::debugSetParamKeyframes(view, index, entry.t, {}, false);
        }
        const auto k = keyAt();
        // Without a key at that time there is nothing to ease, so "keyIndices" can be shorter than
        // the list of entries.
        if (!k)
            continue;
        const auto key = static_cast<std::int64_t>(*k);
        // Control points win over a named easing when an entry has both; with neither, the key's
        // easing is not touched here.
        if (entry.easeCP)
            KeyframeEasing::setKeyframeEaseCP(view.styles(), index, key, entry.easeCP, false);
        else if (entry.ease)
            KeyframeEasing::setKeyframeEase(view.styles(), index, key, *entry.ease, false);
        // The index as it stands after this entry; those already in the list are not renewed when
        // a later entry adds a key.
        keyIndices.push_back(key);
    }
    return {{"keyCount", keyframeCount(editor, index)}, {"keyIndices", std::move(keyIndices)}};
}

void add(CommandBodies &bodies) {
    bodies["animKeys"] = keyframeBody(animKeys);
    bodies["setKeyEase"] = keyframeBody(setKeyEase);
    bodies["setAnimLoop"] = keyframeBody(setAnimLoop);
    bodies["videoSetKey"] = keyframeBody(videoSetKey);
    bodies["setParamKey"] = keyframeBody(setParamKey);
    bodies["animParam"] = keyframeBody(animParam);
    bodies["easingCurveShot"] = keyframeBody(easingCurveShot);
    // The keyframes on the video timeline: the ease popover, a key at the playhead, a selection.
    bodies["easePopover"] = keyframeBody([](CommandEditor &e, const json &r) {
        e.debugShowEasePopover(A::wholeNumber(r, "ann").value_or(0),
                               A::wholeNumber(r, "key").value_or(0));
        return json{{"ok", true}};
    });
    bodies["videoKeyframe"] = keyframeBody([](CommandEditor &e, const json &) {
        e.debugVideoAddKeyframe();
        return json{{"ok", true}};
    });
    bodies["selectKeyframe"] = keyframeBody([](CommandEditor &e, const json &r) {
        // A missing "key" goes on as -1, so it cannot be mistaken for the first keyframe; the
        // editor's own result is the reply.
        return e.debugSelectKeyframe(A::wholeNumber(r, "ann").value_or(0),
                                     A::wholeNumber(r, "key").value_or(-1));
    });
}

} // namespace pictavo::KeyframeCommands
