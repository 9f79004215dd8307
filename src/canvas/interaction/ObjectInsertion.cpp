/*
 * Turns clipboard content, encoded images and stamp choices into annotations appended to the
 * document's list. Each route prepares its material first and gives up before touching the
 * document if that fails; it then records undo, appends to a copy of the list, stores it and
 * selects the new indices. Placing a stamp also remembers its source, id and kind, which the hooks
 * installed on the pointer read back to repeat it. Toasts and redraws go through callbacks that
 * may be empty.
 */
#include "canvas/interaction/ObjectInsertion.h"

#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/painters/EmojiSet.h"
#include "canvas/painters/IconLibrary.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/PngEncode.h"
#include "foundation/Toast.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The picture a stamp's proportions are read from is drawn at this size.
constexpr double kStampPictureSize = 96;

// The length a stamp's longer side gets, in document points. placeObject scales the picture to it,
// and addObjectAtCenter takes half of it to find the corner.
double stampBaseSize(ObjectSource source) {
    switch (source) {
    case ObjectSource::cursor:
        return 40;
    case ObjectSource::emoji:
        return 56;
    case ObjectSource::lucide:
    case ObjectSource::sfSymbol:
        break;
    }
    return 48;
}

// A decoded picture with its size in points, which differs from the pixel size for dense images:
// 400 pixels may span 200 points.
struct InsertableImage {
    QImage pixels;
    QSizeF points;
};

// The image of the bytes, refused before decoding when it claims more pixels than an image
// object may hold.
std::optional<InsertableImage> decodeInsertable(const QByteArray &encoded, std::string *why) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the size without decoding the pixels, so a huge claim costs no memory.
    const QSize claimed = reader.size();
    const auto tooLarge = [](QSize s) {
        // Widened before multiplying, because 65536 x 65536 would overflow an int. The limit
        // itself is allowed: 10000 x 10000 passes.
        return std::uint64_t(s.width()) * std::uint64_t(s.height()) >
               ObjectInsertion::maxImagePixels;
    };
    if (claimed.isValid() && tooLarge(claimed)) {
        *why = "image claims " + std::to_string(claimed.width()) + "x" +
               std::to_string(claimed.height()) + " pixels";
        return std::nullopt;
    }
    std::optional<CapturedImage> capture = CapturedImage::fromPNGData(encoded);
    if (!capture || capture->cgImage.isNull()) {
        *why = "not a decodable image";
        return std::nullopt;
    }
    // Checked again on the real pixels, since a format may not report its size up front.
    if (tooLarge(capture->cgImage.size())) {
        *why = "image too large";
        return std::nullopt;
    }
    return InsertableImage{std::move(capture->cgImage), capture->pointSize};
}

} // namespace

ObjectInsertion::ObjectInsertion(CanvasDocument &document, PointerController &pointer)
    : doc_(document), pointer_(pointer) {}

void ObjectInsertion::toast(const QString &text) const {
    if (showToast)
        showToast(text);
    else
        Toast::show(text, 2.0);
}

void ObjectInsertion::reportImageFailure() const {
    toast(QString::fromUtf8("画像を読み込めませんでした"));
}

QSizeF ObjectInsertion::documentSize() const {
    return doc_.image().pointSize;
}

QPointF ObjectInsertion::visibleCenter() const {
    const QSizeF size = doc_.image().pointSize;
    QPointF c =
        visibleImageCenter ? visibleImageCenter() : QPointF(size.width() / 2, size.height() / 2);
    // std::clamp lets NaN through, so a centre that is not finite is replaced first.
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
        c = QPointF(size.width() / 2, size.height() / 2);
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    return {std::clamp(c.x(), 0.0, std::max(size.width(), 0.0)),
            std::clamp(c.y(), 0.0, std::max(size.height(), 0.0))};
}

void ObjectInsertion::finishInsertion(std::set<std::int64_t> indices) {
    doc_.setSelection(std::move(indices));
    // When the select tool is already active, neither the switch nor its notification happens.
    if (pointer_.tool != Tool::select) {
        pointer_.setTool(Tool::select);
        if (pointer_.onToolShortcut)
            pointer_.onToolShortcut(Tool::select);
    }
    if (onRedraw)
        onRedraw();
}

