#pragma once

#include "canvas/layout/CardLayout.h"

#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// The card's layout together with the content rectangle it was computed for.
struct LaidOutCard {
    BGLayout layout;
    QRectF content;
};

// The shift, in document points, that brings annotations back to where they were on the canvas
// after the document anchor moved from `before` to `after`: the anchor's movement undone and
// divided by the scale from before the change (a change of scale itself is not compensated).
// Nothing when the old scale is 0.0001 or less or the shift is under 0.0001 on both axes.
std::optional<QPointF> anchoredShift(const LaidOutCard &before, const LaidOutCard &after);

// Runs `change` (a change of the card's placement) exactly once so that annotations stay on the
// same spot of the canvas instead of travelling with the card. `readLayout` gives the current
// layout and content rectangle; it is read before and after the change. Each annotation that has
// to move, keyframes included, is handed to `store` with its index, in index order (the canvas
// stores it through its change observer). With no annotations only the change runs.
void keepingAnnotationsAnchored(const std::vector<Annotation> &annotations,
                                const std::function<LaidOutCard()> &readLayout,
                                const std::function<void()> &change,
                                const std::function<void(std::size_t, Annotation &&)> &store);

} // namespace pictavo
