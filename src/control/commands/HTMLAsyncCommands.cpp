/*
 * Starts the HTML commands by name and itself does the placing for "addHTML". start() hands the
 * other commands to HTMLAnimationPlacement and HTMLObjectUpdate; addHTML() reads the arguments
 * into a StillArgs and passes it with a Target to placeStill() or placeParts(). Those two return
 * once the render is requested, and their callbacks do the canvas work. Each callback must ask the
 * Target for the editor before touching the canvas, since it may have closed meanwhile. Rendering
 * goes through the replaceable table that renderer() returns.
 */
#include "control/commands/HTMLAsyncCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/HTMLAnimationPlacement.h"
#include "control/commands/HTMLAsyncSupport.h"
#include "control/commands/HTMLCommandArgs.h"
#include "control/commands/HTMLObjectUpdate.h"
#include "control/commands/ReplyDecorations.h"

#include <QFile>

namespace pictavo::HTMLAsyncCommands {

namespace {

namespace A = OptionReaders;
namespace Args = HTMLCommandArgs;
using HTMLAsyncSupport::ControlChange;
using HTMLAsyncSupport::Target;

// What addHTML read before the render.
struct StillArgs {
    // Held as a copy because the callbacks outlive the caller's reference: the display window and
    // the ignored keys are read from it after the render.
    json request;
    QString html;
    double x = 40, y = 40, w = 400, scale = 2;
    std::optional<double> h;
};

// One image object of the whole HTML.
void placeStill(const StillArgs &args, Target target, Completion completion) {
    renderer().render(
        args.html, args.w, args.h, args.scale,
        [args, target, completion](HTMLRenderer::Result<HTMLRenderer::Rendered> result) {
            if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                completion(HTMLAsyncSupport::failReply(*fail));
                return;
            }
            const auto &rendered = std::get<HTMLRenderer::Rendered>(result);
            CommandEditor *editor = target.editor();
            // With the editor gone no object will take over the rendered file, so it is deleted
            // here. On the normal path dropPicture() deletes it.
            if (!editor) {
                QFile::remove(rendered.url.toLocalFile());
                completion(failureReply("no editor"));
                return;
            }
            CanvasView &view = editor->canvas();
            const ControlChange marked(view);
            const std::int64_t index =
                HTMLAsyncSupport::dropPicture(view, rendered.url, QPointF(args.x, args.y));
            // dropPicture() removes the file on failure too, so only the reply is left to send.
            if (index < 0) {
                completion(failureReply(placementFailedText));
                return;
            }
            // The dropped object is set to the requested width and to the height the renderer
            // reports. A requested "h" therefore acts through the render and is not written to the
            // object directly.
            BulkConfig::debugConfigAnnoAudited(
                view, index, {{"x", args.x}, {"y", args.y}, {"w", args.w}, {"h", rendered.height}});
            HTMLAsyncSupport::storeHTMLFields(view, index, {args.html, args.scale});
            json reply{{"ok", true},  {"index", index}, {"x", args.x},
                       {"y", args.y}, {"w", args.w},    {"h", rendered.height}};
            // The window values are applied to the object and also merged into the reply, so the
            // client sees the numbers that were taken.
            reply.update(Args::applyAnimWindow(args.request, index, view));
            reply = Args::withIgnoredKeys(std::move(reply), args.request, false);
            completion(ReplyDecorations::withID(std::move(reply), *editor, index));
        });
}

// One object per part: native texts for the text parts, pictures for the others. HTML that does
// not split into parts is placed whole.
void placeParts(const StillArgs &args, Target target, Completion completion) {
    renderer().renderParts(
        args.html, args.w, args.scale,
        [args, target, completion](HTMLRenderer::Result<std::vector<HTMLRenderer::Part>> result) {
            // The reason for the failed split is dropped and the whole HTML is rendered instead.
            // If that fails as well, placeStill() reports its own error, so the command still
            // answers once.
            if (std::holds_alternative<HTMLRenderer::Fail>(result)) {
                placeStill(args, target, completion);
                return;
            }
            const auto &parts = std::get<std::vector<HTMLRenderer::Part>>(result);
            CommandEditor *editor = target.editor();
            if (!editor) {
                // Picture parts each come with a file of their own, and text parts may have none,
                // hence the test before each removal.
                for (const HTMLRenderer::Part &part : parts)
                    if (part.url)
                        QFile::remove(part.url->toLocalFile());
                completion(failureReply("no editor"));
                return;
            }
            CanvasView &view = editor->canvas();
            const ControlChange marked(view);
            json entries = json::array();
            for (const HTMLRenderer::Part &part : parts) {
                // Part positions are relative to the HTML's top-left corner: with x = 40, a part
                // at 12 lands at 52.
                const double px = args.x + part.x, py = args.y + part.y;
                json entry;
                std::int64_t index = -1;
                // Text is tested first, so a part that has text becomes a text object whatever
                // else it carries.
                if (part.text) {
                    index =
                        CreationOps::debugAddHTMLText(view, *part.text, QPointF(px, py), part.w);
                    entry = {{"index", index}, {"kind", "text"}, {"x", px},
                             {"y", py},        {"w", part.w},    {"h", part.h}};
                } else if (part.url) {
                    // One picture that cannot be placed does not undo the others: it is left out
                    // of "parts", and "ok" turns false only when no entry remains.
                    index = HTMLAsyncSupport::dropPicture(view, *part.url, QPointF(px, py));
                    if (index < 0)
                        continue;
                    BulkConfig::debugConfigAnnoAudited(
                        view, index, {{"x", px}, {"y", py}, {"w", part.w}, {"h", part.h}});
                    HTMLAsyncSupport::storeHTMLFields(view, index, {part.fragment, args.scale});
                    entry = {{"index", index}, {"x", px}, {"y", py}, {"w", part.w}, {"h", part.h}};
                } else {
                    continue;
                }
                entries.push_back(ReplyDecorations::withID(std::move(entry), *editor, index));
            }
            // Every placed part gets the same display window. The later call with index -1 changes
            // no object and only collects the values for the reply.
            for (const json &entry : entries)
                Args::applyAnimWindow(args.request, entry["index"].get<std::int64_t>(), view);
            json reply{{"ok", !entries.empty()}, {"parts", entries}};
            reply.update(Args::applyAnimWindow(args.request, -1, view));
            completion(Args::withIgnoredKeys(std::move(reply), args.request, false));
        });
}

// Reads everything from the request before the render starts. A source failure is answered at once
// and no render is started. Missing numbers take the defaults, except "h", which stays empty so
// that the renderer receives no height.
void addHTML(const json &request, CommandEditor &editor, Completion completion) {
    auto html = Args::source(request);
    if (auto *failure = std::get_if<json>(&html)) {
        completion(std::move(*failure));
        return;
    }
    StillArgs args;
    args.request = request;
    args.html = std::get<QString>(std::move(html));
    args.x = A::optionalNumberOrFlag(request, "x").value_or(40);
    args.y = A::optionalNumberOrFlag(request, "y").value_or(40);
    args.w = A::optionalNumberOrFlag(request, "w").value_or(400);
    args.h = A::optionalNumberOrFlag(request, "h");
    args.scale = A::optionalNumberOrFlag(request, "scale").value_or(2);
    // operator[] on a const json object requires the key to exist, so contains() has to come
    // first.
    const json *decompose =
        request.is_object() && request.contains("decompose") ? &request["decompose"] : nullptr;
    // The number test is needed because a JSON 1 does not compare equal to true. So true, 1 and
    // 1.0 split the HTML, while 2 or the string "true" place it whole.
    const bool parts = decompose && (*decompose == true ||
                                     (decompose->is_number() && decompose->get<double>() == 1));
    if (parts)
        placeParts(args, Target(editor), std::move(completion));
    else
        placeStill(args, Target(editor), std::move(completion));
}

// Each function looks up HTMLRenderer::shared() when it is called, so building the table does not
// touch the renderer.
Renderer defaults() {
    Renderer r;
    r.render = [](const QString &html, double width, std::optional<double> height, double scale,
                  Renderer::Done<HTMLRenderer::Rendered> done) {
        HTMLRenderer::shared().render(html, width, height, scale, std::move(done));
    };
    r.renderParts = [](const QString &html, double width, double scale,
                       Renderer::Done<std::vector<HTMLRenderer::Part>> done) {
        HTMLRenderer::shared().renderParts(html, width, scale, std::move(done));
    };
    r.renderAnimation = [](const QString &html, double width, std::optional<double> height,
                           double duration, double fps, double scale,
                           Renderer::Done<HTMLRenderer::Animation> done) {
        HTMLRenderer::shared().renderAnimation(html, width, height, duration, fps, scale,
                                               std::move(done));
    };
    r.extractScene = [](const QString &html, double width, double scale,
                        Renderer::Done<json> done) {
        HTMLRenderer::shared().extractScene(html, width, scale, std::move(done));
    };
    return r;
}

} // namespace

// The table is built on the first call and returned by reference, so a replaced member takes
// effect for later commands. The commands call the members without testing them, so a replacement
// must hold a function.
Renderer &renderer() {
    static Renderer r = defaults();
    return r;
}

// When this returns false the completion has not been called and the caller still owes the answer.
// When it returns true the completion has been called or handed on. The name is checked before the
// editor, so an unknown command gives false even without an editor, and the last branch can only
// be "htmlToNative".
bool start(const std::string &cmd, const json &request, CommandEditor *target,
           Completion completion) {
    if (cmd != "addHTML" && cmd != "addHTMLAnimation" && cmd != "updateHTML" &&
        cmd != "htmlToNative")
        return false;
    if (!target) {
        completion(failureReply("no editor"));
        return true;
    }
    if (cmd == "addHTML")
        addHTML(request, *target, std::move(completion));
    else if (cmd == "addHTMLAnimation")
        HTMLAnimationPlacement::start(request, *target, std::move(completion));
    else if (cmd == "updateHTML")
        HTMLObjectUpdate::updateHTML(request, *target, std::move(completion));
    else
        HTMLObjectUpdate::htmlToNative(request, *target, std::move(completion));
    return true;
}

} // namespace pictavo::HTMLAsyncCommands
