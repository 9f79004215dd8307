/*
 * Copies a new static value into the keyframes of selected annotations whose field doesn't vary.
 */
#include "canvas/setters/KeyframePropagation.h"

#include "canvas/state/CanvasDocument.h"

#include <cmath>

namespace pictavo::KeyframePropagation {

void propagateStaticFieldToKeys(CanvasDocument &document, double value,
                                double AnimKeyframe::*field) {
    if (!std::isfinite(value))
        return;
    for (std::int64_t i : document.selection()) {
        if (i < 0 || std::size_t(i) >= document.annotations().size())
            continue;
        const Annotation &a = document.annotations()[std::size_t(i)];
        if (a.animKeys.empty())
            continue;
        const double first = a.animKeys.front().*field;
        bool isStatic = true;
        // Each key is compared with the first: 10 and 10.00005 count as equal, 10 and 10.5 don't.
        // The negated test makes a NaN count as varying.
        for (const AnimKeyframe &k : a.animKeys)
            if (!(std::fabs(k.*field - first) <= 1e-4))
                isStatic = false;
        if (!isStatic)
            continue;
        // Edited as a copy, because `a` refers to the document's own list.
        Annotation next = a;
        for (AnimKeyframe &k : next.animKeys)
            k.*field = value;
        document.replaceAnnotation(std::size_t(i), std::move(next));
    }
}

} // namespace pictavo::KeyframePropagation
