#pragma once

#include "document/Annotation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// What the inspector shows and acts on, read from the annotations and the selection. Selected
// indices past the end of the list are skipped by every query. The representative override is
// set by the inspector while it refreshes its controls for a multiple selection.
class SelectionQueries {
public:
    SelectionQueries(const std::vector<Annotation> &annotations,
                     const std::set<std::int64_t> &selection,
                     const std::optional<Annotation> &representativeOverride)
        : annotations_(annotations), selection_(selection), override_(representativeOverride) {}

    // The override when set; else the one selected annotation when exactly one index is
    // selected and it is valid.
    std::optional<Annotation> selectedAnnotation() const;
    // The same without a copy (null for none): valid while the list and the override stay.
    const Annotation *selectedAnnotationPointer() const;
    std::optional<Tool> selectedTool() const;
    // The annotation at the lowest valid selected index; the override plays no part.
    std::optional<Annotation> representativeSelected() const;
    // An image object: pixels and no video.
    bool selectedIsImageObject() const;
    bool selectedImageBalanced() const;
    bool selectedIsVideoObject() const;
    // Exactly one tool among the valid selected annotations.
    bool selectionAllSameTool() const;
    // Two or more valid selected annotations that differ in opacity, rotation, tilt, colour or
    // line width.
    bool selectionValuesMixed() const;

private:
    const Annotation *at(std::int64_t index) const;

    const std::vector<Annotation> &annotations_;
    const std::set<std::int64_t> &selection_;
    const std::optional<Annotation> &override_;
};

} // namespace pictavo
