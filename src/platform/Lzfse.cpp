// The LZFSE stream codec: LZ77 matches whose literal bytes and (literal length, match length,
// distance) triples are coded with finite-state entropy (tANS) tables carried in each block.
#include "platform/Compression.h"

#include "platform/Lzvn.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pictavo::Compression {

namespace {

constexpr std::uint32_t lzfseEndMagic = 0x24787662; // "bvx$"
constexpr std::uint32_t lzfseRawMagic = 0x2d787662; // "bvx-"
constexpr std::uint32_t lzfseV1Magic = 0x31787662;  // "bvx1": tables stored as plain counts
constexpr std::uint32_t lzfseV2Magic = 0x32787662;  // "bvx2": tables packed in the header
constexpr std::uint32_t lzfseLzvnMagic = 0x6e787662; // "bvxn": LZVN opcodes
// Inputs shorter than this are coded as one LZVN block: too short to pay for entropy tables.
constexpr std::size_t lzfseLzvnBelow = 4096;

constexpr int lSymbols = 20, mSymbols = 20, dSymbols = 64, litSymbols = 256;
constexpr int lStates = 64, mStates = 64, dStates = 256, litStates = 1024;
constexpr std::uint32_t maxMatchesPerBlock = 10000;
constexpr std::uint32_t maxLiteralsPerBlock = 4 * maxMatchesPerBlock;
constexpr std::uint32_t maxL = 315, maxM = 2359, maxD = 262139;
constexpr int freqCount = lSymbols + mSymbols + dSymbols + litSymbols;

// Each of L, M and D is a coded base value plus raw low bits.
constexpr std::array<std::uint8_t, lSymbols> lExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::int32_t, lSymbols> lBase{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                   10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr std::array<std::uint8_t, mSymbols> mExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::int32_t, mSymbols> mBase{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                   10, 11, 12, 13, 14, 15, 16, 24, 56, 312};
constexpr std::array<std::uint8_t, dSymbols> dExtraBits{
    0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  5,  5,
    5,  5,  6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10,
    11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};
constexpr std::array<std::int32_t, dSymbols> dBase{
    0,     1,     2,     3,     4,     6,     8,     10,     12,     16,     20,     24,    28,
    36,    44,    52,    60,    76,    92,    108,   124,    156,    188,    220,    252,   316,
    380,   444,   508,   636,   764,   892,   1020,  1276,   1532,   1788,   2044,   2556,  3068,
    3580,  4092,  5116,  6140,  7164,  8188,  10236, 12284,  14332,  16380,  20476,  24572, 28668,
    32764, 40956, 49148, 57340, 65532, 81916, 98300, 114684, 131068, 163836, 196604, 229372};

std::uint32_t load32(const std::uint8_t *p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint64_t load64(const std::uint8_t *p) {
    return std::uint64_t(load32(p)) | std::uint64_t(load32(p + 4)) << 32;
}
void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put64(std::vector<std::uint8_t> &out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t lowBits(std::uint64_t x, int n) {
    return n >= 64 ? x : x & ((1ULL << n) - 1);
}

// The shift that brings a frequency into [states, 2 * states).
int shiftFor(int freq, int states) {
    return __builtin_clz(unsigned(freq)) - __builtin_clz(unsigned(states));
}

// ---- encoder ----

// Spreads `states` over the symbols in proportion to their counts, each used symbol at least
// one state, rarest first so the rounding lands on the most frequent symbol.
void normalizeCounts(int states, const std::vector<std::uint32_t> &counts, std::uint16_t *freq) {
    const int n = static_cast<int>(counts.size());
    std::vector<std::pair<std::uint32_t, int>> order(n);
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        order[i] = {counts[i], i};
        total += counts[i];
    }
    std::sort(order.begin(), order.end());
    std::uint32_t available = static_cast<std::uint32_t>(states);
    for (int i = 0; i < n; ++i) {
        const auto [count, symbol] = order[i];
        freq[symbol] = 0;
        if (count == 0)
            continue;
        auto k = static_cast<std::uint32_t>(double(count) * double(available) / double(total));
        if (k == 0)
            k = 1;
        if (i == n - 1)
            k = available;
        freq[symbol] = static_cast<std::uint16_t>(k);
        total -= count;
        available -= k;
    }
}

struct FseEncoderEntry {
    int s0 = 0, k = 0, delta0 = 0, delta1 = 0;
};

std::vector<FseEncoderEntry> encoderTable(int states, const std::uint16_t *freq, int symbols) {
    std::vector<FseEncoderEntry> table(symbols);
    int offset = 0;
    for (int i = 0; i < symbols; ++i) {
        const int f = freq[i];
        if (f == 0)
            continue;
        const int k = shiftFor(f, states);
        table[i].s0 = (f << k) - states;
        table[i].k = k;
        table[i].delta0 = offset - f + (states >> k);
        table[i].delta1 = k > 0 ? offset - f + (states >> (k - 1)) : 0;
        offset += f;
    }
    return table;
}

// Bits go in from the low end; whole bytes leave in order.
struct BitSink {
    std::vector<std::uint8_t> &out;
    std::uint64_t accum = 0;
    int count = 0;
    void push(int n, std::uint64_t bits) {
        accum |= bits << count;
        count += n;
    }
    void flush() {
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(accum));
            accum >>= 8;
            count -= 8;
        }
    }
    // Writes the last partial byte; returns the bit count the decoder starts from (-7...0).
    int finish() {
        flush();
        int result = 0;
        if (count > 0) {
            out.push_back(static_cast<std::uint8_t>(accum));
            result = count - 8;
        }
        accum = 0;
        count = 0;
        return result;
    }
};

void fseEncode(int &state, const FseEncoderEntry &e, BitSink &sink) {
    const bool high = state >= e.s0;
    const int nbits = high ? e.k : e.k - 1;
    sink.push(nbits, lowBits(static_cast<std::uint64_t>(state), nbits));
    state = ((high ? e.delta0 : e.delta1) + (state >> nbits)) & 0xFFFF;
}

template <std::size_t N> int symbolFor(const std::array<std::int32_t, N> &base, std::uint32_t v) {
    return static_cast<int>(std::upper_bound(base.begin(), base.end(), std::int32_t(v)) -
                            base.begin()) -
           1;
}

std::uint32_t freqCode(int value, int &nbits) {
    static constexpr std::uint32_t small[8] = {0, 2, 1, 5, 3, 11, 19, 27};
    static constexpr int smallBits[8] = {2, 2, 3, 3, 5, 5, 5, 5};
    if (value < 8) {
        nbits = smallBits[value];
        return small[value];
    }
    if (value < 24) {
        nbits = 8;
        return 7 + (std::uint32_t(value - 8) << 4);
    }
    nbits = 14;
    return (std::uint32_t(value - 24) << 4) + 15;
}

struct LzfseBlock {
    std::vector<std::uint32_t> l, m, d;
    std::vector<std::uint8_t> literals;
    std::uint32_t rawBytes = 0;
    bool empty() const { return l.empty(); }
    void clear() {
        l.clear();
        m.clear();
        d.clear();
        literals.clear();
        rawBytes = 0;
    }
};

// Writes one compressed block of the packed-table form.
void writeCompressedBlock(LzfseBlock &b, std::vector<std::uint8_t> &out) {
    while (b.literals.size() % 4)
        b.literals.push_back(0);
    std::vector<std::uint32_t> dCoded = b.d;
    std::uint32_t previous = 0;
    for (auto &v : dCoded) {
        if (v == previous)
            v = 0;
        else
            previous = v;
    }
    std::vector<std::uint32_t> lCount(lSymbols), mCount(mSymbols), dCount(dSymbols),
        litCount(litSymbols);
    for (std::size_t i = 0; i < b.l.size(); ++i) {
        ++lCount[symbolFor(lBase, b.l[i])];
        ++mCount[symbolFor(mBase, b.m[i])];
        ++dCount[symbolFor(dBase, dCoded[i])];
    }
    for (std::uint8_t c : b.literals)
        ++litCount[c];
    std::array<std::uint16_t, freqCount> freq{};
    std::uint16_t *lFreq = freq.data(), *mFreq = lFreq + lSymbols, *dFreq = mFreq + mSymbols,
                  *litFreq = dFreq + dSymbols;
    normalizeCounts(lStates, lCount, lFreq);
    normalizeCounts(mStates, mCount, mFreq);
    normalizeCounts(dStates, dCount, dFreq);
    normalizeCounts(litStates, litCount, litFreq);

    std::vector<std::uint8_t> tables;
    {
        BitSink sink{tables};
        for (int v : freq) {
            int nbits = 0;
            const std::uint32_t code = freqCode(v, nbits);
            sink.push(nbits, code);
            sink.flush();
        }
        sink.finish();
    }

    const auto litEnc = encoderTable(litStates, litFreq, litSymbols);
    std::vector<std::uint8_t> litPayload;
    int litState[4] = {0, 0, 0, 0};
    int litBits = 0;
    {
        BitSink sink{litPayload};
        for (std::size_t i = b.literals.size(); i > 0;) {
            i -= 4;
            for (int j = 3; j >= 0; --j)
                fseEncode(litState[j], litEnc[b.literals[i + j]], sink);
            sink.flush();
        }
        litBits = sink.finish();
    }

    const auto lEnc = encoderTable(lStates, lFreq, lSymbols);
    const auto mEnc = encoderTable(mStates, mFreq, mSymbols);
    const auto dEnc = encoderTable(dStates, dFreq, dSymbols);
    std::vector<std::uint8_t> lmdPayload(8, 0); // the decoder's first read needs 8 bytes
    int lState = 0, mState = 0, dState = 0;
    int lmdBits = 0;
    {
        BitSink sink{lmdPayload};
        for (std::size_t i = b.l.size(); i > 0;) {
            --i;
            const int ds = symbolFor(dBase, dCoded[i]);
            sink.push(dExtraBits[ds], dCoded[i] - dBase[ds]);
            fseEncode(dState, dEnc[ds], sink);
            const int ms = symbolFor(mBase, b.m[i]);
            sink.push(mExtraBits[ms], b.m[i] - mBase[ms]);
            fseEncode(mState, mEnc[ms], sink);
            const int ls = symbolFor(lBase, b.l[i]);
            sink.push(lExtraBits[ls], b.l[i] - lBase[ls]);
            fseEncode(lState, lEnc[ls], sink);
            sink.flush();
        }
        lmdBits = sink.finish();
    }

    const auto headerSize = static_cast<std::uint32_t>(32 + tables.size());
    put32(out, lzfseV2Magic);
    put32(out, b.rawBytes);
    put64(out, std::uint64_t(b.literals.size()) | std::uint64_t(litPayload.size()) << 20 |
                   std::uint64_t(b.l.size()) << 40 | std::uint64_t(7 + litBits) << 60);
    put64(out, std::uint64_t(litState[0]) | std::uint64_t(litState[1]) << 10 |
                   std::uint64_t(litState[2]) << 20 | std::uint64_t(litState[3]) << 30 |
                   std::uint64_t(lmdPayload.size()) << 40 | std::uint64_t(7 + lmdBits) << 60);
    put64(out, std::uint64_t(headerSize) | std::uint64_t(lState) << 32 |
                   std::uint64_t(mState) << 42 | std::uint64_t(dState) << 52);
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), litPayload.begin(), litPayload.end());
    out.insert(out.end(), lmdPayload.begin(), lmdPayload.end());
}

