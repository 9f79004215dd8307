/*
 * Loads files one after another into editors and installs the hook that ends the event loop once
 * the editor registry is empty.
 */
#include "app/EditorLaunch.h"

#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace pictavo::EditorLaunch {

int openFiles(const QStringList &files) {
    int shown = 0;
    for (const QString &file : files) {
        const std::filesystem::path path(file.toStdString());
        const auto capture = CapturedImage::load(path);
        if (!capture) {
            std::fprintf(stderr, "Pictavo: cannot open %s as an image\n",
                         file.toLocal8Bit().constData());
            continue;
        }
        AnnotationEditor::present(*capture);
        ++shown;
    }
    // Counts files that loaded, not names given: two unreadable files leave 0 and bring up the
    // last capture, while one readable file of two does not.
    if (shown == 0)
        AnnotationEditor::showLast();
    return shown;
}

void quitWhenNoEditorRemains() {
    AnnotationEditor::shellHooks().applyActivationPolicy = [] {
        // The registry is read when the timer fires, not when the hook is called.
        QTimer::singleShot(0, qApp, [] {
            const EditorRegistry &r = EditorRegistry::shared();
            if (r.editors().empty() && r.heldEditors().empty()) {
                DebugLog::log("app: no editor is open or held; ending");
                QCoreApplication::quit();
            }
        });
    };
}

} // namespace pictavo::EditorLaunch
