/*
 * Carries a style change either to the selected annotations or to the text being typed, and keeps
 * undo, keyframes and counter groups in line with it. A setter normally enters through change(),
 * which may write the default and then hands the mutation to apply(). The mutation works on a copy
 * that is stored back into the document, and counter groups are synced once the loop is over.
 */
#include "canvas/setters/SelectionStyle.h"

#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/state/CanvasDocument.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>
#include <map>
#include <vector>

namespace pictavo {

SelectionStyle::SelectionStyle(CanvasDocument &document, NextAnnotationStyle &style,
                               TextEditingSession *session)
    : doc_(document), style_(style), session_(session) {}

bool SelectionStyle::nothingSelected() const {
    return doc_.selection().empty();
}

QSizeF SelectionStyle::documentSize() const {
    return doc_.image().pointSize;
}

void SelectionStyle::change(const std::function<void(NextAnnotationStyle &)> &writeDefault,
                            const Mutation &mutation, bool syncCounterGroup) {
    // Tested before apply(), so the default is already in place when the typed text changes. An
    // empty `writeDefault` is allowed.
    if (nothingSelected() && writeDefault)
        writeDefault(style_);
    apply(syncCounterGroup, mutation);
}

void SelectionStyle::apply(const Reach &reach, const Mutation &mutation) {
    if (!doc_.selection().empty()) {
        // Recorded before any annotation is looked at, so a step is made even if `reach.only` then
        // turns every one down. Callers that must avoid this check first.
        if (!doc_.coalescingEdit)
            doc_.recordUndo();
        // The lowest selected counter of each group, as it is after its change.
        std::map<std::int64_t, Annotation> representatives;
        // std::set keeps the indices ascending.
        const std::vector<std::int64_t> indices(doc_.selection().begin(), doc_.selection().end());
        for (std::int64_t i : indices) {
            // The selection may hold an index outside the list; it is skipped.
            if (i < 0 || std::size_t(i) >= doc_.annotations().size())
                continue;
            const auto at = std::size_t(i);
            if (reach.only && !reach.only(doc_.annotations()[at]))
                continue;
            Annotation changed = doc_.annotations()[at];
            mutation(changed);
            doc_.replaceAnnotationSyncingKeyframes(at, std::move(changed));
            // Read back from the document, so the group's representative is what was actually
            // stored.
            const Annotation &now = doc_.annotations()[at];
            if (reach.syncCounterGroup && now.tool == Tool::counter)
                representatives.try_emplace(now.counterGroup, now);
        }
        for (const auto &[group, representative] : representatives)
            CounterGroupStyle::sync(doc_, representative);
        requestRedisplay();
    } else if (reach.typedText && session_ &&
               session_->editor() != TextEditingSession::Editor::none) {
        // The spec is itself an Annotation, so the same mutation fits it, and its tool tests apply
        // to it too.
        mutation(session_->editingSpec);
        if (session_->mainOpen() && session_->hooks.reconfigureMain)
            session_->hooks.reconfigureMain();
    }
    if (doc_.onAnnotationEdited)
        doc_.onAnnotationEdited();
}

} // namespace pictavo
