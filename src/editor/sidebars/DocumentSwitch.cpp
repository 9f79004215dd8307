/*
 * Moves an editor window from one document to another, through callbacks that the window supplies.
 * requestSwitch() settles first what happens to the present document, then reveals another editor,
 * opens a new window or switches in place. In place, a movie opens on the next event loop turn,
 * while an image is read on a pool thread and comes back through loaded(), which accepts it only
 * if its id is still the latest. The debug calls skip the leave question, except where they go
 * through requestSwitch(), and read the file on the calling thread.
 */
#include "editor/sidebars/DocumentSwitch.h"

#include "document/library/HistoryStore.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/state/StandardizedPath.h"
#include "foundation/Localization.h"
#include "kit/hosting/FillView.h"
#include "kit/rows/HistoryThumbButton.h"
#include "kit/theme/EditorTheme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThreadPool>
#include <QVBoxLayout>
#include <utility>

namespace pictavo {

namespace {
std::optional<CapturedImage> readCapture(const std::filesystem::path &url) {
    const auto &load = DocumentSwitch::hooks().load;
    return load ? load(url) : CapturedImage::load(url);
}

bool sameFile(const std::optional<std::filesystem::path> &a, const std::filesystem::path &b) {
    // Both sides are standardized, so two spellings of one path count as the same file; without a
    // file the answer is false.
    return a && standardizedPath(*a) == standardizedPath(b);
}

// The overlay keeps its four edges on its container's.
class PinnedOverlay : public FillView {
public:
    explicit PinnedOverlay(QWidget *container) : FillView(container) {
        container->installEventFilter(this);
        setGeometry(container->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        // The event is only observed; returning false lets the container handle its own resize.
        return false;
    }
};
} // namespace

DocumentSwitch::Hooks &DocumentSwitch::hooks() {
    static Hooks h;
    return h;
}

DocumentSwitch::DocumentSwitch(Window window) : window_(std::move(window)) {}

void DocumentSwitch::requestSwitch(const std::filesystem::path &url) {
    // The document already shown: the rows only show it again.
    if (sameFile(window_.documentURL(), url)) {
        window_.sidebar().updateRowStates();
        return;
    }
    // A file held by another editor: that editor takes this window's place.
    if (window_.heldElsewhere(url)) {
        // The frame is taken before the leave question, so the other editor appears where this
        // window stood when the switch was asked.
        const QRect frame = window_.frame();
        const LeaveResolution r = window_.resolveLeaving();
        // Both held and proceed bring up the other editor, but only proceed closes this window; a
        // held document keeps its window.
        if (r != LeaveResolution::cancelled)
            window_.revealHeld(url, frame);
        if (r == LeaveResolution::proceed)
            window_.close();
        return;
    }
    const QRect frame = window_.frame();
    switch (window_.resolveLeaving()) {
    case LeaveResolution::cancelled:
        return;
    case LeaveResolution::held:
        // This document stays in the background; the new one takes its place on screen.
        window_.openInNewWindow(url, frame);
        return;
    case LeaveResolution::proceed:
        switchInPlace(url);
        return;
    }
}

void DocumentSwitch::switchInPlace(const std::filesystem::path &url) {
    HistorySidebar &sidebar = window_.sidebar();
    // The selection moves before the load has succeeded, so the click shows at once; a failed load
    // puts it back through updateRowStates().
    if (HistoryThumbButton *current = sidebar.currentRow())
        current->setSelected(false);
    for (const auto &[file, row] : sidebar.rowByURL())
        if (row && standardizedPath(file) == standardizedPath(url))
            row->setSelected(true);
    showLoading(LE("開いています…"));
    if (HistoryStore::isEditableAsVideo(url)) {
        // The movie opens in this window on the next turn, once the row shows it chosen.
        QPointer<DocumentSwitch> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, url] {
                if (!self)
                    return;
                self->window_.openVideoHere(url);
                self->window_.sidebar().updateRowStates();
                self->hideLoading();
            },
            Qt::QueuedConnection);
        return;
    }
    const QUuid id = QUuid::createUuid();
    // Storing a new id makes the result of a load still running stale; the pool task itself is not
    // stopped.
    loadID_ = id;
    QPointer<DocumentSwitch> self(this);
    auto *task = QRunnable::create([self, id, url] {
        std::optional<CapturedImage> capture = readCapture(url);
        // Posted to the application object, so the result is handled on the main thread and self
        // is tested there, where the switch may have been destroyed meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, url, capture = std::move(capture)]() mutable {
                if (self)
                    self->loaded(id, url, std::move(capture));
            },
            Qt::QueuedConnection);
    });
    QThreadPool::globalInstance()->start(task, QThread::HighPriority);
}