// ---- decoder ----

struct FseDecoderEntry {
    std::uint8_t k = 0, symbol = 0;
    std::int16_t delta = 0;
};
struct FseValueEntry {
    std::uint8_t totalBits = 0, valueBits = 0;
    std::int16_t delta = 0;
    std::int32_t base = 0;
};

// False when the frequencies claim more states than the table has.
bool fillDecoderTable(int states, const std::uint16_t *freq, int symbols, FseDecoderEntry *t) {
    int used = 0;
    for (int i = 0; i < symbols; ++i) {
        const int f = freq[i];
        if (f == 0)
            continue;
        if ((used += f) > states)
            return false;
        const int k = shiftFor(f, states);
        const int j0 = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j, ++t) {
            t->symbol = static_cast<std::uint8_t>(i);
            if (j < j0) {
                t->k = static_cast<std::uint8_t>(k);
                t->delta = static_cast<std::int16_t>(((f + j) << k) - states);
            } else {
                t->k = static_cast<std::uint8_t>(k - 1);
                t->delta = static_cast<std::int16_t>((j - j0) << (k - 1));
            }
        }
    }
    return true;
}

template <std::size_t N>
bool fillValueTable(int states, const std::uint16_t *freq, const std::array<std::uint8_t, N> &bits,
                    const std::array<std::int32_t, N> &base, FseValueEntry *t) {
    int used = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const int f = freq[i];
        if (f == 0)
            continue;
        if ((used += f) > states)
            return false;
        const int k = shiftFor(f, states);
        const int j0 = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j, ++t) {
            t->valueBits = bits[i];
            t->base = base[i];
            if (j < j0) {
                t->totalBits = static_cast<std::uint8_t>(k + bits[i]);
                t->delta = static_cast<std::int16_t>(((f + j) << k) - states);
            } else {
                t->totalBits = static_cast<std::uint8_t>(k - 1 + bits[i]);
                t->delta = static_cast<std::int16_t>((j - j0) << (k - 1));
            }
        }
    }
    return true;
}

