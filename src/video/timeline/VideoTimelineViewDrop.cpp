/*
 * Takes local files dragged onto the timeline. Enter and move events work out the place under the
 * pointer afresh and show it as the drop indicator; leaving or dropping clears it. The drop
 * resolves its target again from its own position and hands the files one by one to onDropFile.
 */
#include "video/timeline/VideoTimelineView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace pictavo {

namespace {

// The local files of a drag; anything else (text, remote addresses) gives none.
QStringList localFiles(const QMimeData *mime) {
    QStringList files;
    if (!mime || !mime->hasFormat(QStringLiteral("text/uri-list")))
        return files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

} // namespace

void VideoTimelineView::dragEnterEvent(QDragEnterEvent *event) {
    dragMoveEvent(event);
}

void VideoTimelineView::dragMoveEvent(QDragMoveEvent *event) {
    if (localFiles(event->mimeData()).isEmpty()) {
        setDropIndicator(std::nullopt);
        event->ignore();
        return;
    }
    // A position with no clip target still accepts the drag, so onDropFile must cope with an empty
    // target.
    const auto target = hitTest().clipDropTarget(event->position());
    setDropIndicator(target ? std::optional<DropIndicator>({target->annIndex, target->before})
                            : std::nullopt);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VideoTimelineView::dragLeaveEvent(QDragLeaveEvent *event) {
    setDropIndicator(std::nullopt);
    QWidget::dragLeaveEvent(event);
}

void VideoTimelineView::dropEvent(QDropEvent *event) {
    setDropIndicator(std::nullopt);
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    const auto hit = hitTest().clipDropTarget(event->position());
    const std::optional<DropIndicator> target =
        hit ? std::optional<DropIndicator>({hit->annIndex, hit->before}) : std::nullopt;
    // The target is fixed before the loop: every file of one drop gets the same one, even if
    // handling the first file changes the rows.
    for (const QString &file : files)
        if (onDropFile)
            onDropFile(file, target);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace pictavo
