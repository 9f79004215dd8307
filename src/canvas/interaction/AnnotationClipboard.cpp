#include "canvas/interaction/AnnotationClipboard.h"

#include "canvas/state/CanvasDocument.h"

namespace pictavo::AnnotationClipboard {

namespace {

std::vector<Annotation> &store() {
    static std::vector<Annotation> annotations;
    return annotations;
}

} // namespace

const std::vector<Annotation> &contents() {
    return store();
}

bool empty() {
    return store().empty();
}

bool copySelection(const CanvasDocument &doc) {
    const auto &list = doc.annotations();
    std::vector<Annotation> copied;
    for (std::int64_t i : doc.selection()) // a std::set: ascending
        if (i >= 0 && std::size_t(i) < list.size())
            copied.push_back(list[std::size_t(i)]);
    if (copied.empty())
        return false;
    store() = std::move(copied);
    return true;
}

void clear() {
    store().clear();
}

} // namespace pictavo::AnnotationClipboard
