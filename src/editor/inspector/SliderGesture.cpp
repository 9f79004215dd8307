/*
 * Gives the slider a begin and an end callback that share one remembered view, so the end clears
 * `coalescingEdit` on the very document where the begin set it.
 */
#include "editor/inspector/SliderGesture.h"

#include "canvas/CanvasView.h"
#include "kit/slider/SliderCore.h"

#include <QPointer>
#include <memory>

namespace pictavo::SliderGesture {

void install(SliderCore &core, std::function<CanvasView *()> canvas, Step step) {
    // Shared because both callbacks need the same slot; the QPointer turns null if the view is
    // destroyed during the drag, and the release then does nothing.
    auto held = std::make_shared<QPointer<CanvasView>>();
    core.onBegin = [canvas = std::move(canvas), step, held] {
        CanvasView *view = canvas ? canvas() : nullptr;
        if (!view)
            return;
        // The undo step is recorded before the flag is set, since the flag holds further steps
        // back.
        if (step == Step::always || !view->document().selection().empty())
            view->recordUndo();
        view->document().coalescingEdit = true;
        *held = view;
    };
    core.onEnd = [held] {
        if (*held)
            (*held)->document().coalescingEdit = false;
        *held = nullptr;
    };
}

} // namespace pictavo::SliderGesture
