/*
 * Looks up selected indices in the annotation list and answers from what it finds there. The list,
 * the selection and the override are held by reference, so each answer reflects their state at the
 * moment of the call, and all three must outlive the object. Questions about a single object go
 * through selectedAnnotationPointer, where the override wins; the queries that scan several
 * annotations ignore it.
 */
#include "canvas/interaction/SelectionQueries.h"

namespace pictavo {

const Annotation *SelectionQueries::at(std::int64_t index) const {
    if (index < 0 || std::size_t(index) >= annotations_.size())
        return nullptr;
    return &annotations_[std::size_t(index)];
}

std::optional<Annotation> SelectionQueries::selectedAnnotation() const {
    if (const Annotation *a = selectedAnnotationPointer())
        return *a;
    return std::nullopt;
}

const Annotation *SelectionQueries::selectedAnnotationPointer() const {
    if (override_)
        return &*override_;
    // The count is taken before validity is checked: with five annotations, a selection of 2 and
    // 99 gives null here, while representativeSelected still returns annotation 2.
    if (selection_.size() != 1)
        return nullptr;
    return at(*selection_.begin());
}

std::optional<Tool> SelectionQueries::selectedTool() const {
    if (override_)
        return override_->tool;
    if (selection_.size() != 1)
        return std::nullopt;
    if (const Annotation *a = at(*selection_.begin()))
        return a->tool;
    return std::nullopt;
}

std::optional<Annotation> SelectionQueries::representativeSelected() const {
    for (std::int64_t i : selection_) // ascending
        if (const Annotation *a = at(i))
            return *a;
    return std::nullopt;
}

bool SelectionQueries::selectedIsImageObject() const {
    const std::optional<Annotation> a = selectedAnnotation();
    // An object with both pixels and a video path counts as a video, never as an image.
    return a && a->tool == Tool::object && a->imagePNG && a->videoObjectPath.isEmpty();
}

bool SelectionQueries::selectedImageBalanced() const {
    const std::optional<Annotation> a = selectedAnnotation();
    return a && a->imageBalanceCrop.has_value();
}

bool SelectionQueries::selectedIsVideoObject() const {
    const std::optional<Annotation> a = selectedAnnotation();
    return a && !a->videoObjectPath.isEmpty();
}

bool SelectionQueries::selectionAllSameTool() const {
    std::optional<Tool> tool;
    for (std::int64_t i : selection_)
        if (const Annotation *a = at(i)) {
            if (tool && *tool != a->tool)
                return false;
            tool = a->tool;
        }
    // Still empty when no index was valid, so an empty selection answers false and a single valid
    // annotation answers true.
    return tool.has_value();
}

bool SelectionQueries::selectionValuesMixed() const {
    const Annotation *first = nullptr;
    for (std::int64_t i : selection_) {
        const Annotation *a = at(i);
        if (!a)
            continue;
        if (!first) {
            first = a;
            continue;
        }
        // Comparing with the first is enough, since values that all equal it also equal each
        // other. The comparison is exact, without a tolerance.
        if (a->opacity != first->opacity || a->rotation != first->rotation ||
            a->yaw != first->yaw || a->pitch != first->pitch || !(a->color == first->color) ||
            a->lineWidth != first->lineWidth)
            return true;
    }
    return false;
}

} // namespace pictavo
