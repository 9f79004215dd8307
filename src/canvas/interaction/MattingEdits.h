#pragma once

#include "document/MCPIdentity.h"
#include "document/payload/CapturedImage.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <optional>

namespace pictavo {

class CanvasDocument;

// The edits the background removal, matting and upscaling make, shared by the context menu and
// the control commands: where a finished result lands, what it writes, and the capture that
// replaces the card.
namespace MattingEdits {

// The largest side an upscale may produce, and the factors it takes.
inline constexpr int maxUpscaledSide = 16384;
inline constexpr double minUpscale = 1.0;
inline constexpr double maxUpscale = 8.0;

// The image object at `index`: an `object` annotation with pixels and no video. Its pixels.
std::optional<QByteArray> stillImageAt(const CanvasDocument &doc, std::int64_t index);

// Where a result started from (`box`, `index`, `startPNG`) lands: the annotation at `index` when
// it still holds that identity box and those pixels, else the one annotation elsewhere that
// does (it moved in the layer order). None when there is none, or several (copies share a box
// until the control interface tells them apart, and a copy must never take the result).
std::optional<std::size_t> findTarget(const CanvasDocument &doc, const MCPIdentity *box,
                                      std::size_t index, const QByteArray &startPNG);

// Whether the annotation at `index` still holds that identity box and those pixels.
bool unchangedAt(const CanvasDocument &doc, const MCPIdentity *box, std::size_t index,
                 const QByteArray &startPNG);

// Writes a cut-out on the annotation at `index`: the original kept (`source`) when none was,
// the new pixels, the model when one is given, the balance crop emptied. One store, no undo.
void writeCutOut(CanvasDocument &doc, std::size_t index, const QByteArray &source,
                 const QByteArray &result, const std::optional<QString> &model);
// Puts the original pixels back and forgets the original, the model and the balance crop; false
// (nothing changed) when the annotation has no original. One store, no undo.
bool writeRestore(CanvasDocument &doc, std::size_t index);

// The factor clamped to minUpscale … maxUpscale (not a number: 2), and whether the picture's
// sides at that factor stay within maxUpscaledSide (undecodable data: false).
double upscaleFactor(double requested);
bool upscaleFits(const QByteArray &png, double factor);

// The capture that replaces the card with `pixels` at `pointSize`: its document is `payload`
// with the new PNG as base and `startMark` kept as the original when the document had none.
// None when the pixels cannot be encoded: an empty base would be kept by the next save.
std::optional<CapturedImage> cardCutOut(const QImage &pixels, QSizeF pointSize,
                                        EditablePayload payload, const QByteArray &startMark);
// The capture of the card's original pixels, the original forgotten; none when `original`
// does not decode.
std::optional<CapturedImage> cardRestore(const QByteArray &original, EditablePayload payload);

} // namespace MattingEdits
} // namespace pictavo