bool ObjectInsertion::pasteAnnotations() {
    if (AnnotationClipboard::desktopImageFirst()) {
        // Without image bytes the paste falls through to the annotation clipboard. Bytes that are
        // there but fail to decode end the paste with the failure toast instead.
        if (auto bytes = Clipboard::imageBytes(maxImageBytes))
            return addImageAnnotation(*bytes, visibleCenter());
    }
    const std::vector<Annotation> &clipboard = AnnotationClipboard::contents();
    if (clipboard.empty())
        return false;
    doc_.recordUndo();
    // pastedCopies is given the list as it is before the copies join it; the indices are then
    // counted from its end.
    std::vector<Annotation> next = doc_.annotations();
    std::vector<Annotation> copies =
        AnnotationClipboard::pastedCopies(clipboard, next, doc_.videoTime);
    std::set<std::int64_t> inserted;
    for (Annotation &copy : copies) {
        inserted.insert(std::int64_t(next.size()));
        next.push_back(std::move(copy));
    }
    doc_.setAnnotations(std::move(next));
    doc_.renumberCounters();
    finishInsertion(std::move(inserted));
    return true;
}

QRectF ObjectInsertion::imageObjectFrame(QSizeF points, QSize pixels, QSizeF document, QPointF at) {
    double w = points.width(), h = points.height();
    // One side below 1 is enough to replace both, so the proportions are dropped as well.
    if (!(std::min(w, h) >= 1))
        w = h = 200;
    const double W = document.width(), H = document.height();
    const auto near = [](double a, double b) { return std::abs(a - b) < 2; };
    // A match ignores `at`: a 1919 x 1080 picture in a 1920 x 1080 document covers it from the
    // origin.
    if ((near(w, W) && near(h, H)) || (near(pixels.width(), W) && near(pixels.height(), H)))
        return QRectF(0, 0, W, H);
    // In a 1000 x 500 document the limit is 300, so a 600 x 200 picture becomes 300 x 100. Smaller
    // pictures are never enlarged.
    const double limit = std::max(0.6 * std::min(W, H), 48.0);
    const double longer = std::max(w, h);
    if (longer > limit) {
        w *= limit / longer;
        h *= limit / longer;
    }
    return QRectF(at.x() - w / 2, at.y() - h / 2, w, h);
}

bool ObjectInsertion::addImageAnnotation(const QByteArray &encoded, QPointF at,
                                         const std::optional<std::filesystem::path> &linkedSource,
                                         const std::optional<EditablePayload> &editable,
                                         bool reportFailure) {
    std::string why;
    std::optional<InsertableImage> decoded = decodeInsertable(encoded, &why);
    std::optional<QByteArray> png;
    if (decoded) {
        QImage pixels = decoded->pixels;
        // The density travels with the pixels, so the object reads back at its point size.
        if (decoded->points.width() > 0 && decoded->points.height() > 0) {
            // 72 dots per inch expressed per metre, about 2834.6. A picture of 400 pixels over 200
            // points gets twice that, 5669 after rounding.
            constexpr double dotsPerMeterAt72 = 72 / 0.0254;
            pixels.setDotsPerMeterX(
                int(std::lround(dotsPerMeterAt72 * pixels.width() / decoded->points.width())));
            pixels.setDotsPerMeterY(
                int(std::lround(dotsPerMeterAt72 * pixels.height() / decoded->points.height())));
        }
        png = PngEncode::encode(pixels);
        if (!png)
            why = "PNG encoding failed";
    }
    // Decoding and encoding failures meet here, with `why` already filled in and the document
    // still untouched.
    if (!png) {
        DebugLog::log("insert image: " + why);
        if (reportFailure)
            reportImageFailure();
        return false;
    }
    const QRectF frame =
        imageObjectFrame(decoded->points, decoded->pixels.size(), doc_.image().pointSize, at);
    doc_.recordUndo();
    Annotation a(Tool::object, frame.topLeft(), frame.bottomRight(), Color::rgba(1, 1, 1));
    a.imagePNG = std::move(*png);
    a.opacity = 1;
    if (linkedSource)
        a.linkedSourceURL = QString::fromStdString(linkedSource->string());
    if (editable) {
        // A failure to encode is caught, so the insertion goes on with smartPayload unset.
        try {
            const std::string json = editable->toJsonText();
            a.smartPayload = QByteArray(json.data(), qsizetype(json.size()));
        } catch (const std::exception &e) {
            // The object still shows the picture; only the link's document is missing.
            DebugLog::log(std::string("insert image: document not encodable: ") + e.what());
        }
    }
    std::vector<Annotation> next = doc_.annotations();
    next.push_back(std::move(a));
    const std::int64_t index = std::int64_t(next.size() - 1);
    doc_.setAnnotations(std::move(next));
    finishInsertion({index});
    return true;
}

