/*
 * Starts captures and blank canvases through the installed hooks and turns their outcome into one
 * JSON reply. The start function picks the handler by command name, and the handler decides
 * between two paths. With a complete area, window id or size, the reply waits for the hook's
 * callback; with none of those keys, a person chooses and the reply goes out as soon as the flow
 * has started. Arguments that are present but unusable are refused and do not fall back to the
 * interactive path.
 */
#include "control/commands/CaptureCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/SceneCommands.h"

#include <cmath>
#include <limits>
#include <memory>

namespace pictavo::CaptureCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;
using Done = std::function<void(json)>;

bool hasAny(const json &request, std::initializer_list<const char *> keys) {
    for (const char *key : keys)
        if (A::find(request, key))
            return true;
    return false;
}

// "x", "y", "w", "h" together, finite, with a positive size; none when any is missing or wrong.
std::optional<Area> areaOf(const json &request) {
    const auto x = A::optionalNumber(request, "x"), y = A::optionalNumber(request, "y");
    const auto w = A::optionalNumber(request, "w"), h = A::optionalNumber(request, "h");
    if (!x || !y || !w || !h)
        return std::nullopt;
    // An infinite width would pass the size test below, so finiteness is checked on its own.
    for (double v : {*x, *y, *w, *h})
        if (!std::isfinite(v))
            return std::nullopt;
    if (*w <= 0 || *h <= 0)
        return std::nullopt;
    return Area{*x, *y, *w, *h};
}

// An interactive capture waits for a person, so the reply comes once it has started. A flow
// that ends before it returns (another capture is running, nothing could be captured) is told
// as such instead: that is not a capture that started.
void startInteractive(const Done &done, const std::function<void(Landed)> &begin) {
    // The flags are shared because the callback can run long after this function has returned.
    // They are plain bools, which relies on the hooks calling back on the main thread.
    auto replied = std::make_shared<bool>(false);
    auto started = std::make_shared<bool>(false);
    // Only an ending reported while begin is still running becomes the reply. Once started is set,
    // the request has been answered and a later landing is dropped.
    begin([done, replied, started](const Landing &l) {
        if (*started || *replied)
            return;
        *replied = true;
        done(landingReply(l));
    });
    *started = true;
    // Reached with no reply yet when the flow is now waiting for the person.
    if (!*replied) {
        *replied = true;
        done({{"ok", true}});
    }
}

void captureArea(const json &request, const Hooks &hooks, Done done) {
    std::optional<Area> area;
    // A single key is enough to mean a given area, so {"x": 10, "y": 10} is answered with "bad
    // args" and opens no selection overlay.
    if (hasAny(request, {"x", "y", "w", "h"})) {
        area = areaOf(request);
        if (!area) {
            done(failureReply("bad args"));
            return;
        }
    }
    if (area)
        hooks.captureArea(area, [done](const Landing &l) { done(landingReply(l)); });
    else
        startInteractive(done, [&](Landed landed) { hooks.captureArea(std::nullopt, landed); });
}

void captureWindow(const json &request, const Hooks &hooks, Done done) {
    std::optional<std::uint32_t> window;
    if (A::find(request, "windowId")) {
        const auto id = A::wholeNumber(request, "windowId");
        // The id must fit 32 unsigned bits and not be zero, so 1 to 4294967295 pass. Testing
        // before the conversion keeps a larger number from wrapping round to some other window's
        // id.
        if (!id || *id <= 0 || *id > std::numeric_limits<std::uint32_t>::max()) {
            done(failureReply("bad args"));
            return;
        }
        window = std::uint32_t(*id);
    }
    if (!window) {
        // Capturing by reference is fine in this lambda, since startInteractive runs it before
        // returning; what the hook may keep is the landed callback, which holds its own copies.
        startInteractive(done, [&](Landed landed) { hooks.captureWindow(std::nullopt, landed); });
        return;
    }
    // False means that no capture began, and the reply is made here. A hook that returns false
    // must not also run its callback, or done would be called twice.
    if (!hooks.captureWindow(window, [done](const Landing &l) { done(landingReply(l)); }))
        done(failureReply("window not found"));
}

void newBlankCanvas(const json &request, const Hooks &hooks, Done done) {
    std::optional<CanvasSize> size;
    if (hasAny(request, {"w", "h"})) {
        // Both sides are checked before the conversion to int below, and "w" comes first, so its
        // refusal is the one reported when both are wrong.
        for (const char *key : {"w", "h"}) {
            if (auto refusal = SceneCommands::canvasSideRefusal(request, key)) {
                done(failureReply(*refusal));
                return;
            }
        }
        const auto w = A::optionalNumber(request, "w"), h = A::optionalNumber(request, "h");
        if (!w || !h) {
            done(failureReply("bad args"));
            return;
        }
        // The conversion drops any fraction: a width of 800.9 becomes 800.
        size = CanvasSize{int(*w), int(*h)};
    }
    if (!size) {
        // The dialog waits for a person: the reply does not.
        hooks.newBlankCanvas(std::nullopt, [](std::optional<CanvasSize>) {});
        done({{"ok", true}});
        return;
    }
    // With a size given, an empty result still replies with "ok" true, plus "cancelled", so a
    // client must look for "width" and "height" to know that a canvas opened.
    hooks.newBlankCanvas(size, [done](std::optional<CanvasSize> opened) {
        if (opened)
            done({{"ok", true}, {"width", opened->width}, {"height", opened->height}});
        else
            done({{"ok", true}, {"cancelled", true}});
    });
}

} // namespace

bool serves(const std::string &cmd) {
    return cmd == "captureArea" || cmd == "captureWindow" || cmd == "newBlankCanvas" ||
           cmd == "newBlank";
}

// False also comes back for a served command whose hook is not installed. In each false case done
// has not been called, so the caller still owes the reply.
bool start(const std::string &cmd, const json &request, const Hooks &hooks,
           std::function<void(json)> done) {
    if (!serves(cmd))
        return false;
    if (cmd == "captureArea" && hooks.captureArea)
        captureArea(request, hooks, std::move(done));
    else if (cmd == "captureWindow" && hooks.captureWindow)
        captureWindow(request, hooks, std::move(done));
    else if ((cmd == "newBlankCanvas" || cmd == "newBlank") && hooks.newBlankCanvas)
        newBlankCanvas(request, hooks, std::move(done));
    else
        return false;
    return true;
}

// Maps each ending to its reply. A cancelled capture is "ok" true, because the person's choice is
// no failure; an unsaved one is "ok" false but still gives the pixel size, and only a saved one
// has a "path".
json landingReply(const Landing &landing) {
    switch (landing.kind) {
    case Landing::Kind::saved:
        return {{"ok", true},
                {"path", landing.file},
                {"width", landing.pixelWidth},
                {"height", landing.pixelHeight}};
    case Landing::Kind::unsaved:
        return {{"ok", false},
                {"error", "captured, but the capture could not be saved"},
                {"width", landing.pixelWidth},
                {"height", landing.pixelHeight}};
    case Landing::Kind::cancelled:
        return {{"ok", true}, {"cancelled", true}};
    case Landing::Kind::failed:
        return failureReply("capture failed");
    case Landing::Kind::refused:
        return failureReply("a capture or a recording is already in progress");
    }
    // The switch covers each named kind; this return serves a value outside the enumeration, so
    // that the function still returns a reply.
    return failureReply("capture failed");
}

} // namespace pictavo::CaptureCommands
