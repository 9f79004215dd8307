#include "editor/window/QuitQuestion.h"

#include "editor/document/EditorDocument.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "kit/hosting/EditorKeyWindow.h"

#include <QPointer>
#include <vector>

namespace pictavo::QuitQuestion {

bool confirm() {
    EditorRegistry &registry = EditorRegistry::shared();
    // Held editors kept their edits on purpose and would lose them now: they are asked too.
    std::vector<QPointer<AnnotationEditor>> asked;
    for (const auto *list : {&registry.editors(), &registry.heldEditors()})
        for (RegisteredEditor *e : *list)
            asked.emplace_back(AnnotationEditor::from(e));
    for (const QPointer<AnnotationEditor> &editor : asked) {
        if (!editor || !editor->document().hasUnsavedEdits())
            continue;
        if (registry.isHeld(editor))
            editor->reveal();
        else
            editor->bringToFront();
        const SaveChoice choice = editor->document().confirmUnsavedChanges(editor->window());
        // The question runs an event loop: the editor may be gone after it.
        if (!editor)
            return false;
        switch (choice) {
        case SaveChoice::save:
            if (!editor->document().saveBeforeLeaving())
                return false;
            break;
        case SaveChoice::discard:
            editor->document().clearDraftState();
            break;
        case SaveChoice::cancel:
            return false;
        }
    }
    return true;
}

} // namespace pictavo::QuitQuestion
