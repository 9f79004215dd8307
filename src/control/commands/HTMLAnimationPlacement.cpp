/*
 * Turns CSS-animated HTML into timed objects on the canvas and answers through a completion
 * callback. start accepts one scene or a list; placeScene reads a request into a Scene and passes
 * it to convert or bake, and in "auto" mode convert can itself hand the scene on to bake. Both
 * continue in renderer callbacks, so the scene and storyboard state is shared with those
 * callbacks, and the editor is looked up again through Target when they run. placeFrom works
 * through a storyboard by starting each scene from the reply to the one before.
 */
#include "control/commands/HTMLAnimationPlacement.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/LoopSource.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "canvas/interaction/Arrangement.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/HTMLAsyncCommands.h"
#include "control/commands/HTMLAsyncSupport.h"
#include "control/commands/HTMLCommandArgs.h"
#include "control/commands/ReplyDecorations.h"
#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <QFile>

#include <memory>

namespace pictavo::HTMLAnimationPlacement {

namespace {

namespace A = OptionReaders;
namespace Args = HTMLCommandArgs;
namespace Support = HTMLAsyncSupport;
using Done = std::function<void(json)>;
using HTMLAsyncCommands::renderer;
using Support::ControlChange;
using Support::Target;

// What one scene asks for.
struct Scene {
    // Kept whole because later steps read from it again: bake applies the animation window from
    // it, and both paths check it for ignored keys.
    json request;
    QString html;
    double x = 40, y = 40, w = 400, scale = 2;
    // Empty means not given, which differs from 0: windowLength, the timing note and the
    // conversion treat the two cases differently.
    std::optional<double> h, tIn, tOut;
    double duration = 3, fps = 30; // limited for the render
    bool durationGiven = false;
    std::optional<std::int64_t> below;
    std::string mode;           // "native", "auto", else baking
    std::string fallbackReason; // why an "auto" conversion fell back, once it did
};

// A "convert" string in the request wins over the user default and is returned unchecked.
// placeScene tests only for "native" and "auto", so any other text bakes.
std::string modeOf(const json &request) {
    if (const auto convert = A::optionalString(request, "convert"))
        return *convert;
    return Defaults::standard().string(convertDefaultsKey).value_or("") == "on" ? "auto" : "bake";
}

// The window's length: animTOut - animTIn when both are given and in order, animTOut alone
// when it is above 0, else 3 seconds.
double windowLength(std::optional<double> tIn, std::optional<double> tOut) {
    // With 1 and 4 the result is 3, and with only an end of 2.5 it is 2.5. With 5 and 2 it is the
    // default 3, not 2, because the second test applies only when no start was given.
    if (tIn && tOut && *tIn < *tOut)
        return *tOut - *tIn;
    if (!tIn && tOut && *tOut > 0)
        return *tOut;
    return 3;
}

// "clipped" when the rectangle reaches more than half a point beyond the canvas.
bool beyondCanvas(double x, double y, double w, double h, QSizeF canvas) {
    // On a canvas 800 wide, x 400.3 with w 400 ends at 800.3 and still counts as inside, while x
    // 401 ends at 801 and does not.
    return x < -0.5 || y < -0.5 || x + w > canvas.width() + 0.5 || y + h > canvas.height() + 0.5;
}

// Renders the scene to a clip file, then places that file as a video object. Each path through the
// callback calls `done` exactly once, and a clip that is not placed is deleted first, so failed
// scenes leave no files behind.
void bake(std::shared_ptr<Scene> s, Target target, Done done) {
    renderer().renderAnimation(
        s->html, s->w, s->h, s->duration, s->fps, s->scale,
        [s, target, done](HTMLRenderer::Result<HTMLRenderer::Animation> result) {
            if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                done(Support::failReply(*fail));
                return;
            }
            const auto &clip = std::get<HTMLRenderer::Animation>(result);
            const QString path = clip.url.toLocalFile();
            // Looked up only now because the editor may have gone away while the clip was
            // rendering.
            CommandEditor *editor = target.editor();
            if (!editor) {
                QFile::remove(path);
                done(failureReply("no editor"));
                return;
            }
            CanvasView &view = editor->canvas();
            // Lives until the callback returns, so the placing, resizing, layer move and window
            // below all fall within one marked change.
            const ControlChange marked(view);
            const auto placed = editor->addVideoObjectAt(path.toStdString(), QPointF(s->x, s->y));
            if (placed.index < 0) {
                if (!placed.error.empty())
                    DebugLog::log("html: the clip " + path.toStdString() +
                                  " was not placed: " + placed.error);
                QFile::remove(path);
                json reply = failureReply(HTMLAsyncCommands::placementFailedText);
                if (!placed.error.empty())
                    reply["reason"] = placed.error;
                done(std::move(reply));
                return;
            }
            std::int64_t index = placed.index;
            // The clip can carry padding around the content, so its origin is shifted back by that
            // much: x 40 with padX 12 puts the object at 28, and the content still starts at 40.
            // The size comes from the clip, not from the requested w and h.
            BulkConfig::debugConfigAnnoAudited(view, index,
                                               {{"x", s->x - clip.padX},
                                                {"y", s->y - clip.padY},
                                                {"w", clip.cssW},
                                                {"h", clip.cssH}});
            // Has to use the index before the layer move below, which can give the object a new
            // one.
            Support::storeHTMLFields(view, index,
                                     {s->html, s->scale, s->duration, s->fps, double(clip.padX),
                                      double(clip.padY), clip.cssW, clip.cssH});
            // The page says whether it repeats without end; its text may say "infinite" for any
            // reason at all.
            if (clip.endless)
                LoopSource::debugSetLoopSource(view, index);
            if (s->below) {
                const std::int64_t card = view.document().framing.cardLayerIndex;
                // From the card's layer upwards the target moves up by one to step over the card's
                // own place: with the card at 2, below 3 becomes 4, while below 1 stays 1.
                const std::int64_t z = *s->below >= card ? *s->below + 1 : *s->below;
                // Everything after this must use the updated index. If the move reports no new
                // index, the object keeps its old one.
                if (const auto moved = Arrangement::moveLayer(view.document(), index, z).newIndex)
                    index = *moved;
            }
            // Applied only once the index is final. The result is kept and merged into the reply
            // near the end, where its keys replace earlier ones of the same name.
            const json window = Args::applyAnimWindow(s->request, index, view);
            // The object's rectangle and tool as the rectangle report gives them.
            const json rect = Probes::debugAnnoRect(view, index);
            // Takes the position and size from the placed object, not from the request, so the
            // reply shows what the canvas now holds. Keys the report lacks are skipped.
            json reply = json::object();
            for (const char *key : {"x", "y", "w", "h", "tool"})
                if (rect.contains(key))
                    reply[key] = rect[key];
            reply["ok"] = true;
            reply["index"] = index;
            reply["path"] = path.toStdString();
            reply["duration"] = s->duration;
            reply["fps"] = s->fps;
            // Set only by refuse in convert, so a scene that was baked from the start carries none
            // of these keys.
            if (!s->fallbackReason.empty()) {
                reply["converted"] = false;
                reply["fallback"] = "baked-video";
                reply["reason"] = s->fallbackReason;
            }
            if (clip.padX > 0 || clip.padY > 0) {
                reply["overflowPad"] = {{"x", clip.padX}, {"y", clip.padY}};
                reply["padNote"] = HTMLAsyncCommands::padNoteText;
            }
            reply = Args::withIgnoredKeys(std::move(reply), s->request, true);
            if (const auto note = Args::timingNote(s->tIn, s->tOut, s->duration, s->durationGiven))
                reply["timingNote"] = *note;
            reply.update(window);
            const QSizeF canvas = Support::canvasSize(view);
            reply["canvasW"] = canvas.width();
            reply["canvasH"] = canvas.height();
            const auto num = [&](const char *k) { return reply.value(k, 0.0); };
            // The number checks must stay ahead of num: value() falls back to 0 only for a missing
            // key and throws when the key holds something that is not a number.
            if (reply["x"].is_number() && reply["y"].is_number() && reply["w"].is_number() &&
                reply["h"].is_number() &&
                beyondCanvas(num("x"), num("y"), num("w"), num("h"), canvas)) {
                reply["clipped"] = true;
                reply["note"] = HTMLAsyncCommands::clippedNoteText;
            }
            done(ReplyDecorations::withID(std::move(reply), *editor, index));
        });
}

// The scene applied as native annotations; false, having answered nothing, when an "auto"
// conversion falls back to baking.
void convert(std::shared_ptr<Scene> s, Target target, Done done) {
    renderer().extractScene(
        s->html, s->w, s->scale, [s, target, done](HTMLRenderer::Result<json> result) {
            // Ends the conversion in one of two ways: "native" answers with the error, and "auto"
            // notes the reason and passes `done` on to bake. Either way the reply is taken care
            // of, so callers must return right after it.
            const auto refuse = [&](const std::string &reason) {
                if (s->mode == "native") {
                    done({{"ok", false},
                          {"converted", false},
                          {"error", "native conversion failed: " + reason}});
                    return;
                }
                s->fallbackReason = reason;
                bake(s, target, done);
            };
            if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                refuse(fail->m.toStdString());
                return;
            }
            const json &scene = std::get<json>(result);
            CommandEditor *editor = target.editor();
            // Answered directly and not through refuse, since baking would need the editor as
            // well.
            if (!editor) {
                done(failureReply("no editor"));
                return;
            }
            CanvasView &view = editor->canvas();
            SceneApplyResult applied;
            {
                // The block ends this change before refuse can run, so a fallback to bake opens
                // its own change instead of nesting inside this one.
                const ControlChange marked(view);
                // A missing start is passed as 0 and a missing end as -1, which keeps "no end
                // given" apart from an end at 0.
                applied = view.debugApplyHTMLScene(scene, QPointF(s->x, s->y), 1.0,
                                                   s->tIn.value_or(0), s->tOut.value_or(-1),
                                                   std::nullopt, s->html, true, true, s->below);
            }
            if (!applied.applied()) {
                refuse(*applied.error);
                return;
            }
            json reply{{"ok", true},
                       {"converted", true},
                       {"groupID", applied.groupID},
                       {"indices", applied.indices},
                       {"parts", applied.indices.size()},
                       {"note", convertedNote}};
            if (const auto loop = Support::sceneLoop(scene))
                reply["loop"] = *loop;
            // Copied only when the list is not empty and holds nothing but strings; one item of
            // another type drops the whole list, not just that item.
            if (const auto w = scene.find("warnings");
                w != scene.end() && w->is_array() && !w->empty()) {
                bool strings = true;
                for (const json &item : *w)
                    strings = strings && item.is_string();
                if (strings)
                    reply["warnings"] = *w;
            }
            const QSizeF canvas = Support::canvasSize(view);
            reply["canvasW"] = canvas.width();
            reply["canvasH"] = canvas.height();
            // Stays empty until a part reports a full rectangle; if none does, the reply has no
            // position or size. Parts at (10, 10, 20, 20) and (50, 0, 10, 10) give x 10, y 0, w
            // 50, h 30.
            std::optional<QRectF> united;
            for (const std::int64_t index : applied.indices) {
                const json rect = Probes::debugAnnoRect(view, index);
                if (!rect.contains("x") || !rect.contains("y") || !rect.contains("w") ||
                    !rect.contains("h"))
                    continue;
                const QRectF r(rect["x"].get<double>(), rect["y"].get<double>(),
                               rect["w"].get<double>(), rect["h"].get<double>());
                united = united ? united->united(r) : r;
            }
            if (united) {
                reply["x"] = united->x();
                reply["y"] = united->y();
                reply["w"] = united->width();
                reply["h"] = united->height();
                if (beyondCanvas(united->x(), united->y(), united->width(), united->height(),
                                 canvas))
                    reply["clipped"] = true;
            }
            done(Args::withIgnoredKeys(std::move(reply), s->request, true));
        });
}

