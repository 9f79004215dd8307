#pragma once

#include "../text/TextEditingTestSupport.h"
#include "canvas/setters/SelectionStyle.h"

namespace pictavo::test {

// A canvas without widgets whose style changes go through SelectionStyle; counts the
// document's edits (TextCanvas), the inspector refreshes and the redraw requests.
struct StyleCanvas : TextCanvas {
    SelectionStyle styles{doc, pointer.style, &session};
    int inspectorRefreshes = 0, liveUpdates = 0, redraws = 0;

    StyleCanvas() {
        doc.onAnnotationEdited = [this] { ++inspectorRefreshes; };
        styles.onStyleLiveUpdate = [this] { ++liveUpdates; };
        styles.redisplay = [this] { ++redraws; };
    }
    NextAnnotationStyle &style() { return pointer.style; }
    const Annotation &at(std::size_t i) const { return doc.annotations()[i]; }
};

inline Annotation anno(Tool tool, QPointF a = {10, 10}, QPointF b = {60, 40}) {
    return Annotation(tool, a, b, Color::rgba(1, 0, 0));
}

inline Annotation counterAt(QPointF at, std::int64_t group) {
    Annotation a = anno(Tool::counter, at, at + QPointF(30, 30));
    a.counterGroup = group;
    return a;
}

} // namespace pictavo::test
