// Showing, hiding and closing an editor window: bring to front, reveal, park, hold, the close
// decision carried out, a real close, and the memory relief after it.
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorFullScreen.h"

#include "canvas/CanvasView.h"
#include "document/library/HistoryStore.h"
#include "editor/framing/FramingInspector.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/video/VideoMode.h"
#include "editor/window/EditorRegistry.h"
#include "foundation/Localization.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/shell/EditorShellView.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowManagerState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <malloc.h>

namespace pictavo {

namespace {
void announceLibraryChange() {
    NotificationCenter::shared().post(HistoryStore::didChange);
}

void afterLeavingOpen() {
    if (EditorRegistry::shared().editors().empty() &&
        AnnotationEditor::shellHooks().applyActivationPolicy)
        AnnotationEditor::shellHooks().applyActivationPolicy();
}

// A window-modal question with the buttons in the given order; the last one is the cancel
// button and answers Escape. Answers the index of the button chosen.
int askQuestion(QWidget *parent, const QString &message, const QString &informative,
                const QStringList &buttons) {
    QMessageBox box(parent);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    std::vector<QPushButton *> made;
    for (int i = 0; i < buttons.size(); ++i)
        made.push_back(box.addButton(buttons[i], i + 1 == buttons.size()
                                                     ? QMessageBox::RejectRole
                                                     : QMessageBox::AcceptRole));
    box.setDefaultButton(made.front());
    box.setEscapeButton(made.back());
    if (AnnotationEditor::shellHooks().questionShown)
        QTimer::singleShot(0, &box, [&box] { AnnotationEditor::shellHooks().questionShown(box); });
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return int(i);
    return int(made.size()) - 1;
}
// The X window of a window its window manager holds iconic, 0 for any other.
std::uint32_t windowIdIfIconic(QWidget &window) {
    const auto id = static_cast<std::uint32_t>(window.winId());
    return WindowManagerState::shown(id) == WindowManagerState::Shown::iconic ? id : 0;
}
} // namespace

void AnnotationEditor::bringToFront() {
    state_.window.hideAfterFullScreenExit = false;
    window_->setWindowOpacity(1.0);
    // A minimised window is unmapped: show() leaves it iconic, and the activation below would
    // wait for a map that never comes. Where the toolkit knows it is minimised, leaving that
    // state maps it again (keeping a maximised or full-screen state). After a second minimise
    // from the window manager the toolkit no longer knows, so the window manager's own word
    // (WM_STATE) is asked as well, and the window is mapped and activated through it.
    if (window_->windowState() & Qt::WindowMinimized)
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    const bool firstShow = !window_->isVisible();
    const std::uint32_t iconicId = firstShow ? 0 : windowIdIfIconic(*window_);
    window_->show();
    // Showing a window posts a repaint of each of its widgets; handled after the window's first
    // frame, they would draw the whole window a second time with the same pixels, late (behind
    // whatever the first turns of the event loop run). Taken now, they join the first frame.
    if (firstShow)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    window_->raise();
    if (iconicId)
        WindowManagerState::restoreAndActivate(iconicId);
    window_->activateWindow();
}

void AnnotationEditor::hideWindow() {
    // A window in full screen leaves it first, so that bringing it back shows it as a window;
    // it is hidden once it has left (see EditorFullScreen).
    if (window_->isFullScreen()) {
        fullScreen_->leaveThenHide();
        return;
    }
    window_->hide();
}

void AnnotationEditor::reveal(std::optional<QRect> frame) {
    EditorRegistry::shared().addOpen(this);
    state_.window.isHeldInBackground = false;
    if (frame)
        window_->setGeometry(*frame);
    refreshEditedMark();
    bringToFront();
    terminal_->refreshMount();
    announceLibraryChange();
}

void AnnotationEditor::park() {
    if (hasTerminalSession()) {
        holdInBackground();
        return;
    }
    EditorRegistry &registry = EditorRegistry::shared();
    AnnotationEditor *older = from(registry.parkedEditor());
    if (older && older != this) {
        registry.removeEverywhere(older);
        older->closeForReal();
    }
    hideWindow();
    registry.park(this);
    afterLeavingOpen();
}

void AnnotationEditor::holdInBackground() {
    // A document without a library file gets one first, so the held work can be found again.
    if (!document_.currentHistoryURL)
        document_.stashDraftIfUnsaved();
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && EditorRegistry::shared().isHeld(self))
            self->hideWindow();
    });
    EditorRegistry::shared().addHeld(this);
    state_.window.isHeldInBackground = true;
    afterLeavingOpen();
    announceLibraryChange();
}

