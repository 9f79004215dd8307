#pragma once

#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"

#include <QCoreApplication>

namespace pictavo::test {

// Closes every editor window of the test process for real and empties the registry, so that the
// next test starts with none open.
inline void closeEveryEditor() {
    for (RegisteredEditor *e : EditorRegistry::shared().candidates())
        if (AnnotationEditor *editor = AnnotationEditor::from(e))
            editor->closeForReal();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EditorRegistry::shared().reset();
}

} // namespace pictavo::test