// A stale result returns without touching the overlay, which by then belongs to the newer switch.
void DocumentSwitch::loaded(const QUuid &id, const std::filesystem::path &url,
                            std::optional<CapturedImage> capture) {
    // Only the newest switch's file is shown.
    if (id != loadID_)
        return;
    // A null id is what loading() reads as idle. If the file could not be read the old document
    // stays, and the rows are marked for it again.
    loadID_ = QUuid();
    if (!capture)
        window_.sidebar().updateRowStates();
    else
        window_.loadCapture(*capture, url);
    hideLoading();
}

void DocumentSwitch::showLoading(const QString &text) {
    // The label's presence tells that an overlay is up; as a QPointer it turns null if the
    // container is destroyed with the overlay in it.
    if (label_) {
        label_->setText(text);
        return;
    }
    QWidget *container = window_.centerContainer();
    if (!container)
        return;
    auto *overlay = new PinnedOverlay(container);
    overlay->setObjectName(QStringLiteral("canvasLoadingView"));
    overlay->fill = EditorTheme::canvasMat();
    auto *column = new QVBoxLayout(overlay);
    column->setSpacing(12);
    // This stretch and the one added last share the free height, which centres the bar and the
    // text.
    column->addStretch(1);
    // An indeterminate bar stands for the spinner.
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *label = new QLabel(text);
    label->setFont(EditorTheme::font(12.5));
    QPalette p = label->palette();
    // White at 55 percent: 0.55 × 255 = 140.25, cut to 140.
    p.setColor(QPalette::WindowText, QColor(255, 255, 255, int(0.55 * 255)));
    label->setPalette(p);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    overlay->show();
    // Raised above its siblings, so that it covers a canvas already in the container.
    overlay->raise();
    overlay_ = overlay;
    label_ = label;
}

void DocumentSwitch::hideLoading() {
    if (overlay_) {
        // Hidden at once but deleted later, as the call may come from within event handling.
        // Clearing the pointers now lets showLoading() build a fresh overlay in the same turn.
        overlay_->hide();
        overlay_->deleteLater();
    }
    overlay_ = nullptr;
    label_ = nullptr;
}

// The index is a position in the sidebar's listed files; one outside the list gives none, which
// the debug switches answer with false.
std::optional<std::filesystem::path> DocumentSwitch::rowFile(int index) const {
    const auto &urls = window_.sidebar().urls();
    if (index < 0 || index >= int(urls.size()))
        return std::nullopt;
    return urls[std::size_t(index)];
}

bool DocumentSwitch::debugUISwitch(int index) {
    const auto file = rowFile(index);
    if (!file)
        return false;
    requestSwitch(*file);
    return true;
}

bool DocumentSwitch::debugSwitch(int index) {
    const auto file = rowFile(index);
    if (!file)
        return false;
    if (window_.hasTerminalSession()) {
        // The interactive path holds the document with its session.
        requestSwitch(*file);
        return true;
    }
    // Unsaved edits are stashed as a draft first, never dropped by the direct load.
    debugPrepareLeave();
    if (HistoryStore::isEditableAsVideo(*file)) {
        window_.openVideoHere(*file);
        return true;
    }
    // Read synchronously, so the answer tells whether the file could be loaded; on false the
    // window keeps its document.
    const auto capture = readCapture(*file);
    if (!capture)
        return false;
    window_.loadCapture(*capture, *file);
    return true;
}

bool DocumentSwitch::debugOpenHere(std::optional<CapturedImage> capture,
                                   const std::filesystem::path &url) {
    // A movie is opened from its path, and a capture handed in with it is ignored.
    if (HistoryStore::isEditableAsVideo(url)) {
        window_.openVideoHere(url);
        return true;
    }
    // The file is read only when the caller brought no capture.
    if (!capture)
        capture = readCapture(url);
    if (!capture)
        return false;
    window_.loadCapture(*capture, url);
    return true;
}

void DocumentSwitch::debugPrepareLeave() {
    if (!window_.hasUnsavedEdits())
        return;
    window_.stashUnsavedEdits();
}

} // namespace pictavo