// Reads a bit stream backwards from its end, keeping 56 to 63 bits at hand after each refill.
struct BitSource {
    std::uint64_t accum = 0;
    int count = 0;
    const std::uint8_t *p = nullptr;
    const std::uint8_t *start = nullptr;
    const std::uint8_t *limit = nullptr; // end of the whole input: loads never pass it

    bool init(int n, const std::uint8_t *end, const std::uint8_t *streamStart,
              const std::uint8_t *inputEnd) {
        start = streamStart;
        limit = inputEnd;
        const int bytes = n ? 8 : 7;
        if (end - start < bytes)
            return false;
        p = end - bytes;
        accum = lowBits(load(p), bytes * 8);
        count = n + bytes * 8;
        return count >= 56 && count < 64 && (accum >> count) == 0;
    }
    std::uint64_t load(const std::uint8_t *q) const {
        if (limit - q >= 8)
            return load64(q);
        std::uint64_t v = 0;
        for (int i = 0; q + i < limit; ++i)
            v |= std::uint64_t(q[i]) << (8 * i);
        return v;
    }
    bool refill() {
        const int nbits = (63 - count) & -8;
        if (nbits == 0)
            return true;
        const std::uint8_t *q = p - nbits / 8;
        if (q < start)
            return false;
        p = q;
        accum = (accum << nbits) | lowBits(load(q), nbits);
        count += nbits;
        return true;
    }
    std::uint64_t pull(int n) {
        count -= n;
        const std::uint64_t result = accum >> count;
        accum = lowBits(accum, count);
        return result;
    }
};

