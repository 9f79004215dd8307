#pragma once

#include "document/payload/EditablePayload.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <ostream>
#include <string>

namespace pictavo::test {

// An 8-bit RGBA PNG of `width` x `height` with deterministic pixels: a gradient, or noise
// (incompressible, for large files) when `noise` is set. No text entries.
QByteArray makePng(std::uint32_t width, std::uint32_t height, bool noise = false,
                   std::uint32_t seed = 1);

// A PNG whose header claims `width` x `height` (with a correct checksum), with the image data of
// a 1 x 1 image behind it.
QByteArray claimingPng(std::uint32_t width, std::uint32_t height);

// A payload around `png` with a point size of its pixel size / `scale`.
EditablePayload payloadFor(const QByteArray &png, double scale = 1);

// The framing state with a distinct value in every field (and every optional present): a field
// mapped to the wrong place cannot go unnoticed.
struct FramingState distinctFramingState();

// The pixels of an image file as straight RGBA (null when not decodable).
QImage rgbaPixels(const QByteArray &file);

// `png` with a chunk of `type` and `data` inserted before the first chunk of type `before`
// (IEND when absent).
QByteArray insertChunk(const QByteArray &png, const std::string &type, const std::string &data,
                       const std::string &before);

} // namespace pictavo::test

namespace pictavo {
// gtest output of a payload: its JSON with the image bytes left out.
void PrintTo(const EditablePayload &payload, std::ostream *os);
} // namespace pictavo
