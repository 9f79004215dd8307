/*
 * Cuts the rows into bands, deflates each on its own thread, and joins the results between one
 * zlib header and one checksum. A band filters the rows above it again from the source pixels to
 * get its dictionary, so it never waits for another band's output. Each thread writes only its own
 * band record, and the records are read once all threads have been joined. A failure in one band
 * makes the whole call return none.
 */
#include "platform/PngBandDeflate.h"

#include <algorithm>
#include <thread>
#include <vector>
#include <zlib.h>

namespace pictavo::PngBandDeflate {

namespace {

constexpr std::size_t kDeflateWindow = 32768;      // deflate's window: the dictionary a band takes
constexpr std::size_t kBandFilterBytes = 1u << 18; // rows filtered per deflate call
constexpr unsigned kMaxBands = 8;

struct BandRows {
    const std::uint8_t *rgba;
    std::size_t rowBytes; // 4 × width
    std::size_t stride;
    std::uint32_t height;

    std::size_t filteredBytes() const { return rowBytes + 1; }

    // Row y as the PNG stores it: the filter byte 2, then each byte less the one above it.
    void filterRow(std::uint32_t y, std::uint8_t *out) const {
        const std::uint8_t *row = rgba + std::size_t(y) * stride;
        out[0] = 2;
        // The first row has nothing above it, which PNG counts as zeros, so its bytes are stored
        // unchanged.
        if (y == 0) {
            std::copy(row, row + rowBytes, out + 1);
            return;
        }
        // The difference is taken from the source pixels, not from filtered ones, so rows can be
        // filtered in any order. It wraps modulo 256: 3 below 5 is stored as 254.
        const std::uint8_t *above = row - stride;
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
};

struct DeflateBand {
    std::uint32_t first = 0, end = 0; // rows [first, end)
    bool last = false;
    std::string out;       // raw deflate data, ending on a byte boundary
    uLong adler = 1;       // of the band's filtered rows
    std::size_t bytes = 0; // filtered bytes the band holds
    // Stays false on every early return of compressBand, so a band that stopped midway is never
    // joined.
    bool ok = false;
};

// The last kDeflateWindow bytes of the filtered rows above `first` (fewer near the top).
std::vector<std::uint8_t> bandDictionaryAbove(const BandRows &rows, std::uint32_t first) {
    const std::size_t rowLen = rows.filteredBytes();
    // Rounds up to whole rows, then the surplus is cut from the front. At width 1000 a row is 4001
    // bytes, so 9 rows give 36009 bytes and the first 3241 are dropped.
    const auto need = static_cast<std::uint32_t>(
        std::min<std::size_t>(first, (kDeflateWindow + rowLen - 1) / rowLen));
    std::vector<std::uint8_t> filtered(std::size_t(need) * rowLen);
    for (std::uint32_t k = 0; k < need; ++k)
        rows.filterRow(first - need + k, filtered.data() + std::size_t(k) * rowLen);
    if (filtered.size() > kDeflateWindow)
        filtered.erase(filtered.begin(), filtered.end() - std::ptrdiff_t(kDeflateWindow));
    return filtered;
}

void compressBand(const BandRows &rows, int level, DeflateBand &band) {
    z_stream z{};
    // Negative window bits ask for raw deflate without header or trailer: the joined stream may
    // have only one of each.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return;
    struct End {
        z_stream &z;
        ~End() { deflateEnd(&z); }
    } end{z};
    // Matches may reach back into the dictionary, so it must equal the bytes an inflater has
    // produced just before this band. Any difference would make the distances copy wrong data.
    if (band.first > 0) {
        const std::vector<std::uint8_t> dictionary = bandDictionaryAbove(rows, band.first);
        if (deflateSetDictionary(&z, dictionary.data(), uInt(dictionary.size())) != Z_OK)
            return;
    }
    const std::size_t rowLen = rows.filteredBytes();
    // At least one row, even when a row is longer than kBandFilterBytes. At width 1000 it is 65
    // rows.
    const std::uint32_t perCall =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, kBandFilterBytes / rowLen));
    std::vector<std::uint8_t> filtered(std::size_t(perCall) * rowLen);
    band.out.reserve(std::size_t(band.end - band.first) * rowLen / 4);
    uLong adler = adler32(0, nullptr, 0);
    char chunk[1 << 16];
    for (std::uint32_t y = band.first; y < band.end;) {
        const std::uint32_t n = std::min(perCall, band.end - y);
        for (std::uint32_t k = 0; k < n; ++k)
            rows.filterRow(y + k, filtered.data() + std::size_t(k) * rowLen);
        // Advanced before the flush is chosen, so the test below tells whether this batch is the
        // band's last.
        y += n;
        const std::size_t size = std::size_t(n) * rowLen;
        adler = adler32_z(adler, filtered.data(), size);
        band.bytes += size;
        z.next_in = filtered.data();
        z.avail_in = uInt(size);
        // Only the last band may finish, since that marks the final block and an inflater stops
        // there. The others end with a sync flush, which pads to a whole byte and leaves the
        // stream open for the next band.
        const int flush = y < band.end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(chunk);
            z.avail_out = sizeof chunk;
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR)
                return;
            band.out.append(chunk, sizeof chunk - z.avail_out);
            // Done when the output had room to spare (all input taken, a flush complete), or
            // for the last band when the stream has ended.
            if (flush == Z_FINISH ? status == Z_STREAM_END : z.avail_out != 0)
                break;
        }
    }
    band.adler = adler;
    band.ok = true;
}

