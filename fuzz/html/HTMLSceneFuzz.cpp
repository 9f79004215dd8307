// Scene dictionaries of arbitrary bytes into the conversion to native annotations, and the
// annotations of a random list back to HTML: never a crash, and every refused conversion leaves
// the document (annotations, undo, selection, card layer) exactly as it was.
#include "FuzzHome.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/NativeToHTML.h"
#include "canvas/automation/SceneStateHash.h"

#include <QApplication>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using pictavo::Annotation;

// Built on the first call, which has to come after LLVMFuzzerInitialize has made the QApplication
// a widget needs. All inputs share this one view, so the entry point resets the document state
// before each.
pictavo::CanvasView &canvas() {
    static pictavo::CanvasView view(
        pictavo::CapturedImage::solidColor(Qt::white, QSizeF(200, 150)));
    return view;
}

// A random annotation of the tools the export knows and one it does not, with the fields it reads.
Annotation randomAnnotation(FuzzedDataProvider &in) {
    static const pictavo::Tool tools[] = {pictavo::Tool::rect, pictavo::Tool::text,
                                          pictavo::Tool::arrow};
    // Without bounds the provider gives finite doubles from the whole range: huge and negative
    // numbers are reached, NaN and the infinities are not.
    const auto number = [&in] { return in.ConsumeFloatingPoint<double>(); };
    Annotation a(tools[in.ConsumeIntegralInRange<int>(0, 2)], QPointF(number(), number()),
                 QPointF(number(), number()),
                 pictavo::Color::rgba(number(), number(), number(), number()));
    a.text = QString::fromStdString(in.ConsumeRandomLengthString(64));
    a.fontSize = number();
    a.fontWeight = number();
    if (in.ConsumeBool())
        a.fontFamily = QString::fromStdString(in.ConsumeRandomLengthString(32));
    a.lineWidth = number();
    a.strokeEnabled = in.ConsumeBool();
    a.strokeEdges = in.ConsumeIntegral<std::int64_t>();
    a.filled = in.ConsumeBool();
    if (in.ConsumeBool())
        a.fillColor = pictavo::Color::rgba(number(), number(), number(), number());
    // The kind and the number of stops are drawn separately, so any of the four kinds can meet an
    // empty stop list.
    a.fillKind = in.ConsumeIntegralInRange<std::int64_t>(0, 3);
    for (int i = in.ConsumeIntegralInRange<int>(0, 3); i > 0; --i)
        a.fillGradientStops.push_back({{number(), number(), number()}, number()});
    // Zero to four radii, so lists shorter than the four corners occur.
    for (int i = in.ConsumeIntegralInRange<int>(0, 4); i > 0; --i)
        a.cornerRadii.push_back(number());
    for (int i = in.ConsumeIntegralInRange<int>(0, 2); i > 0; --i) {
        pictavo::ShadowSpec s;
        s.offsetX = number();
        s.blur = number();
        s.color = {number()};
        a.shadows.push_back(s);
    }
    for (int i = in.ConsumeIntegralInRange<int>(0, 2); i > 0; --i)
        a.textRuns.push_back({in.ConsumeIntegral<std::int64_t>(), number(), std::nullopt, number(),
                              in.ConsumeBool()});
    // Nothing sorts the keys or keeps them apart. The easeCP vector is a count and one value
    // repeated: 3 and 0.5 give {0.5, 0.5, 0.5}, and lengths 0 to 5 all occur.
    for (int i = in.ConsumeIntegralInRange<int>(0, 4); i > 0; --i) {
        pictavo::AnimKeyframe k = a.makeKeyframe(number(), number());
        k.params["fontSize"] = number();
        if (in.ConsumeBool())
            k.easeCP = std::vector<double>(in.ConsumeIntegralInRange<int>(0, 5), number());
        a.animKeys.push_back(k);
    }
    if (in.ConsumeBool())
        a.animLoop = pictavo::AnimLoopSpec{number(), number(), in.ConsumeBool(), number()};
    a.animTIn = number();
    // Three possible values for up to six annotations, so several often share one.
    a.groupID = in.ConsumeIntegralInRange<std::int64_t>(0, 2);
    return a;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    pictavo::fuzz::isolateHome("pictavo-html-scene-fuzz");
    static QApplication app(*argc, *argv);
    // Exit handlers run in reverse order of registration: the view, built later, is destroyed
    // first, then endNow runs, ahead of the destructor of app.
    std::atexit([] { pictavo::fuzz::endNow(); });
    return 0;
}

// The provider takes integers and bools from the end of the input, so the last byte picks the
// path: odd for the scene, even for the export. A seed for the scene path is therefore the JSON
// text plus one odd byte, such as {} followed by the character 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pictavo::CanvasView &view = canvas();
    pictavo::CanvasDocument &doc = view.document();
    FuzzedDataProvider in(data, size);
    const bool sceneFirst = in.ConsumeBool();
    // A canvas of two plain annotations with a selection and the card between them.
    doc.setAnnotations({Annotation(pictavo::Tool::rect, {1, 2}, {30, 40}, {}),
                        Annotation(pictavo::Tool::ellipse, {5, 5}, {9, 9}, {})});
    doc.framing.cardLayerIndex = 1;
    doc.setSelection({1});
    // Cleared last, so that an entry found after a refused scene can only come from the
    // conversion.
    doc.undoStack.clear();
    if (sceneFirst) {
        const std::string text = in.ConsumeRemainingBytesAsString();
        // With exceptions off, malformed text gives a discarded value instead of a throw.
        const json scene = json::parse(text, nullptr, false);
        if (scene.is_discarded())
            return 0;
        // The JSON text stands for the annotations in the comparison below. Selection, card index
        // and undo stack are compared with the constants set above, so a change there must be
        // repeated in the check.
        const std::string before = Annotation::listToJsonText(doc.annotations());
        const auto r = view.debugApplyHTMLScene(scene, QPointF(3, 4), 2, 0, 5, 0, "<p>x</p>", true,
                                                true, std::nullopt);
        if (!r.applied() &&
            (Annotation::listToJsonText(doc.annotations()) != before || !doc.undoStack.empty() ||
             doc.selection() != std::set<std::int64_t>{1} || doc.framing.cardLayerIndex != 1))
            std::abort(); // a refusal changed the document
        // Taking the front relies on an applied result having at least one index.
        if (r.applied())
            (void)view.debugNativeToHTML(r.indices.front());
        return 0;
    }
    std::vector<Annotation> list;
    // A used-up provider returns the lowest value on each draw, so the loop stops there rather
    // than add identical annotations.
    for (int i = in.ConsumeIntegralInRange<int>(0, 6); i > 0 && in.remaining_bytes() > 0; --i)
        list.push_back(randomAnnotation(in));
    std::vector<std::int64_t> members;
    // The list has at most six entries, positions 0 to 5, so -1 to 7 brings in numbers before and
    // past it, and duplicates too.
    for (int i = in.ConsumeIntegralInRange<int>(0, 8); i > 0; --i)
        members.push_back(in.ConsumeIntegralInRange<std::int64_t>(-1, 7));
    // The reply's content is not compared, but dump throws on a string that is not valid UTF-8,
    // and the uncaught exception ends the run.
    const json reply = pictavo::NativeToHTML::nativeToHTML(list, members, 0);
    (void)reply.dump();
    (void)pictavo::SceneStateHash::sceneStateHash(list);
    (void)pictavo::SceneStateHash::fullStateHash(list);
    return 0;
}
