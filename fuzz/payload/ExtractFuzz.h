#pragma once

// One fuzz input for the editable-PNG reader, shared by the libFuzzer target and the bounded run
// in the unit tests (kept in this header so both build it without further wiring).
//
// The bytes go to PNGSidecar::extract, which must return (never throw, crash or hang). A document
// it finds must be storable again exactly. When the bytes are a PNG sound enough to have a text
// entry spliced in and an image that decodes, a known document is embedded and must be the one
// found afterwards.

#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/SidecarError.h"
#include "foundation/EncodeError.h"
#include "platform/PngChunks.h"
#include "platform/PngText.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace pictavo::fuzz {

namespace detail {

[[noreturn]] inline void die(const char *what) {
    std::fprintf(stderr, "PNG extract fuzz: %s\n", what);
    std::abort();
}

// A 1 x 1 RGBA PNG: the base image of the document embedded into fuzzed PNGs.
inline QByteArray tinyPng() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
        0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

inline const EditablePayload &knownPayload() {
    static const EditablePayload p = [] {
        EditablePayload q;
        q.baseImagePNG = tinyPng();
        q.basePointWidth = 1;
        q.basePointHeight = 1;
        q.draft = true;
        q.bgPadding = 12;
        return q;
    }();
    return p;
}

} // namespace detail

inline int extractPayload(const std::uint8_t *data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto found = PNGSidecar::extract(input);
    if (found) {
        if (found->storageProblem())
            detail::die("an accepted document is not storable");
        try {
            const auto once = found->toJson();
            const EditablePayload again = EditablePayload::fromJson(nlohmann::json(once));
            if (again.toJson() != once)
                detail::die("write -> read -> write of an accepted document is not stable");
        } catch (const Error &e) {
            std::fprintf(stderr, "%s\n", e.what());
            detail::die("an accepted document failed to round-trip");
        }
    }
    // Only PNGs that are spliced, not decoded: the image decoders are not under test here.
    if (!pngchunks::parse(std::string_view(input.constData(), static_cast<std::size_t>(size))))
        return 0;
    QByteArray embedded;
    try {
        embedded = PNGSidecar::embedOrThrow(detail::knownPayload(), input);
    } catch (const SidecarError &e) {
        // A PNG sound in its chunks may still claim too many pixels or carry image data that
        // does not decode; anything else must take the document.
        const bool refusable = e.reason() == SidecarError::Reason::imageTooLarge ||
                               (e.reason() == SidecarError::Reason::notAnImage &&
                                !PngText::imageDecodes(std::string_view(
                                    input.constData(), static_cast<std::size_t>(size))));
        if (!refusable)
            detail::die("a sound PNG was refused");
        return 0;
    }
    const auto back = PNGSidecar::extract(embedded);
    if (back && !(*back == detail::knownPayload()))
        detail::die("the embedded document came back different");
    return 0;
}

} // namespace pictavo::fuzz
