#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace pictavo {

class CanvasView;

// The whole document as file data, for the save menu and the library. None of these marks the
// document saved: only writing the library file does (EditorDocument::saveToMaster).
namespace DocumentExport {

// The save menu's image formats.
enum class SaveFormat { editablePNG, plainPNG, jpeg, webp, pdf, svg };

// The file extension a format is saved under ("png", "jpg", "webp", "pdf", "svg").
QString extension(SaveFormat format);

// The pixel size the canvas's whole-document export is written at when it is too large to
// export at its own density (the largest size of its shape within the pixel budget); none when
// it is written whole.
std::optional<QSize> reducedExportSize(const CanvasView &canvas);
// What the user is told then: that the export was made smaller, and to what size.
QString reducedNotice(QSize written);
// Shows reducedNotice as a toast when the canvas's export is written reduced. Main thread.
void announceReduction(const CanvasView &canvas);

// The document in one format: "svg" the canvas's SVG; "jpg"/"jpeg" JPEG at quality 90;
// "webp" lossy WebP at quality 90; "pdf" one page of the canvas's point size showing the
// flattened image; any other key a PNG, with the editable document embedded when
// `embedEditable`. Keys are compared exactly. None when rendering or encoding fails, and for an
// editable PNG whose document could not be embedded.
std::optional<QByteArray> exportData(CanvasView &canvas, const QString &format, bool embedEditable);
std::optional<QByteArray> exportData(CanvasView &canvas, SaveFormat format);

// Only the selected annotations, on a transparent canvas of the full size: "svg" the selection's
// SVG; "jpg"/"jpeg" JPEG on white; "webp" WebP keeping transparency; any other key a PNG, never
// with the document. None for an empty selection or a failed render.
std::optional<QByteArray> exportSelectionData(CanvasView &canvas, const QString &format);

// The flattened canvas as a PNG that carries the editable document; none when either could not
// be made (a PNG without its document is no editable PNG).
std::optional<QByteArray> exportEditablePNG(CanvasView &canvas);

// The flattened canvas as a PNG at the quickest compression, for the clipboard, which reads it
// once: none when rendering or encoding fails.
std::optional<QByteArray> exportClipboardPNG(CanvasView &canvas);

// Encoders of a flattened image. `pointSize` is the page size of the PDF, in points.
std::optional<QByteArray> encodeJPEG(const QImage &image);
std::optional<QByteArray> encodeWebP(const QImage &image);
std::optional<QByteArray> encodePDF(const QImage &image, QSizeF pointSize);

} // namespace DocumentExport

} // namespace pictavo