// The library answers with an icon, not a kind, so the kind is found by comparing that icon with
// those of kinds 0 to 9. If two kinds share an icon, the lower one is returned.
std::int64_t ObjectInsertion::cursorKind(const QString &name, std::int64_t fallback) {
    const std::optional<QString> icon = IconLibrary::cursorIcon(name, -1);
    if (!icon)
        return fallback;
    for (std::int64_t k = 0; k < 10; ++k)
        if (IconLibrary::cursorIcon(QString(), k) == icon)
            return k;
    return fallback;
}

QImage ObjectInsertion::objectPicture(ObjectSource source, const QString &id, std::int64_t kind) {
    switch (source) {
    case ObjectSource::lucide:
        return IconLibrary::lucide(id, Qt::white, kStampPictureSize);
    case ObjectSource::emoji:
        return EmojiSet::image(id, kStampPictureSize);
    case ObjectSource::sfSymbol:
        return IconLibrary::symbolImage(id, Qt::white, kStampPictureSize);
    case ObjectSource::cursor:
        if (const auto icon = IconLibrary::cursorIcon(QString(), cursorKind(id, kind)))
            return IconLibrary::lucide(*icon, Qt::white, kStampPictureSize);
        return {};
    }
    return {};
}

std::int64_t ObjectInsertion::placeObject(ObjectSource source, const QString &id, std::int64_t kind,
                                          QPointF at) {
    // Resolved before it is stored, so the annotation and the remembered stamp carry the same
    // kind.
    if (source == ObjectSource::cursor)
        kind = cursorKind(id, kind);
    // Made before any state changes: on failure the last placed stamp is kept too.
    const QImage picture = objectPicture(source, id, kind);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return -1;
    lastObjectSource = source;
    // When the pointer hook calls, `id` refers to lastObjectID itself; assigning a QString to
    // itself is harmless.
    lastObjectID = id;
    lastObjectKind = kind;
    doc_.recordUndo();
    const double base = stampBaseSize(source);
    // A 96 x 48 emoji picture scales by 56 / 96 to 56 x 28. The floor of 8 applies to each side
    // alone, so a very thin picture gets thicker than its proportions say.
    const double scale = base / std::max(picture.width(), picture.height());
    const QSizeF size(std::max(picture.width() * scale, 8.0),
                      std::max(picture.height() * scale, 8.0));
    // Cursors and emoji get a fixed colour; the other sources take the pointer's current one.
    Color color = pointer_.color;
    if (source == ObjectSource::cursor)
        color = Color::rgba(0, 0, 0);
    else if (source == ObjectSource::emoji)
        color = Color::rgba(1, 1, 1);
    Annotation a(Tool::object, at, at + QPointF(size.width(), size.height()), color);
    a.objectSource = std::int64_t(source);
    a.objectID = id;
    a.objectKind = kind;
    a.iconStrokeWidth = pointer_.style.styleIconStrokeWidth;
    a.opacity = pointer_.style.styleOpacity;
    std::vector<Annotation> next = doc_.annotations();
    next.push_back(std::move(a));
    const std::int64_t index = std::int64_t(next.size() - 1);
    doc_.setAnnotations(std::move(next));
    // Selects directly rather than through finishInsertion, so the active tool stays as it is.
    doc_.setSelection({index});
    if (onRedraw)
        onRedraw();
    return index;
}

std::int64_t ObjectInsertion::addObjectAtCenter(ObjectSource source, const QString &id,
                                                std::int64_t kind) {
    const QSizeF size = doc_.image().pointSize;
    // The corner is worked out for a square of the base size: an emoji in a 400 x 300 document
    // goes to 172, 122.
    const double b = stampBaseSize(source) / 2;
    return placeObject(source, id, kind, QPointF(size.width() / 2 - b, size.height() / 2 - b));
}

// Both hooks capture `this`, so this object must outlive their use by the pointer. They read the
// last stamp when called, so one installation is enough.
void ObjectInsertion::installPointerHooks() {
    pointer_.placeObject = [this](QPointF at) {
        placeObject(lastObjectSource, lastObjectID, lastObjectKind, at);
    };
    pointer_.objectImageAspect = [this]() -> std::optional<double> {
        const QImage picture = objectPicture(lastObjectSource, lastObjectID, lastObjectKind);
        if (picture.isNull() || picture.height() <= 0)
            return std::nullopt;
        return double(picture.width()) / picture.height();
    };
}

} // namespace pictavo
