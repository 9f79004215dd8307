/*
 * Builds the handlers for the framing commands and stores them by command name in the map that add
 * receives. Most handlers are plain functions over a canvas and a JSON request, wrapped by
 * framingBody or framingSyncedBody, which fetch the editor's canvas and pass on AfterBody::redraw.
 * Handlers that need the editor itself go straight through onEditor, and the preset ones look up
 * the current editor on their own. A missing key does not mean the same everywhere: setBg falls
 * back to fixed defaults, while setFrameYaw and setBgHalftone leave the present value alone.
 */
#include "control/commands/FramingCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/interaction/CardTransforms.h"
#include "canvas/layout/BackgroundSettings.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "document/payload/BGKind.h"
#include "editor/framing/FramingApply.h"

#include <numbers>

namespace pictavo::FramingCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

const json framingOk = {{"ok", true}};

// The body is captured by value because the returned handler is stored in the command map and runs
// long after this call has ended.
template <class F> CommandBody framingBody(F body) {
    return onEditor([body](CommandEditor &e, const json &r) { return body(e.canvas(), r); },
                    AfterBody::redraw);
}

// A framing body after which the framing controls show the new framing.
template <class F> CommandBody framingSyncedBody(F body) {
    return onEditor(
        [body](CommandEditor &e, const json &r) {
            // The reply is held back so that the sync runs after the body has changed the framing;
            // syncing first would show the old values.
            json reply = body(e.canvas(), r);
            e.debugSyncInspector();
            return reply;
        },
        AfterBody::redraw);
}

// Takes the reply by value, so callers can pass the shared framingOk constant and the size is
// added to a copy.
json canvasFrame(CanvasView &view, json reply) {
    reply["canvasW"] = view.width();
    reply["canvasH"] = view.height();
    return reply;
}

// The whole background from one request: every key not given takes its default, never the
// current value.
json setBg(CanvasView &view, const json &r) {
    const CanvasFraming &f = view.document().framing;
    BackgroundSettings s;
    // Two fallbacks meet here: a missing kind is read as raw 0, and a raw number that fromRaw does
    // not recognise becomes none.
    const auto kind = BGKindInfo::fromRaw(A::wholeNumber(r, "kind").value_or(0));
    s.kind = kind.value_or(BGKind::none);
    s.gradient = A::wholeNumber(r, "gradient").value_or(0);
    s.color = A::colorArray(A::find(r, "color"), false).value_or(Color::rgba(0.96, 0.96, 0.96));
    s.padding = A::number(r, "padding", 64);
    s.inset = A::number(r, "inset", 0);
    s.corner = A::number(r, "corner", 12);
    s.shadow = A::number(r, "shadow", 0.45);
    s.alignX = A::number(r, "alignX", 0.5);
    s.alignY = A::number(r, "alignY", 0.5);
    s.ratio = A::number(r, "ratio", 0);
    s.wallpaper = A::wholeNumber(r, "wallpaper").value_or(0);
    s.frame = A::wholeNumber(r, "frame").value_or(0);
    s.blur = A::number(r, "blur", 0);
    // The canvas size has no request key, so it is the one setting carried over from the current
    // framing, and only while bgSizeMode is on.
    if (f.bgSizeMode)
        s.canvasSize = f.bgCanvasSize;
    // Unlike color above, this has no default: without a readable colour it stays unset.
    s.insetColor = A::colorArray(A::find(r, "insetColor"), false);
    s.brightness = A::number(r, "brightness", 0);
    s.frameColor = A::wholeNumber(r, "frameColor").value_or(0);
    view.applyBackgroundSettings(s);
    return framingOk;
}

// Multiplies by an already rounded pi/180, so 90 gives about 1.5708. rotationRadians multiplies by
// pi first and then divides, which can differ in the last bits, so the two are not interchangeable
// where exact results are compared.
double frameRadians(double degrees) {
    return degrees * 0.017453292519943295;
}

// Each angle is applied only when its key holds a number. "roll" goes to the same setter as "deg"
// in setBgRotation, so the two commands overwrite each other's rotation.
json setFrameYaw(CanvasView &view, const json &r) {
    if (const auto yaw = A::optionalNumber(r, "yaw"))
        view.setBgYaw(frameRadians(*yaw));
    if (const auto pitch = A::optionalNumber(r, "pitch"))
        view.setBgPitch(frameRadians(*pitch));
    if (const auto roll = A::optionalNumber(r, "roll"))
        view.setBgRotation(frameRadians(*roll));
    return framingOk;
}

