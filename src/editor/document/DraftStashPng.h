#pragma once

#include <QByteArray>
#include <optional>

namespace pictavo {

struct EditablePayload;

// A library PNG that holds a stashed draft keeps the document it held before, so that
// discarding the draft can give the file back as it was. The earlier document sits in a second
// text entry (`keyword`): the Description chunk as it was stored (its chunk type and bytes), or
// a note that the file had none (a file the stash created from a plain capture).
namespace DraftStashPng {

inline constexpr const char *keyword = "PictavoDraftPrevious";

// `file` with `draft` embedded as its document. The document it carried before is kept aside,
// unless an earlier stash already kept one: the file then keeps the one from before the first
// stash. Throws SidecarError when the draft cannot be embedded (PNGSidecar::embedOrThrow).
QByteArray stash(const QByteArray &file, const EditablePayload &draft);

// Whether the file holds a document kept aside by a stash.
bool hasKeptDocument(const QByteArray &file);

// The file as before its first stash: the kept Description back byte for byte (or none when it
// had none), the draft and the kept entry gone, every other chunk as it is. None when the file
// is no sound PNG or keeps nothing.
std::optional<QByteArray> unstash(const QByteArray &file);

} // namespace DraftStashPng

} // namespace pictavo
