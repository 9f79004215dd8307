#include "canvas/interaction/AnnotationClipboard.h"

#include "canvas/state/CanvasDocument.h"
#include "document/payload/GroupIDRemap.h"
#include "document/transform/AnnotationTransform.h"
#include "platform/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pictavo::AnnotationClipboard {

namespace {

struct ClipboardStore {
    std::vector<Annotation> annotations;
    std::uint64_t changeCount = 0;
};

ClipboardStore &clipboardStore() {
    static ClipboardStore s;
    return s;
}

constexpr double kPasteOffset = 16;
constexpr double kTimeShiftTolerance = 0.01;

} // namespace

const std::vector<Annotation> &contents() {
    return clipboardStore().annotations;
}

std::uint64_t noted() {
    return clipboardStore().changeCount;
}

void set(std::vector<Annotation> annotations) {
    clipboardStore().annotations = std::move(annotations);
    clipboardStore().changeCount = Clipboard::changeCount();
}

void copySelection(const CanvasDocument &doc) {
    const auto &list = doc.annotations();
    std::vector<Annotation> copied;
    for (std::int64_t i : doc.selection()) // a std::set: ascending
        if (i >= 0 && std::size_t(i) < list.size())
            copied.push_back(list[std::size_t(i)]);
    if (!copied.empty())
        set(std::move(copied));
}

bool desktopImageFirst() {
    return clipboardStore().annotations.empty() ||
           Clipboard::changeCount() != clipboardStore().changeCount;
}

std::vector<Annotation> pastedCopies(const std::vector<Annotation> &clipboard,
                                     const std::vector<Annotation> &existing,
                                     std::optional<double> playhead) {
    std::optional<double> shift;
    if (playhead && !clipboard.empty()) {
        const double t0 = std::min_element(clipboard.begin(), clipboard.end(),
                                           [](const Annotation &a, const Annotation &b) {
                                               return a.animTIn < b.animTIn;
                                           })
                              ->animTIn;
        if (std::abs(*playhead - t0) > kTimeShiftTolerance)
            shift = *playhead - t0;
    }
    GroupIDRemap groups(existing);
    std::vector<Annotation> out;
    out.reserve(clipboard.size());
    for (const Annotation &source : clipboard) {
        Annotation copy = source;
        if (shift) {
            copy.animTIn += *shift;
            if (copy.animTOut >= 0)
                copy.animTOut += *shift;
            for (AnimKeyframe &k : copy.animKeys)
                k.t += *shift;
        } else {
            copy = AnnotationTransform::offset(copy, kPasteOffset, kPasteOffset, true);
        }
        // A copy is a new object to the control interface, not another view of the original.
        copy.mcpIdentity = std::make_shared<MCPIdentity>();
        copy.number = 0;
        copy.groupID = groups.remap(source.groupID);
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace pictavo::AnnotationClipboard
