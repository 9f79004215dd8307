#pragma once

#include "editor/html/HTMLEditTarget.h"

#include <QPointer>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>

namespace pictavo {

class AnnotationEditor;
class CanvasView;

// What ties a nested HTML editor to the object it edits: the parent editor and the canvas it
// showed when the child opened (both held weakly), the object by its identity, the HTML last
// written to it and the rate and density it is baked at.
struct HTMLNestedContext {
    QPointer<AnnotationEditor> parent;
    QPointer<CanvasView> parentCanvas;
    HTMLEditTarget target;
    // The object's HTML when the child opened, then the HTML last applied.
    QString originHTML;
    double htmlScale = 2;
    double fps = 30;
    // The full state hash of the child's annotations right after the scene was applied, then at
    // the last apply; empty until the scene is applied.
    std::string appliedStateHash;

    // The object's current index in the parent: none when the parent is gone, shows another
    // canvas than the child was opened from, or no longer holds the object.
    std::optional<std::size_t> findTarget() const;
};

} // namespace pictavo
