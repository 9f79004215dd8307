#pragma once

#include "editor/document/EditorDocument.h"
#include "editor/state/LeaveResolution.h"

#include <functional>

namespace pictavo {

// What closing an editor window does, decided in a fixed order over the editor's state. The
// dialogs and the saving are the editor's, reached through the actions; the decision never
// hides or closes anything itself: the caller acts on the outcome.
struct CloseFacts {
    bool htmlNested = false;        // edits an HTML smart object of a parent editor
    bool htmlNestedLoading = false; // ... whose conversion is still loading
    bool htmlChangedSinceApply = false;
    bool boundTerminal = false;
    bool nestedChild = false; // a smart-object child editor (reports back to its parent)
};

struct CloseActions {
    // "変更を親のオブジェクトへ反映しますか？": 0 apply and close, 1 close without applying,
    // anything else cancel.
    std::function<int()> askApplyToParent;
    std::function<void()> applyToParentAndClose;
    // Answers discard at once when nothing is unsaved.
    std::function<SaveChoice()> confirmUnsavedChanges;
    std::function<bool()> saveBeforeLeaving;
    std::function<void()> clearDraftState;
    // The leave dialog: 0 save, 1 keep (hold), 2 discard, anything else cancel.
    std::function<int()> askLeave;
};

enum class CloseOutcome {
    closeForReal,    // the window closes and the editor goes away
    hold,            // hide it and keep it alive in the background
    park,            // hide it and keep it for reuse
    stay,            // the window stays open, unchanged
    appliedToParent, // the parent took the changes; that apply closes the window itself
};

CloseOutcome decideClose(const CloseFacts &facts, const CloseActions &actions);

// Asked before an open editor's document is replaced: a bound terminal holds the editor, no
// unsaved edits proceed, otherwise the leave dialog decides (hold is the caller's to do).
struct LeaveFacts {
    bool boundTerminal = false;
    bool hasUnsavedEdits = false;
};
LeaveResolution decideLeaving(const LeaveFacts &facts, const CloseActions &actions);

} // namespace pictavo
