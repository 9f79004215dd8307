/*
 * Hands the session's opening, chrome and commit methods to the pointer and the document as
 * callbacks, replacing whatever was set there. The lambdas hold references, so the session and the
 * document must outlive the last call made through them.
 */
#include "canvas/interaction/text/TextEntryWiring.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo {

void installTextEntry(PointerController &pointer, CanvasDocument &document,
                      TextEditingSession &session) {
    pointer.beginTextEntry = [&session](const TextEntryRequest &r) {
        session.beginNewTextAt(r.anchor, r.spec, r.fontSize);
    };
    pointer.beginTextEditing = [&session](std::size_t i) { return session.beginTextEditing(i); };
    pointer.beginCalloutTextEntry = [&session](std::size_t i) { session.beginCalloutTextEntry(i); };
    pointer.editingChromeRect = [&session] { return session.editingChromeRect(); };
    pointer.syncCounterGroupStyle = [&document](std::size_t i) {
        // An index past the end is ignored, since operator[] does not check its range.
        if (i < document.annotations().size())
            CounterGroupStyle::sync(document, document.annotations()[i]);
    };
    document.commitTextField = [&session] { return session.commitTextField(); };
}

} // namespace pictavo
