/*
 * Renders the canvas to one flattened image and encodes it in the format asked for. SVG bypasses
 * that image and comes straight from the canvas. The string key picks the encoder, and the
 * SaveFormat overload maps onto the same keys. An export of the selection uses the same
 * flattening, but first switches the canvas's view state to the selected annotations and resets it
 * afterwards. Failures come back as an empty optional, with a log line where an encoder or the
 * embedding step reports a reason.
 */
#include "editor/document/DocumentExport.h"

#include "canvas/CanvasView.h"
#include "canvas/render/FlattenedRender.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/PngEncode.h"
#include "document/payload/SidecarError.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"
#include "platform/JpegEncoder.h"
#include "platform/WebPEncoder.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <set>

namespace pictavo::DocumentExport {

namespace {

// Shared by JPEG and WebP, so changing it affects both formats.
constexpr int kSaveMenuQuality = 90;

// The flattened canvas with its density recorded (72 dpi per point of density), so that a
// viewer shows it at the canvas's point size.
std::optional<QImage> saveMenuFlattened(CanvasView &canvas) {
    std::optional<QImage> image = canvas.exportRep();
    if (!image || image->isNull())
        return std::nullopt;
    // Qt stores density in dots per metre, and an inch is 0.0254 m. A pixel ratio of 2 gives 72 /
    // 0.0254 x 2 = 5669.3, stored as 5669, which is 144 dpi.
    const double perMeter = 72.0 / 0.0254 * image->devicePixelRatio();
    image->setDotsPerMeterX(int(std::lround(perMeter)));
    image->setDotsPerMeterY(int(std::lround(perMeter)));
    return image;
}

} // namespace

std::optional<QSize> reducedExportSize(const CanvasView &canvas) {
    const FlattenedRender::ExportSize size = FlattenedRender::exportSize(canvas.document());
    if (!size.reduced())
        return std::nullopt;
    return size.written;
}

QString reducedNotice(QSize written) {
    return LE("画像が大きすぎるため、%@ × %@ ピクセルに縮小して書き出しました",
              QString::number(written.width()), QString::number(written.height()));
}

void announceReduction(const CanvasView &canvas) {
    if (const auto written = reducedExportSize(canvas))
        Toast::show(reducedNotice(*written), 3.0);
}

QString extension(SaveFormat format) {
    // There is no default case, so a compiler can warn when a new format is not handled. Both PNG
    // kinds leave the switch and share the final return.
    switch (format) {
    case SaveFormat::jpeg:
        return QStringLiteral("jpg");
    case SaveFormat::webp:
        return QStringLiteral("webp");
    case SaveFormat::pdf:
        return QStringLiteral("pdf");
    case SaveFormat::svg:
        return QStringLiteral("svg");
    case SaveFormat::editablePNG:
    case SaveFormat::plainPNG:
        break;
    }
    return QStringLiteral("png");
}

std::optional<QByteArray> encodeJPEG(const QImage &image) {
    // Baseline 4:2:0, what every reader takes; transparent parts come out on white.
    std::string error;
    std::optional<QByteArray> bytes =
        JpegEncoder::encode(image, {kSaveMenuQuality, JpegEncoder::Chroma::quarter, false}, &error);
    if (!bytes)
        DebugLog::log("export: JPEG encoding failed: " + error);
    return bytes;
}

std::optional<QByteArray> encodeWebP(const QImage &image) {
    std::string error;
    std::optional<QByteArray> bytes = WebPEncoder::encode(image, float(kSaveMenuQuality), &error);
    if (!bytes)
        DebugLog::log("export: WebP encoding failed: " + error);
    return bytes;
}

std::optional<QByteArray> encodePDF(const QImage &image, QSizeF pointSize) {
    // The negated comparisons refuse NaN as well as zero and negative sizes; infinity passes them
    // and needs the separate isfinite tests.
    if (image.isNull() || !(pointSize.width() > 0) || !(pointSize.height() > 0) ||
        !std::isfinite(pointSize.width()) || !std::isfinite(pointSize.height()))
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is destroyed, and the PDF complete, before
        // `bytes` is examined below. The painter is declared after it and so goes first, on the
        // early returns too.
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Pictavo"));
        pdf.setResolution(72); // one painter unit is one point
        if (!pdf.setPageSize(
                QPageSize(pointSize, QPageSize::Point, QString(), QPageSize::ExactMatch)) ||
            !pdf.setPageMargins(QMarginsF(0, 0, 0, 0))) {
            DebugLog::log("export: the PDF page size was refused");
            return std::nullopt;
        }
        QPainter p;
        if (!p.begin(&pdf)) {
            DebugLog::log("export: the PDF could not be started");
            return std::nullopt;
        }
        // The target rectangle alone sets the printed size, so the density is taken off a copy,
        // and the caller's image keeps its own.
        QImage source = image;
        source.setDevicePixelRatio(1);
        p.drawImage(QRectF(QPointF(0, 0), pointSize), source);
        p.end();
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> exportEditablePNG(CanvasView &canvas) {
    const std::optional<QImage> image = saveMenuFlattened(canvas);
    if (!image)
        return std::nullopt;
    const std::optional<QByteArray> png = PngEncode::encode(*image);
    if (!png)
        return std::nullopt;
    // The payload is also built inside the try, so an exception thrown while collecting the
    // document ends in an empty result just like a failed embedding.
    try {
        return PNGSidecar::embedOrThrow(canvas.editablePayload(), *png);
    } catch (const std::exception &e) {
        DebugLog::log(std::string("export: the document could not be embedded: ") + e.what());
        return std::nullopt;
    }
}

std::optional<QByteArray> exportClipboardPNG(CanvasView &canvas) {
    const std::optional<QImage> image = saveMenuFlattened(canvas);
    if (!image)
        return std::nullopt;
    return PngEncode::encode(*image, PngEncode::Use::transient);
}

std::optional<QByteArray> exportData(CanvasView &canvas, const QString &format,
                                     bool embedEditable) {
    if (format == QLatin1String("svg"))
        return canvas.exportSVG(false);
    // The formats named here cannot carry the document, so `embedEditable` is ignored for them. An
    // unknown key such as "JPG" in capitals falls through to PNG, with the document if requested.
    if (format != QLatin1String("jpg") && format != QLatin1String("jpeg") &&
        format != QLatin1String("webp") && format != QLatin1String("pdf") && embedEditable)
        return exportEditablePNG(canvas);
    const std::optional<QImage> image = saveMenuFlattened(canvas);
    if (!image)
        return std::nullopt;
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        return encodeJPEG(*image);
    if (format == QLatin1String("webp"))
        return encodeWebP(*image);
    // A 2000 x 1000 pixel image with a pixel ratio of 2 gives a page of 1000 x 500 points and
    // still keeps all its pixels.
    if (format == QLatin1String("pdf"))
        return encodePDF(*image, image->deviceIndependentSize());
    return PngEncode::encode(*image);
}

std::optional<QByteArray> exportSelectionData(CanvasView &canvas, const QString &format) {
    if (format == QLatin1String("svg"))
        return canvas.exportSVG(true);
    const std::set<std::int64_t> selection = canvas.document().selection();
    if (selection.empty())
        return std::nullopt;
    CanvasViewState &view = canvas.viewState();
    // Annotations only, for this one render; reset on every way out.
    struct OverlayExport {
        // The canvas reads this state through a reference, so leaving it set would also affect
        // later renders. The destructor covers the early return after a failed render and any
        // exception. It switches the mode off rather than restoring earlier values, so these
        // settings must not be in use by a caller.
        CanvasViewState &view;
        ~OverlayExport() {
            view.overlayExportMode = false;
            view.exportOnlyIndices.reset();
        }
    } overlay{view};
    view.overlayExportMode = true;
    view.exportOnlyIndices = selection;
    const std::optional<QImage> image = saveMenuFlattened(canvas);
    if (!image)
        return std::nullopt;
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        return encodeJPEG(*image);
    if (format == QLatin1String("webp"))
        return encodeWebP(*image);
    // "pdf" has no branch here and also yields a PNG, unlike in exportData.
    return PngEncode::encode(*image);
}

std::optional<QByteArray> exportData(CanvasView &canvas, SaveFormat format) {
    // Both PNG kinds map to "png", so the flag is what tells them apart. The other extensions must
    // stay equal to the keys compared in the string overload.
    return exportData(canvas, extension(format), format == SaveFormat::editablePNG);
}

} // namespace pictavo::DocumentExport