// CMF and FLG of the zlib header: a 32 KiB window, the level noted as zlib notes it.
void appendZlibHeader(std::string &out, int level) {
    const unsigned cmf = 0x78;
    const unsigned flevel = level < 0 || level == 6 ? 2 : level < 2 ? 0 : level < 6 ? 1 : 3;
    unsigned flg = flevel << 6;
    // Makes the two header bytes, read as one big-endian number, a multiple of 31. For level 6,
    // flg is 128 and 30720 + 128 leaves 3, so 28 is added and flg becomes 0x9c. At most 31 is
    // added, so the bits above the low five keep their values.
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(char(cmf));
    out.push_back(char(flg));
}

} // namespace

std::optional<std::string> upFilteredStream(const std::uint8_t *rgba, std::uint32_t width,
                                            std::uint32_t height, std::size_t stride, int level,
                                            unsigned threads) {
    if (!rgba || width == 0 || height == 0)
        return std::nullopt;
    const BandRows rows{rgba, std::size_t(width) * 4, stride, height};
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBands);
    // No more bands than rows, so none is empty.
    const unsigned count = std::max(1u, std::min(threads, height));
    std::vector<DeflateBand> bands(count);
    for (unsigned k = 0; k < count; ++k) {
        // The product is taken in 64 bits because height times k can pass 32. Ten rows in three
        // bands give 0-3, 3-6 and 6-10, without gap or overlap.
        bands[k].first = static_cast<std::uint32_t>(std::uint64_t(height) * k / count);
        bands[k].end = static_cast<std::uint32_t>(std::uint64_t(height) * (k + 1) / count);
        bands[k].last = k + 1 == count;
    }
    const int zlevel = level < 0 ? Z_DEFAULT_COMPRESSION : std::min(level, 9);
    {
        // The jthreads join as this scope closes, so every band is complete before it is read
        // below. The first band runs on the calling thread, and a single band starts no helper.
        std::vector<std::jthread> helpers;
        helpers.reserve(count - 1);
        for (unsigned k = 1; k < count; ++k)
            helpers.emplace_back([&, k] { compressBand(rows, zlevel, bands[k]); });
        compressBand(rows, zlevel, bands[0]);
    }
    std::string out;
    std::size_t total = 2 + 4;
    for (const DeflateBand &b : bands) {
        if (!b.ok)
            return std::nullopt;
        total += b.out.size();
    }
    out.reserve(total);
    appendZlibHeader(out, level);
    uLong adler = adler32(0, nullptr, 0);
    for (const DeflateBand &b : bands) {
        out.append(b.out);
        // Combining needs the length of the filtered data, not of the compressed data, and the
        // bands in order from the top.
        adler = adler32_combine(adler, b.adler, z_off_t(b.bytes));
    }
    // The zlib trailer stores the checksum with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((adler >> shift) & 0xff));
    return out;
}

} // namespace pictavo::PngBandDeflate
