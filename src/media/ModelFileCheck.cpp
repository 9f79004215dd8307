/*
 * Checks a model file by its outer structure or by its digest. looksLikeOnnx reads the key of each
 * top-level field with onnxVarint and seeks over the contents, so a large file costs few reads,
 * while sha256 has to read it all. A file that cannot be opened gives false or nullopt.
 */
#include "media/ModelFileCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <fstream>

namespace pictavo::ModelFileCheck {

namespace {

// A base-128 varint of at most 10 bytes; none at the end of the stream or past 10 bytes.
std::optional<std::uint64_t> onnxVarint(std::istream &in) {
    std::uint64_t value = 0;
    // Each byte adds 7 bits, lowest first, and a clear top bit ends the number: AC 02 gives 44 +
    // (2 << 7) = 300. The last shift is 63, as shifting by 64 would be undefined.
    for (int shift = 0; shift < 70; shift += 7) {
        const int c = in.get();
        if (c == EOF)
            return std::nullopt;
        value |= std::uint64_t(c & 0x7f) << shift;
        if (!(c & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace

bool looksLikeOnnx(const std::filesystem::path &file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bool irVersion = false, graph = false;
    std::uint64_t at = 0;
    while (at < size) {
        const std::optional<std::uint64_t> key = onnxVarint(in);
        if (!key)
            return false;
        // The key packs the field number above three bits of wire type: 3A is 58, so field 7 of
        // type 2, the graph.
        const std::uint64_t field = *key >> 3;
        const unsigned wire = unsigned(*key & 7);
        // Field numbers start at 1, so a file of zeros fails at its first byte.
        if (field == 0)
            return false;
        std::uint64_t skip = 0;
        switch (wire) {
        case 0:
            // Reading the number already moves past it, so `skip` stays 0.
            if (!onnxVarint(in))
                return false;
            irVersion = irVersion || field == 1;
            break;
        case 1:
            skip = 8;
            break;
        case 2: {
            const std::optional<std::uint64_t> length = onnxVarint(in);
            if (!length)
                return false;
            skip = *length;
            graph = graph || field == 7;
            break;
        }
        case 5:
            skip = 4;
            break;
        default: // groups (3, 4) are not in ONNX; 6 and 7 do not exist
            return false;
        }
        const std::streamoff here = in.tellg();
        if (here < 0 || std::uint64_t(here) + skip > size)
            return false; // a field runs past the end: truncated
        in.seekg(std::streamoff(std::uint64_t(here) + skip));
        at = std::uint64_t(here) + skip;
    }
    // Both fields are required: a file of just 08 07 holds a well-formed field 1 but no graph, and
    // fails.
    return at == size && irVersion && graph;
}

std::optional<std::string> sha256(const std::filesystem::path &file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes from the open file in pieces, so a model of several gigabytes is not held in memory.
    if (!hash.addData(&f))
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

} // namespace pictavo::ModelFileCheck