double rotationRadians(double degrees) {
    return (degrees * std::numbers::pi) / 180;
}

// Only "deg" has a default, so the rotation is set on every call: {"yaw": 30} sets the yaw to
// about 0.5236 radians and also puts the rotation back to 0, while pitch and depth are not
// touched.
json setBgRotation(CanvasView &view, const json &r) {
    view.setBgRotation(rotationRadians(A::number(r, "deg", 0)));
    if (const auto yaw = A::optionalNumber(r, "yaw"))
        view.setBgYaw(rotationRadians(*yaw));
    if (const auto pitch = A::optionalNumber(r, "pitch"))
        view.setBgPitch(rotationRadians(*pitch));
    // Depth is not an angle, so it is not converted; a negative value such as -5 is raised to 0.
    if (const auto depth = A::optionalNumber(r, "depth"))
        view.setBgDepth(std::max(*depth, 0.0));
    return canvasFrame(view, framingOk);
}

// With "tool" true only "left" is used, and the other edges and "commit" are ignored. Otherwise
// all four edges are set together with missing ones as 0, so {"left": 0.1} also clears the top,
// bottom and right crop.
json bgCrop(CanvasView &view, const json &r) {
    const auto fraction = [&](const char *key) { return A::number(r, key, 0); };
    if (A::boolean(r, "tool", false)) {
        view.cardCropExit(fraction("left"));
    } else {
        view.setBgCrop(fraction("top"), fraction("bottom"), fraction("left"), fraction("right"));
        if (A::boolean(r, "commit", false))
            view.commitCrop();
    }
    return canvasFrame(view, framingOk);
}

// Cuts the capture as the crop tool's release does, through the editor's capture history. A
// rectangle that keeps no pixel of the image is refused before the cut: it would leave nothing
// of the capture.
json crop(CommandEditor &editor, const json &r) {
    // Normalizing lets a rectangle be given from any corner: x 100 with w -40 becomes x 60 with w
    // 40, so the pixel check and the cut both see a positive size.
    const QRectF rect = QRectF(A::number(r, "x", 0), A::number(r, "y", 0), A::number(r, "w", 0),
                               A::number(r, "h", 0))
                            .normalized();
    CanvasView &view = editor.canvas();
    if (!CardTransforms(view.document()).pixelCut(rect))
        return failureReply("bad args");
    // Only an editor takes the cut capture; a bare canvas has nobody to hand it to.
    const auto release = view.pointer().applyCrop;
    if (!release)
        return failureReply("no editor");
    // `release` is a copy of the callback, so it does not depend on the old canvas staying alive
    // during the call. `view` must not be used from here on.
    release(rect);
    CanvasView &shown = editor.canvas(); // the cut capture comes in on a fresh canvas
    shown.refresh();
    return {{"ok", true}, {"count", shown.document().annotations().size()}};
}

// The sync comes first so that the state read next reflects the current framing. The size is taken
// from the document's layout, not from the view as in canvasFrame.
json framingDump(CommandEditor &editor, const json &) {
    editor.debugSyncInspector();
    json reply = editor.debugFramingState();
    reply["ok"] = true;
    const QSizeF size = editor.canvas().document().layout().canvas;
    reply["canvasW"] = size.width();
    reply["canvasH"] = size.height();
    return reply;
}

// The tags are sent as strings because many JSON readers keep numbers as doubles, which lose whole
// numbers above 2^53: 9007199254740993 would arrive as 9007199254740992.
json bgImageTags(CommandEditor &editor, const json &) {
    json tags = json::array();
    for (const std::int64_t tag : editor.debugBgImageTags())
        tags.push_back(std::to_string(tag));
    return {{"ok", true},
            {"tags", std::move(tags)},
            {"blank", editor.canvas().document().image().isBlankCanvas}};
}

// Colours of the card's halftone are stored as given; three numbers get alpha 1. Other lengths
// would leave the renderer, which reads four, short, so they leave the field as it was.
std::optional<std::vector<double>> halftoneColor(const json *value) {
    if (!value || !value->is_array() || (value->size() != 3 && value->size() != 4))
        return std::nullopt;
    std::vector<double> out;
    // One element that cannot be read as a number rejects the whole colour, so a partly read
    // colour is never stored. [1, 0, 0] comes out as [1, 0, 0, 1].
    for (const json &element : *value) {
        const auto n = A::boundedNumber(element);
        if (!n)
            return std::nullopt;
        out.push_back(*n);
    }
    if (out.size() == 3)
        out.push_back(1);
    return out;
}

