#pragma once

#include <QByteArray>
#include <optional>

class QImage;

namespace pictavo {

struct EditablePayload;

// An editable document carried inside an ordinary PNG: the payload's JSON, base64-encoded, is
// the PNG's "Description" text entry (a tEXt chunk ahead of the image data, stored as is so that
// it is read back without inflating). Every viewer shows the picture; extract finds the
// document again. Stateless and thread-safe.
namespace PNGSidecar {

inline constexpr const char *keyword = "Description";

// A PNG of the first image of `image` (any format the image readers know) whose Description
// holds exactly `payload`. A PNG is not re-encoded: its chunks are kept byte for byte, except
// earlier Description entries and the frames of an animation, which are dropped. Other formats
// are decoded and written as 8-bit RGBA PNG.
// Throws SidecarError when the document could not be embedded; nothing is returned then.
QByteArray embedOrThrow(const EditablePayload &payload, const QByteArray &image);

// `image` encoded as an 8-bit RGBA PNG whose Description holds `payload`, in one pass: how an
// editable PNG is saved from pixels (RGBA8888 pixels are encoded without a conversion). Throws
// SidecarError when the image is null or too large, or the document cannot be written.
QByteArray encodeOrThrow(const EditablePayload &payload, const QImage &image);

// embedOrThrow for callers content with a plain image on failure: the input bytes unchanged
// when the document could not be embedded (the reason goes to the diagnostic log). Callers that
// must know whether the document is in the file use embedOrThrow.
QByteArray embed(const EditablePayload &payload, const QByteArray &image);

// The document a PNG carries in its Description (tEXt, zTXt or iTXt, before or after the image
// data, read from the first intact one even in a file cut short); none for anything else: not a
// PNG, no Description, prose, bad base64, JSON the payload reader refuses, or a PNG claiming
// dimensions beyond the limits. Never throws.
std::optional<EditablePayload> extract(const QByteArray &image);

// The pixels of an image a document carries (its baseImagePNG or baseImageOriginalPNG). A
// document reads whatever bytes these hold; they are judged here, where they are decoded.
// Throws SidecarError (documentImageUnreadable, documentImageTooLarge) for bytes that do not
// decode or an image beyond PngText's pixel limits, refused before it is decoded.
QImage decodeImage(const QByteArray &bytes);

} // namespace PNGSidecar

} // namespace pictavo