CloseActions AnnotationEditor::closeActions() {
    CloseActions a;
    a.confirmUnsavedChanges = [this] { return document_.confirmUnsavedChanges(window_); };
    a.saveBeforeLeaving = [this] { return document_.saveBeforeLeaving(); };
    a.clearDraftState = [this] { document_.clearDraftState(); };
    a.askLeave = [this] {
        // One literal per text: the translation check reads each LE text whole.
        // clang-format off
        const QString info = LE("「編集を保持」は保存せずに裏で開いたままにします。サイドバーの「作業中」バッジからいつでも戻れます。");
        // clang-format on
        return askQuestion(window_, document_.unsavedChangesQuestion(), info,
                           {LE("保存"), LE("編集を保持"), LE("変更を破棄"), LE("キャンセル")});
    };
    return a;
}

LeaveResolution AnnotationEditor::resolveLeaving() {
    const LeaveResolution r =
        decideLeaving({hasTerminalSession(), document_.hasUnsavedEdits()}, closeActions());
    if (r == LeaveResolution::held)
        holdInBackground();
    return r;
}

bool AnnotationEditor::handleCloseRequest() {
    CloseFacts facts;
    facts.boundTerminal = hasTerminalSession();
    facts.nestedChild = bool(document_.nestedOnDone) || video_->nested().isNestedChild();
    CloseActions actions = closeActions();
    if (htmlNested_) {
        const HtmlNestedHooks &html = *htmlNested_;
        facts.htmlNested = true;
        facts.htmlNestedLoading = html.loading && html.loading();
        facts.htmlChangedSinceApply = html.changedSinceApply && html.changedSinceApply();
        actions.askApplyToParent = [this] {
            return askQuestion(window_, LE("変更を親のオブジェクトへ反映しますか？"), QString(),
                               {LE("反映して閉じる"), LE("反映せず閉じる"), LE("キャンセル")});
        };
        actions.applyToParentAndClose = html.applyAndClose;
    }
    switch (decideClose(facts, actions)) {
    case CloseOutcome::closeForReal:
        // Only a real close ends the conversion's tie to its parent.
        htmlNested_.reset();
        return true;
    case CloseOutcome::hold:
        holdInBackground();
        return false;
    case CloseOutcome::park:
        park();
        return false;
    case CloseOutcome::stay:
    case CloseOutcome::appliedToParent:
        return false;
    }
    return false;
}

bool AnnotationEditor::eventFilter(QObject *watched, QEvent *event) {
    // The window's first frame is drawn as this expose is handled: the annotation rows follow.
    if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle()) {
        watched->removeEventFilter(this);
        buildAnnotationRowsNextTurn();
        return false;
    }
    if (watched == window_ && event->type() == QEvent::Resize && shell_)
        shell_->setGeometry(window_->rect());
    // The desktop picture swatches are fetched once the window is first key, then kept fresh.
    if (watched == window_ && event->type() == QEvent::WindowActivate && framing_)
        framing_->windowBecameKey();
    if (watched == window_ && event->type() == QEvent::Close) {
        auto *close = static_cast<QCloseEvent *>(event);
        if (closed_) {
            close->accept();
            return false;
        }
        if (!reallyClosing_ && !handleCloseRequest()) {
            close->ignore();
            return true;
        }
        close->accept();
        closed_ = true;
        video_->editorClosing();
        QTimer::singleShot(0, this, [self = QPointer(this)] {
            if (self)
                self->reallyClosed();
        });
        return false;
    }
    return QObject::eventFilter(watched, event);
}

bool AnnotationEditor::applyHtmlNested(bool closeAfter) {
    if (!htmlNested_ || !htmlNested_->apply)
        return false;
    // A copy: the apply may close the window and end the tie.
    const auto apply = htmlNested_->apply;
    apply(closeAfter);
    return true;
}

void AnnotationEditor::closeForReal() {
    if (closed_)
        return;
    reallyClosing_ = true;
    if (!window_->isVisible()) {
        // A hidden window gets no close event: finish here.
        closed_ = true;
        video_->editorClosing();
        reallyClosed();
        return;
    }
    window_->close();
}

void AnnotationEditor::reallyClosed() {
    EditorRegistry::shared().removeEverywhere(this);
    TerminalSessionRegistry::shared().shutdownAll("window:" + std::to_string(serial_));
    afterLeavingOpen();
    relieveMallocPressure(1.0);
    deleteLater();
}

void AnnotationEditor::relieveMallocPressure(double seconds) {
    auto trim = [] {
        if (shellHooks().mallocTrim)
            shellHooks().mallocTrim();
        else
            QThreadPool::globalInstance()->start([] { malloc_trim(0); });
    };
    if (shellHooks().afterDelay)
        shellHooks().afterDelay(int(seconds * 1000), std::move(trim));
    else
        QTimer::singleShot(int(seconds * 1000), std::move(trim));
}

} // namespace pictavo