// The scenes of "scenes": an array of objects, or a JSON text of one; none otherwise.
std::optional<json> scenesOf(const json &value) {
    // The list is checked in full before any scene is placed, so one item that is not an object
    // refuses the request with the canvas unchanged. An empty array passes here, and start answers
    // it with its own error.
    json list = value;
    if (value.is_string()) {
        list = BoundedJson::parse(value.get_ref<const std::string &>()).value;
        if (list.is_discarded())
            return std::nullopt;
    }
    if (!list.is_array())
        return std::nullopt;
    for (const json &item : list)
        if (!item.is_object())
            return std::nullopt;
    return list;
}

// Places scene `next` and the ones after it, each once the one before has answered.
struct Storyboard {
    // Supplies the shared defaults for scenes that leave keys out, and is checked for ignored keys
    // in the final reply.
    json request;
    json scenes;
    // One entry per finished scene in request order, so entry 2 belongs to scene 2 whether it
    // worked or not.
    json replies = json::array();
    int placed = 0;
};

// Each step adds one reply and then calls this function with the next number; `done` is called
// only when the number reaches the end of the list.
void placeFrom(std::shared_ptr<Storyboard> board, std::size_t next, Target target, Done done) {
    if (next >= board->scenes.size()) {
        const auto count = board->scenes.size();
        // One placed scene is enough for "ok": with three scenes and one failure the reply has ok
        // true, placed 2, count 3 and the note, so callers must look at the single entries.
        json reply{{"ok", board->placed > 0},
                   {"placed", board->placed},
                   {"count", count},
                   {"scenes", board->replies}};
        if (std::size_t(board->placed) < count)
            reply["note"] = someScenesFailedText;
        done(Args::withIgnoredKeys(std::move(reply), board->request, true));
        return;
    }
    // A missing editor does not end the run: the remaining scenes still get an entry each, which
    // keeps the replies in line with the request.
    CommandEditor *editor = target.editor();
    if (!editor) {
        board->replies.push_back({{"ok", false}, {"error", "no editor"}, {"scene", next}});
        placeFrom(board, next + 1, target, done);
        return;
    }
    // Works on a copy, so the stored scenes stay as sent. A key in the scene wins, even when its
    // value is null, and the request only fills gaps: w 300 in the request and 200 in the scene
    // gives 200. Timing keys are not passed down.
    json scene = board->scenes[next];
    for (const char *key : {"x", "y", "w", "h", "scale", "fps", "below"})
        if (!scene.contains(key) && board->request.contains(key))
            scene[key] = board->request[key];
    placeScene(scene, *editor, [board, next, target, done](json reply) {
        reply["scene"] = next;
        if (reply.value("ok", false) == true)
            ++board->placed;
        board->replies.push_back(std::move(reply));
        placeFrom(board, next + 1, target, done);
    });
}

} // namespace

