#pragma once

#include "canvas/interaction/DropCallbacks.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace pictavo {

class ObjectInsertion;

// Files and images dropped onto the canvas. A movie goes to the video side, a sound to the
// editor, an editable PNG becomes a smart object linked to its file (carrying its document),
// any other image an image object. A drop that would make the document contain itself is
// refused with an alert.
// Its callbacks to the editor are the DropCallbacks it holds (see there).
class CanvasDrop : public DropCallbacks {
public:
    explicit CanvasDrop(ObjectInsertion &insertion) : insertion_(insertion) {}

    // Set when the last handleDroppedURL refused a file because of a smart-object cycle.
    static bool debugLastDropRejectedCycle;

    // One dropped file at a document point; true when it was taken.
    bool handleDroppedURL(const std::filesystem::path &file, QPointF at);
    // A whole drop at a document point (the visible centre when it lies outside the document):
    // every local file once, in order; when none was taken and none was refused as a cycle, the
    // image the drag carries. True when something was inserted.
    bool performDrop(const QMimeData &mime, QPointF at);
    // Whether a drag may be dropped here: it carries local files, or PNG or TIFF data.
    static bool canAccept(const QMimeData &mime);

    // --- Callbacks (any may be empty; the editor's are the DropCallbacks)
    // A dropped movie at a document point (video mode installs it); without it the movie is not
    // taken.
    std::function<void(const std::filesystem::path &, QPointF)> addVideoObject;
    // Tells the user a cycle was refused (the dropped file's name); the beep and a warning
    // alert on `alertParent`'s window when empty.
    std::function<void(const QString &fileName)> onCycleRefused;
    QPointer<QWidget> alertParent;

private:
    void alertCycle(const QString &fileName) const;

    ObjectInsertion &insertion_;
};

} // namespace pictavo