// A partial update: each field falls back to its own present value, so a request with only "angle"
// changes nothing else.
json setBgHalftone(CanvasView &view, const json &r) {
    view.setBgHalftone([&r](HalftoneSpec &h) {
        // Only a JSON true or false counts; 1 or "true" leaves the switch as it is.
        if (const json *v = A::find(r, "enabled"); v && v->is_boolean())
            h.on = v->get<bool>();
        if (A::optionalNumber(r, "style"))
            h.style = A::integer(r, "style", h.style);
        h.dotSize = A::number(r, "dotSize", h.dotSize);
        h.angle = A::number(r, "angle", h.angle);
        h.sharpness = A::number(r, "sharpness", h.sharpness);
        if (A::optionalNumber(r, "colorMode"))
            h.colorMode = A::integer(r, "colorMode", h.colorMode);
        if (const auto fg = halftoneColor(A::find(r, "fgColor")))
            h.fg = *fg;
        if (const auto bg = halftoneColor(A::find(r, "bgColor")))
            h.bg = *bg;
        if (A::optionalNumber(r, "fade"))
            h.fade = A::integer(r, "fade", h.fade);
        h.fadeAngle = A::number(r, "fadeAngle", h.fadeAngle);
        if (const json *v = A::find(r, "fadeInvert"); v && v->is_boolean())
            h.fadeInvert = v->get<bool>();
    });
    return framingOk;
}

json skLive(CanvasView &view, const json &r) {
    CanvasDocument &doc = view.document();
    const json *on = A::find(r, "on");
    // Without a boolean "on" the command toggles, so sending it twice restores the first state.
    // The reply carries the resulting value, which is how a caller learns where a toggle ended.
    doc.useSceneKitIPhone = on && on->is_boolean() ? on->get<bool>() : !doc.useSceneKitIPhone;
    view.refreshCard(CardRefresh::redraw);
    return {{"ok", true}, {"on", doc.useSceneKitIPhone}};
}

// "savePreset" and "applyPreset" need an editor and a string "name".
CommandBody presetBody(bool apply) {
    // Built without onEditor, so it has to check for a current editor itself, and this must come
    // before the canvas is asked for. A missing editor and a bad name share one error text.
    return [apply](CommandContext &c) -> json {
        CommandEditor *editor = c.host.debugCurrent();
        const json *name = A::find(c.request, "name");
        if (!editor || !name || !name->is_string())
            return failureReply("no editor or missing name");
        CanvasView &view = editor->canvas();
        const QString text = QString::fromStdString(name->get<std::string>());
        if (!apply)
            return FramingApply(view).debugSavePreset(text);
        FramingApply(view).debugApplyPreset(text);
        // Read after the preset has been applied, so the reply shows the values now in force.
        const CanvasFraming &f = view.document().framing;
        return {{"ok", true},
                {"cropL", f.bgCropLeft},
                {"cropT", f.bgCropTop},
                {"padding", f.bgPadding},
                {"inset", f.bgInset}};
    };
}

} // namespace

// setBg and setBgRotation use the synced wrapper, so the framing controls follow them; the other
// canvas commands only redraw. A new command that changes values shown in those controls needs
// framingSyncedBody.
void add(CommandBodies &bodies) {
    bodies["setBg"] = framingSyncedBody(setBg);
    // A missing "on" means false, so an empty request switches auto balance off instead of
    // toggling it as skLive does.
    bodies["setAutoBalance"] = framingBody([](CanvasView &v, const json &r) {
        v.setBgAutoBalance(A::boolean(r, "on", false));
        return framingOk;
    });
    bodies["setIpadOrient"] = framingBody([](CanvasView &v, const json &r) {
        v.setBgIpadLandscape(A::boolean(r, "landscape", false));
        return framingOk;
    });
    bodies["setBgOpacity"] = framingBody([](CanvasView &v, const json &r) {
        v.setBgOpacity(A::number(r, "v", 1));
        return framingOk;
    });
    bodies["setFrameYaw"] = framingBody(setFrameYaw);
    bodies["setBgRotation"] = framingSyncedBody(setBgRotation);
    bodies["bgCrop"] = framingBody(bgCrop);
    bodies["setBgHalftone"] = framingBody(setBgHalftone);
    bodies["skLive"] = framingBody(skLive);
    bodies["crop"] = onEditor(crop);
    bodies["framingDump"] = onEditor(framingDump);
    bodies["bgImageTags"] = onEditor(bgImageTags);
    bodies["savePreset"] = presetBody(false);
    bodies["applyPreset"] = presetBody(true);
}

} // namespace pictavo::FramingCommands
