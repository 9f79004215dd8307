#include "editor/window/CloseDecision.h"

namespace pictavo {

CloseOutcome decideClose(const CloseFacts &facts, const CloseActions &actions) {
    if (facts.htmlNested) {
        if (!facts.htmlNestedLoading && facts.htmlChangedSinceApply) {
            const int answer = actions.askApplyToParent ? actions.askApplyToParent() : 2;
            if (answer == 0) {
                if (actions.applyToParentAndClose)
                    actions.applyToParentAndClose();
                return CloseOutcome::appliedToParent;
            }
            if (answer != 1)
                return CloseOutcome::stay;
        }
        return CloseOutcome::closeForReal;
    }
    if (facts.boundTerminal && !facts.nestedChild)
        return CloseOutcome::hold;
    const SaveChoice choice =
        actions.confirmUnsavedChanges ? actions.confirmUnsavedChanges() : SaveChoice::cancel;
    switch (choice) {
    case SaveChoice::save:
        if (!actions.saveBeforeLeaving || !actions.saveBeforeLeaving())
            return CloseOutcome::stay;
        break;
    case SaveChoice::discard:
        if (actions.clearDraftState)
            actions.clearDraftState();
        break;
    case SaveChoice::cancel:
        return CloseOutcome::stay;
    }
    return facts.nestedChild ? CloseOutcome::closeForReal : CloseOutcome::park;
}

LeaveResolution decideLeaving(const LeaveFacts &facts, const CloseActions &actions) {
    if (facts.boundTerminal)
        return LeaveResolution::held;
    if (!facts.hasUnsavedEdits)
        return LeaveResolution::proceed;
    switch (actions.askLeave ? actions.askLeave() : 3) {
    case 0:
        return actions.saveBeforeLeaving && actions.saveBeforeLeaving()
                   ? LeaveResolution::proceed
                   : LeaveResolution::cancelled;
    case 1:
        return LeaveResolution::held;
    case 2:
        if (actions.clearDraftState)
            actions.clearDraftState();
        return LeaveResolution::proceed;
    default:
        return LeaveResolution::cancelled;
    }
}

} // namespace pictavo