struct BlockHeader {
    std::uint32_t literals = 0, matches = 0, literalPayload = 0, lmdPayload = 0;
    int literalBits = 0, lmdBits = 0;
    std::uint16_t literalState[4] = {};
    std::uint16_t lState = 0, mState = 0, dState = 0;
    std::array<std::uint16_t, freqCount> freq{};
    std::size_t size = 0;
};

std::uint32_t field(std::uint64_t v, int offset, int bits) {
    return static_cast<std::uint32_t>((v >> offset) & ((1ULL << bits) - 1));
}

bool readPackedHeader(const std::uint8_t *src, std::size_t available, BlockHeader &h) {
    if (available < 32)
        return false;
    const std::uint64_t v0 = load64(src + 8), v1 = load64(src + 16), v2 = load64(src + 24);
    h.literals = field(v0, 0, 20);
    h.literalPayload = field(v0, 20, 20);
    h.matches = field(v0, 40, 20);
    h.literalBits = int(field(v0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalState[i] = static_cast<std::uint16_t>(field(v1, 10 * i, 10));
    h.lmdPayload = field(v1, 40, 20);
    h.lmdBits = int(field(v1, 60, 3)) - 7;
    h.size = field(v2, 0, 32);
    h.lState = static_cast<std::uint16_t>(field(v2, 32, 10));
    h.mState = static_cast<std::uint16_t>(field(v2, 42, 10));
    h.dState = static_cast<std::uint16_t>(field(v2, 52, 10));
    if (h.size < 32 || h.size > available)
        return false;
    const std::uint8_t *p = src + 32, *end = src + h.size;
    if (p == end)
        return true; // no tables: every frequency 0
    std::uint32_t accum = 0;
    int count = 0;
    for (auto &f : h.freq) {
        while (p < end && count + 8 <= 32) {
            accum |= std::uint32_t(*p++) << count;
            count += 8;
        }
        static constexpr std::int8_t nbitsTable[32] = {2, 3, 2, 5, 2,  3, 2, 8, 2, 3, 2,
                                                       5, 2, 3, 2, 14, 2, 3, 2, 5, 2, 3,
                                                       2, 8, 2, 3, 2,  5, 2, 3, 2, 14};
        static constexpr std::int8_t valueTable[32] = {0, 2,  1, 4, 0,  3, 1, -1, 0, 2, 1,
                                                       5, 0,  3, 1, -1, 0, 2, 1,  6, 0, 3,
                                                       1, -1, 0, 2, 1,  7, 0, 3,  1, -1};
        const int nbits = nbitsTable[accum & 31];
        if (nbits > count)
            return false;
        if (nbits == 8)
            f = static_cast<std::uint16_t>(8 + ((accum >> 4) & 0xF));
        else if (nbits == 14)
            f = static_cast<std::uint16_t>(24 + ((accum >> 4) & 0x3FF));
        else
            f = static_cast<std::uint16_t>(valueTable[accum & 31]);
        accum >>= nbits;
        count -= nbits;
    }
    return count < 8 && p == end;
}

bool readPlainHeader(const std::uint8_t *src, std::size_t available, BlockHeader &h) {
    constexpr std::size_t size = 772;
    if (available < size)
        return false;
    h.size = size;
    h.literals = load32(src + 12);
    h.matches = load32(src + 16);
    h.literalPayload = load32(src + 20);
    h.lmdPayload = load32(src + 24);
    h.literalBits = static_cast<std::int32_t>(load32(src + 28));
    for (int i = 0; i < 4; ++i)
        h.literalState[i] = static_cast<std::uint16_t>(src[32 + 2 * i] | src[33 + 2 * i] << 8);
    h.lmdBits = static_cast<std::int32_t>(load32(src + 40));
    h.lState = static_cast<std::uint16_t>(src[44] | src[45] << 8);
    h.mState = static_cast<std::uint16_t>(src[46] | src[47] << 8);
    h.dState = static_cast<std::uint16_t>(src[48] | src[49] << 8);
    for (int i = 0; i < freqCount; ++i)
        h.freq[i] = static_cast<std::uint16_t>(src[50 + 2 * i] | src[51 + 2 * i] << 8);
    return h.literalBits >= -7 && h.literalBits <= 0 && h.lmdBits >= -7 && h.lmdBits <= 0;
}

struct OutputFull {};

// Decodes one compressed block after its header; false on damage. Throws OutputFull once `out`
// holds as many bytes as it can.
bool decodeCompressedBlock(const BlockHeader &h, const std::uint8_t *payload,
                           const std::uint8_t *inputStart, const std::uint8_t *inputEnd,
                           std::span<std::uint8_t> out, std::size_t &o) {
    if (h.literals > maxLiteralsPerBlock || h.matches > maxMatchesPerBlock || h.lState >= lStates ||
        h.mState >= mStates || h.dState >= dStates)
        return false;
    for (auto s : h.literalState)
        if (s >= litStates)
            return false;
    std::array<FseDecoderEntry, litStates> litTable{};
    std::array<FseValueEntry, lStates> lTable{};
    std::array<FseValueEntry, mStates> mTable{};
    std::array<FseValueEntry, dStates> dTable{};
    const std::uint16_t *lFreq = h.freq.data(), *mFreq = lFreq + lSymbols,
                        *dFreq = mFreq + mSymbols, *litFreq = dFreq + dSymbols;
    if (!fillDecoderTable(litStates, litFreq, litSymbols, litTable.data()) ||
        !fillValueTable(lStates, lFreq, lExtraBits, lBase, lTable.data()) ||
        !fillValueTable(mStates, mFreq, mExtraBits, mBase, mTable.data()) ||
        !fillValueTable(dStates, dFreq, dExtraBits, dBase, dTable.data()))
        return false;

    const std::size_t literalCount = (h.literals + 3) & ~3u;
    std::vector<std::uint8_t> literals(literalCount);
    {
        BitSource in;
        if (!in.init(h.literalBits, payload + h.literalPayload, inputStart, inputEnd))
            return false;
        std::uint32_t state[4] = {h.literalState[0], h.literalState[1], h.literalState[2],
                                  h.literalState[3]};
        for (std::size_t i = 0; i < literalCount; i += 4) {
            if (!in.refill())
                return false;
            for (int j = 0; j < 4; ++j) {
                const FseDecoderEntry e = litTable[state[j]];
                literals[i + j] = e.symbol;
                state[j] =
                    static_cast<std::uint32_t>(e.delta + int(in.pull(e.k))) & (litStates - 1);
            }
        }
    }

    const std::uint8_t *lmd = payload + h.literalPayload;
    BitSource in;
    if (!in.init(h.lmdBits, lmd + h.lmdPayload, lmd, inputEnd))
        return false;
    auto value = [&in](const auto &table, std::uint32_t &state, std::uint32_t states) {
        const FseValueEntry e = table[state];
        const std::uint64_t bits = in.pull(e.totalBits);
        state = static_cast<std::uint32_t>(e.delta + int(bits >> e.valueBits)) & (states - 1);
        return e.base + static_cast<std::int32_t>(lowBits(bits, e.valueBits));
    };
    std::uint32_t lState = h.lState, mState = h.mState, dState = h.dState;
    std::size_t lit = 0;
    std::int64_t distance = -1;
    std::uint8_t *dst = out.data();
    const std::size_t cap = out.size();
    for (std::uint32_t n = 0; n < h.matches; ++n) {
        if (!in.refill())
            return false;
        const std::size_t L = static_cast<std::size_t>(value(lTable, lState, lStates));
        const std::size_t M = static_cast<std::size_t>(value(mTable, mState, mStates));
        const std::int32_t D = value(dTable, dState, dStates);
        if (D != 0)
            distance = D;
        if (L > literalCount - lit || distance <= 0 || static_cast<std::uint64_t>(distance) > o + L)
            return false;
        const std::size_t litTake = std::min(L, cap - o);
        std::memcpy(dst + o, literals.data() + lit, litTake);
        o += litTake;
        lit += L;
        if (litTake < L)
            throw OutputFull{};
        const std::size_t take = std::min(M, cap - o);
        const auto dist = static_cast<std::size_t>(distance);
        std::uint8_t *to = dst + o;
        const std::uint8_t *from = to - dist;
        if (dist >= take) {
            std::memcpy(to, from, take);
        } else if (dist >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= take; i += 8)
                std::memcpy(to + i, from + i, 8);
            for (; i < take; ++i)
                to[i] = from[i];
        } else {
            for (std::size_t i = 0; i < take; ++i)
                to[i] = from[i];
        }
        o += take;
        if (take < M)
            throw OutputFull{};
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> lzfseEncode(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    if (!in.empty() && in.size() < lzfseLzvnBelow) {
        const auto opcodes = Lzvn::encodeBlock(in);
        if (opcodes.size() + 4 < in.size()) {
            put32(out, lzfseLzvnMagic);
            put32(out, static_cast<std::uint32_t>(in.size()));
            put32(out, static_cast<std::uint32_t>(opcodes.size()));
            out.insert(out.end(), opcodes.begin(), opcodes.end());
            put32(out, lzfseEndMagic);
            return out;
        }
    }
    out.reserve(in.size() / 2 + 64);
    const std::uint8_t *src = in.data();
    const std::size_t n = in.size();

    LzfseBlock block;
    std::size_t blockStart = 0;
    auto flushBlock = [&] {
        if (block.empty())
            return;
        const std::size_t mark = out.size();
        writeCompressedBlock(block, out);
        // Store the bytes as they are when coding them would not make them smaller.
        if (out.size() - mark >= std::size_t(block.rawBytes) + 8) {
            out.resize(mark);
            put32(out, lzfseRawMagic);
            put32(out, block.rawBytes);
            out.insert(out.end(), src + blockStart, src + blockStart + block.rawBytes);
        }
        blockStart += block.rawBytes;
        block.clear();
    };
    auto pushTriple = [&](std::uint32_t L, std::uint32_t M, std::uint32_t D,
                          const std::uint8_t *lits) {
        if (block.l.size() + 1 + 8 > maxMatchesPerBlock ||
            block.literals.size() + L + 16 > maxLiteralsPerBlock)
            flushBlock();
        block.l.push_back(L);
        block.m.push_back(M);
        block.d.push_back(D);
        block.literals.insert(block.literals.end(), lits, lits + L);
        block.rawBytes += L + M;
    };
    // Literal runs longer than a triple holds go out as triples without a match; their distance
    // of 1 is always within the output.
    auto emitRun = [&](std::size_t litStart, std::size_t litEnd, std::uint32_t M, std::uint32_t D) {
        while (litEnd - litStart > maxL) {
            pushTriple(maxL, 0, 1, src + litStart);
            litStart += maxL;
        }
        auto L = static_cast<std::uint32_t>(litEnd - litStart);
        std::uint32_t first = std::min(M, maxM);
        pushTriple(L, first, D, src + litStart);
        for (M -= first; M > 0; M -= first) {
            first = std::min(M, maxM);
            pushTriple(0, first, D, src);
        }
    };

    constexpr int hashBits = 16;
    std::vector<std::int32_t> table(std::size_t(1) << hashBits, -1);
    auto hashAt = [&](std::size_t i) {
        std::uint32_t v;
        std::memcpy(&v, src + i, 4);
        return (v * 2654435761u) >> (32 - hashBits);
    };
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (n >= 8 && i + 8 <= n) {
        const std::uint32_t h = hashAt(i);
        const std::int32_t candidate = table[h];
        table[h] = static_cast<std::int32_t>(i);
        if (candidate >= 0 && i - std::size_t(candidate) <= maxD &&
            std::memcmp(src + candidate, src + i, 4) == 0) {
            std::size_t len = 4;
            while (i + len < n && src[candidate + len] == src[i + len])
                ++len;
            emitRun(literalStart, i, static_cast<std::uint32_t>(len),
                    static_cast<std::uint32_t>(i - std::size_t(candidate)));
            // Index a few positions inside the match so later repeats find it.
            const std::size_t end = i + len;
            for (std::size_t j = i + 1; j + 8 <= n && j < end; j += (len > 64 ? 16 : 2))
                table[hashAt(j)] = static_cast<std::int32_t>(j);
            i = end;
            literalStart = i;
        } else {
            ++i;
        }
    }
    if (literalStart < n)
        emitRun(literalStart, n, 0, 1);
    flushBlock();
    put32(out, lzfseEndMagic);
    return out;
}

std::size_t lzfseDecode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const std::uint8_t *const start = in.data();
    const std::uint8_t *src = start;
    const std::uint8_t *const end = start + in.size();
    std::size_t o = 0;
    try {
        for (;;) {
            if (end - src < 4)
                return 0;
            const std::uint32_t magic = load32(src);
            if (magic == lzfseEndMagic)
                return o;
            if (magic == lzfseRawMagic) {
                if (end - src < 8)
                    return 0;
                const std::uint32_t raw = load32(src + 4);
                src += 8;
                if (std::size_t(end - src) < raw)
                    return 0;
                const std::size_t take = std::min<std::size_t>(raw, out.size() - o);
                std::memcpy(out.data() + o, src, take);
                o += take;
                if (take < raw)
                    return o;
                src += raw;
                continue;
            }
            if (magic == lzfseLzvnMagic) {
                if (end - src < 12)
                    return 0;
                const std::uint32_t raw = load32(src + 4);
                const std::uint32_t payload = load32(src + 8);
                src += 12;
                if (std::size_t(end - src) < payload)
                    return 0;
                switch (Lzvn::decodeBlock({src, payload}, raw, out, o)) {
                case Lzvn::Outcome::finished:
                    break;
                case Lzvn::Outcome::outputFull:
                    return o;
                case Lzvn::Outcome::damaged:
                    return 0;
                }
                src += payload;
                continue;
            }
            if (magic != lzfseV1Magic && magic != lzfseV2Magic)
                return 0;
            BlockHeader h;
            const std::size_t available = std::size_t(end - src);
            if (!(magic == lzfseV2Magic ? readPackedHeader(src, available, h)
                                        : readPlainHeader(src, available, h)))
                return 0;
            if (std::uint64_t(h.size) + h.literalPayload + h.lmdPayload > available)
                return 0;
            const std::uint8_t *payload = src + h.size;
            if (!decodeCompressedBlock(h, payload, start, end, out, o))
                return 0;
            src = payload + h.literalPayload + h.lmdPayload;
        }
    } catch (const OutputFull &) {
        return o;
    }
}

} // namespace pictavo::Compression
