/*
 * Keeps the copied annotations in one function-local static vector, which contents() exposes by
 * reference and set() replaces as a whole.
 */
#include "canvas/interaction/AnnotationClipboard.h"

#include "canvas/state/CanvasDocument.h"

namespace pictavo::AnnotationClipboard {

namespace {

std::vector<Annotation> &clipboardStore() {
    static std::vector<Annotation> annotations;
    return annotations;
}

} // namespace

const std::vector<Annotation> &contents() {
    return clipboardStore();
}

void set(std::vector<Annotation> annotations) {
    clipboardStore() = std::move(annotations);
}

void copySelection(const CanvasDocument &doc) {
    const auto &list = doc.annotations();
    std::vector<Annotation> copied;
    for (std::int64_t i : doc.selection()) // a std::set: ascending
        if (i >= 0 && std::size_t(i) < list.size())
            copied.push_back(list[std::size_t(i)]);
    // An empty result, as when every selected index lies outside the list, leaves the earlier
    // contents in place.
    if (!copied.empty())
        set(std::move(copied));
}

} // namespace pictavo::AnnotationClipboard
