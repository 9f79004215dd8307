#pragma once

#include "../InteractionTestSupport.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/interaction/text/TextEntryWiring.h"
#include "canvas/interaction/text/TextMetricsCache.h"
#include "canvas/interaction/text/TextModel.h"

namespace pictavo::test {

// A canvas without widgets: the text entry wired to the pointer and the document, the text
// setters, and a content scale the test chooses. Counts the document's edits and the calls
// that would restyle an open editor.
struct TextCanvas {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer{doc, view};
    TextMetricsCache metrics;
    TextEditingSession session{doc, view, metrics};
    TextModel model{doc, session, pointer.style};
    double contentScale = 1;
    int edits = 0;
    int restyled = 0, refitted = 0;

    TextCanvas() {
        installTextEntry(pointer, doc, session);
        session.contentScale = [this] { return contentScale; };
        session.hooks.reconfigureMain = [this] { ++restyled; };
        session.hooks.refitCallout = [this] { ++refitted; };
        doc.onEdited = [this] { ++edits; };
    }
    // The list and the selection, edits counted from here.
    void set(std::vector<Annotation> list, std::set<std::int64_t> selection = {}) {
        doc.setAnnotations(std::move(list));
        doc.setSelection(std::move(selection));
        edits = 0;
    }
    void dragText(QPointF from, QPointF to) {
        pointer.tool = Tool::text;
        PointerEvent e;
        e.doc = e.view = from;
        pointer.mouseDown(e);
        e.doc = e.view = to;
        pointer.mouseDragged(e);
        pointer.mouseUp(e);
    }
};

inline Annotation textAnnotation(const QString &text, QPointF at = {10, 10}, double size = 20) {
    Annotation a(Tool::text, at, at, Color::rgba(0, 0, 1));
    a.text = text;
    a.fontSize = size;
    return a;
}

} // namespace pictavo::test
