#pragma once

#include "canvas/icons/ObjectSource.h"
#include "document/payload/EditablePayload.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

class CanvasDocument;
class PointerController;

// Puts new annotations onto the canvas from outside the drawing tools: pasting (the annotation
// clipboard, or an image from the desktop clipboard), image objects and stamp objects (outline
// icons, emoji, cursor pictures, symbols). Every insertion is one undo step and ends with what
// it inserted selected and the select tool active.
class ObjectInsertion {
public:
    // Encoded images larger than this are not read; decoded ones may hold at most
    // maxImagePixels pixels. An image object is drawn and kept with the document, so it is
    // held well below what a capture may be.
    static constexpr qint64 maxImageBytes = 256LL * 1024 * 1024;
    static constexpr std::uint64_t maxImagePixels = 100'000'000;

    ObjectInsertion(CanvasDocument &document, PointerController &pointer);

    // The canvas's paste (Ctrl-V, the context menu): the desktop clipboard's image when nothing
    // was copied here or something was copied elsewhere since, else the annotation clipboard's
    // copies (see AnnotationClipboard::pastedCopies). True when something was inserted.
    bool pasteAnnotations();

    // An image, given as encoded bytes, inserted as an image object centred at a document point,
    // optionally linked to the editable file it came from and carrying that file's document.
    // Bytes that do not decode, or that hold too large an image, change nothing and, with
    // `reportFailure`, show the failure toast. True when inserted.
    bool addImageAnnotation(const QByteArray &encoded, QPointF at,
                            const std::optional<std::filesystem::path> &linkedSource = std::nullopt,
                            const std::optional<EditablePayload> &editable = std::nullopt,
                            bool reportFailure = true);

    // The frame of an image object of `points` (pixel size `pixels`) centred at `at` in a
    // document of `document` points: the whole document when the image has its size (within 2,
    // in points or pixels); otherwise its own size, or smaller so that its longer side is at most
    // 0.6 of the document's shorter side (never below 48). Images under a point wide count as
    // 200 x 200.
    static QRectF imageObjectFrame(QSizeF points, QSize pixels, QSizeF document, QPointF at);

    // A stamp object with its top-left corner at `at`; its index, or -1 when its picture cannot
    // be made (nothing changes then). A cursor named in the cursor table takes that row's kind.
    std::int64_t placeObject(ObjectSource source, const QString &id, std::int64_t kind, QPointF at);
    // The same, centred in the document.
    std::int64_t addObjectAtCenter(ObjectSource source, const QString &id, std::int64_t kind);
    // The picture of a stamp object (for its proportions); null when there is none.
    static QImage objectPicture(ObjectSource source, const QString &id, std::int64_t kind);
    // The kind of the cursor named `name`, or `fallback` for a name outside the table.
    static std::int64_t cursorKind(const QString &name, std::int64_t fallback);

    // The last stamp object placed: a click with the object tool places it again.
    ObjectSource lastObjectSource = ObjectSource::lucide;
    QString lastObjectID;
    std::int64_t lastObjectKind = 0;
    // Installs the object tool's click (placeObject) and its drag's aspect (objectImageAspect)
    // on the pointer, both for the last placed object.
    void installPointerHooks();

    // The centre of the visible part of the document (the view installs it); the document's
    // centre without it.
    std::function<QPointF()> visibleImageCenter;
    // Shows a toast (a source text); Toast::show when empty.
    std::function<void(const QString &)> showToast;
    // Redraws the canvas after an insertion.
    std::function<void()> onRedraw;

    // The document the objects go into.
    CanvasDocument &document() const { return doc_; }
    // The centre, each coordinate kept within the document.
    QPointF visibleCenter() const;
    QSizeF documentSize() const;
    // The toast of an image that could not be inserted.
    void reportImageFailure() const;
    // Selects `indices`, switches to the select tool (telling the tool strip) and redraws.
    void finishInsertion(std::set<std::int64_t> indices);
    void toast(const QString &text) const;

private:
    CanvasDocument &doc_;
    PointerController &pointer_;
};

} // namespace pictavo