// Reads the request once into a Scene with its defaults filled in, so that bake can take over from
// convert without parsing again. Unusable HTML is answered at once, before the renderer is
// involved.
void placeScene(const json &request, CommandEditor &editor, Done done) {
    auto html = Args::source(request);
    if (auto *failure = std::get_if<json>(&html)) {
        done(std::move(*failure));
        return;
    }
    auto s = std::make_shared<Scene>();
    s->request = request;
    s->html = std::get<QString>(std::move(html));
    s->x = A::optionalNumberOrFlag(request, "x").value_or(40);
    s->y = A::optionalNumberOrFlag(request, "y").value_or(40);
    s->w = A::optionalNumberOrFlag(request, "w").value_or(400);
    s->h = A::optionalNumberOrFlag(request, "h");
    s->scale = A::optionalNumberOrFlag(request, "scale").value_or(2);
    s->tIn = A::optionalNumberOrFlag(request, "animTIn");
    s->tOut = A::optionalNumberOrFlag(request, "animTOut");
    const auto duration = A::optionalNumberOrFlag(request, "duration");
    s->durationGiven = duration.has_value();
    // A given duration wins over the window: animTIn 1 and animTOut 4 give 3 seconds only when
    // "duration" is absent. Either result goes through the limit, so the length in the reply can
    // differ from the one asked for.
    s->duration = Support::limitedDuration(duration.value_or(windowLength(s->tIn, s->tOut)));
    s->fps = Support::limitedFPS(A::optionalNumberOrFlag(request, "fps").value_or(30));
    s->below = A::wholeNumber(request, "below");
    s->mode = modeOf(request);
    // The Target is made here, while the editor reference is known to be valid; the callbacks use
    // it and not the reference.
    if (s->mode == "native" || s->mode == "auto")
        convert(s, Target(editor), std::move(done));
    else
        bake(s, Target(editor), std::move(done));
}

void start(const json &request, CommandEditor &editor, Done completion) {
    // The presence of the key decides, not its value: {"scenes": null} is refused for its shape
    // and does not fall back to a single scene.
    if (!request.contains("scenes")) {
        placeScene(request, editor, std::move(completion));
        return;
    }
    const std::optional<json> scenes = scenesOf(request["scenes"]);
    if (!scenes) {
        completion(failureReply(scenesShapeText));
        return;
    }
    if (scenes->empty()) {
        completion(failureReply("scenes is empty"));
        return;
    }
    // Shared because each scene's callback needs it after this function has returned; it is freed
    // once the last callback lets go.
    auto board = std::make_shared<Storyboard>();
    board->request = request;
    board->scenes = *scenes;
    placeFrom(board, 0, Target(editor), std::move(completion));
}

} // namespace pictavo::HTMLAnimationPlacement
