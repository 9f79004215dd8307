#pragma once

// One fuzz input for the fast PNG decoder, shared by the libFuzzer target and the bounded run in
// the unit tests. The decoder must return (never crash or hang), and an image it gives must be
// the one Qt's reader gives for the same bytes. Inputs whose first byte is even are the file
// itself; the others say an image to build, so that mutations reach the pixels and not only the
// CRCs: byte 1 its width, byte 2 its height, byte 3 RGB or RGBA, byte 4 how its stream is cut
// into chunks, the rest the filtered rows as they inflate (short or long as the input is).

#include "platform/PngChunks.h"
#include "platform/PngPlainDecode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <zlib.h>

namespace pictavo::fuzz {

namespace detail {

inline std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string builtPng(const std::uint8_t *data, std::size_t size) {
    const std::uint32_t width = 1 + data[1] % 40, height = 1 + data[2] % 24;
    const bool rgba = data[3] & 1;
    const std::size_t idatSize = 1 + data[4] * 4;
    const std::string stored(reinterpret_cast<const char *>(data + 5), size - 5);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header = be32(width) + be32(height);
    header += {8, char(rgba ? 6 : 2), 0, 0, 0};
    pngchunks::append(out, "IHDR", header);
    uLongf length = compressBound(uLong(stored.size()));
    std::string stream(length, '\0');
    compress2(reinterpret_cast<Bytef *>(stream.data()), &length,
              reinterpret_cast<const Bytef *>(stored.data()), uLong(stored.size()), 1);
    stream.resize(length);
    for (std::size_t at = 0; at < stream.size(); at += idatSize)
        pngchunks::append(out, "IDAT", stream.substr(at, idatSize));
    pngchunks::append(out, "IEND", "");
    return out;
}

} // namespace detail

inline int plainDecode(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string png = (data[0] & 1) && size >= 5
                                ? detail::builtPng(data, size)
                                : std::string(reinterpret_cast<const char *>(data), size);
    const std::optional<QImage> ours = PngPlainDecode::decode(png, 1 << 14, 1 << 24);
    if (!ours)
        return 0;
    QByteArray bytes(png.data(), qsizetype(png.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage theirs = reader.read();
    if (theirs.isNull() || *ours != theirs || ours->dotsPerMeterX() != theirs.dotsPerMeterX() ||
        ours->dotsPerMeterY() != theirs.dotsPerMeterY()) {
        std::fprintf(stderr, "PNG plain decode fuzz: an image Qt's reader %s\n",
                     theirs.isNull() ? "refuses" : "reads otherwise");
        std::abort();
    }
    return 0;
}

} // namespace pictavo::fuzz
