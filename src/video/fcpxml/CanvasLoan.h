#pragma once

#include "canvas/CanvasView.h"

#include <cstdint>
#include <set>
#include <vector>

namespace pictavo {

// The canvas lent to the package's renderers: its annotations replaced and its export flags set
// while the loan lives; everything put back when it ends, whichever way the renderer leaves.
// A loan is short: it never outlives one turn of the event loop, so the user never sees the
// borrowed canvas and nothing they do between two loans is lost.
class CanvasLoan {
public:
    CanvasLoan(CanvasView &canvas, std::vector<Annotation> subset, bool overlayOnly)
        : canvas_(canvas), saved_(canvas.document().annotations()),
          selection_(canvas.document().selection()) {
        CanvasDocument &doc = canvas_.document();
        doc.mcpDrivenChange = true;
        doc.setAnnotations(std::move(subset));
        canvas_.viewState().overlayExportMode = overlayOnly;
    }
    ~CanvasLoan() {
        CanvasDocument &doc = canvas_.document();
        canvas_.viewState().overlayExportMode = false;
        canvas_.viewState().videoObjectFrames.clear();
        doc.setAnnotations(std::move(saved_));
        doc.setSelection(std::move(selection_));
        doc.mcpDrivenChange = false;
    }
    CanvasLoan(const CanvasLoan &) = delete;
    CanvasLoan &operator=(const CanvasLoan &) = delete;

private:
    CanvasView &canvas_;
    std::vector<Annotation> saved_;
    std::set<std::int64_t> selection_;
};

} // namespace pictavo
