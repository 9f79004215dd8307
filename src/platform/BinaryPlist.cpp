/*
 * Converts between JSON values and Apple's binary property list format. Such a file is an
 * eight-byte header, the objects, a table of their offsets and a 32-byte trailer, and containers
 * name their children by object number. For writing, PlistWriter flattens the tree into a numbered
 * list with the root first, and write then lays out the bytes, since field widths depend on the
 * finished list. For reading, PlistReader starts from the trailer and follows references down from
 * the top object, checking offsets and sizes before it uses them and throwing ReadError on bad
 * input.
 */
#include "platform/BinaryPlist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace pictavo::BinaryPlist {

using nlohmann::ordered_json;

namespace {

// The array also holds a terminating zero, hence the "- 1" or the plain 8 where it is used.
constexpr char plistMagic[] = "bplist00";
constexpr std::size_t plistTrailerSize = 32;
// Bounds the recursion of both the writer and the reader, so deep nesting ends in an exception
// rather than a stack overflow.
constexpr int plistMaxDepth = 512;
constexpr std::uint64_t plistMaxValues = 50'000'000;

void appendBigEndian(std::string &out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// Smallest width the format uses that holds the value: 255 takes 1 byte, 256 takes 2, 65536 takes
// 4.
int bytesFor(std::uint64_t v) {
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8;
}

std::string intObject(std::int64_t v) {
    std::string out;
    // Shorter integers are read back as unsigned, so a negative number needs the full eight bytes,
    // whatever its size.
    if (v < 0) {
        out.push_back(char(0x13));
        appendBigEndian(out, static_cast<std::uint64_t>(v), 8);
        return out;
    }
    const int n = bytesFor(static_cast<std::uint64_t>(v));
    // The low marker bits hold the power of two of the width. For 300, n is 2, so the bytes are
    // 0x11 0x01 0x2C.
    out.push_back(static_cast<char>(0x10 | std::countr_zero(unsigned(n))));
    appendBigEndian(out, static_cast<std::uint64_t>(v), n);
    return out;
}

// A marker byte with its count, the count following as an integer object when it is 15 or more.
std::string counted(std::uint8_t type, std::uint64_t count) {
    std::string out;
    // 0xF in the low bits announces a separate count, so 15 itself cannot be stored there. An
    // array of 3 starts with 0xA3, one of 20 with 0xAF 0x10 0x14.
    if (count < 15) {
        out.push_back(static_cast<char>(type | count));
    } else {
        out.push_back(static_cast<char>(type | 0xF));
        out += intObject(static_cast<std::int64_t>(count));
    }
    return out;
}

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string toUtf16(const std::string &s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        // Unless a whole sequence proves good, the loop moves on by a single byte, so the bytes
        // after a bad one get their own chance to start a character.
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            const int need = c >= 0xF0 && c <= 0xF4  ? 4
                             : c >= 0xE0             ? 3
                             : c >= 0xC2 && c < 0xE0 ? 2
                                                     : 0;
            if (need && i + need <= s.size()) {
                // Keeps the payload bits of the lead byte, then each further byte adds six. For
                // 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9.
                char32_t v = c & (0xFF >> (need + 1));
                bool ok = true;
                for (int k = 1; k < need; ++k) {
                    const auto b = static_cast<unsigned char>(s[i + k]);
                    ok = ok && (b & 0xC0) == 0x80;
                    v = (v << 6) | (b & 0x3F);
                }
                // A value below the minimum for its length is an overlong encoding. It is refused,
                // as are the surrogate range and values past U+10FFFF.
                const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
                if (ok && v >= minimum && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        i += len;
        // Above U+FFFF a character takes two units: U+1F600 leaves 0xF600, which splits into
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Does not check cp itself. Callers must keep surrogates out, as the string case in decode does.
void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Pure ASCII is stored one byte per character under 0x50, other text as big-endian UTF-16 under
// 0x60. The count there is in 16-bit units, not bytes or characters: a lone U+00E9 becomes 0x61
// 0x00 0xE9.
std::string stringObject(const std::string &s) {
    bool ascii = true;
    for (char c : s)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return counted(0x50, s.size()) + s;
    const std::u16string units = toUtf16(s);
    std::string out = counted(0x60, units.size());
    for (char16_t u : units)
        appendBigEndian(out, u, 2);
    return out;
}

struct PlistObject {
    std::string bytes;             // a scalar's whole encoding, or a container's marker and count
    std::vector<std::size_t> refs; // a container's references
    bool container = false;
};

class PlistWriter {
public:
    // An object's position here is the number by which containers refer to it, so entries must not
    // be moved or removed.
    std::vector<PlistObject> objects;

    // Adds the value with everything below it and returns its object number.
    std::size_t add(const ordered_json &v, int depth) {
        if (depth > plistMaxDepth)
            throw std::invalid_argument("property list nested too deeply");
        switch (v.type()) {
        case ordered_json::value_t::array: {
            // The container takes its number before its children are added, which makes the root
            // object 0. References are gathered in a local vector because adding children can
            // reallocate objects, leaving a reference to this entry dangling.
            const std::size_t index = newContainer(counted(0xA0, v.size()));
            std::vector<std::size_t> refs;
            refs.reserve(v.size());
            for (const auto &child : v)
                refs.push_back(add(child, depth + 1));
            objects[index].refs = std::move(refs);
            return index;
        }
        case ordered_json::value_t::object: {
            const std::size_t index = newContainer(counted(0xD0, v.size()));
            std::vector<std::size_t> refs;
            refs.reserve(v.size() * 2);
            // The format wants the key references first and then the value references in the same
            // order, hence two passes.
            for (auto it = v.begin(); it != v.end(); ++it)
                refs.push_back(scalar(stringObject(it.key())));
            for (auto it = v.begin(); it != v.end(); ++it)
                refs.push_back(add(it.value(), depth + 1));
            objects[index].refs = std::move(refs);
            return index;
        }
        case ordered_json::value_t::null:
            return scalar(std::string(1, '\0'));
        case ordered_json::value_t::boolean:
            return scalar(std::string(1, v.get<bool>() ? char(0x09) : char(0x08)));
        case ordered_json::value_t::number_integer:
            return scalar(intObject(v.get<std::int64_t>()));
        case ordered_json::value_t::number_unsigned: {
            const auto u = v.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return scalar(intObject(static_cast<std::int64_t>(u)));
            // Eight-byte integers are read as signed, so a value from 2^63 up goes into the
            // sixteen-byte form with its upper half zero.
            std::string out(1, char(0x14));
            appendBigEndian(out, 0, 8);
            appendBigEndian(out, u, 8);
            return scalar(out);
        }
        case ordered_json::value_t::number_float: {
            std::string out(1, char(0x23));
            appendBigEndian(out, std::bit_cast<std::uint64_t>(v.get<double>()), 8);
            return scalar(out);
        }
        case ordered_json::value_t::string:
            return scalar(stringObject(v.get_ref<const std::string &>()));
        case ordered_json::value_t::binary: {
            const auto &b = v.get_binary();
            std::string out = counted(0x40, b.size());
            out.append(b.begin(), b.end());
            return scalar(out);
        }
        case ordered_json::value_t::discarded:
            break;
        }
        throw std::invalid_argument("value has no property-list form");
    }

private:
    // Maps a scalar's encoding to its object number, so equal scalars are stored once. The marker
    // byte is part of the key, which keeps integer 1, real 1.0 and true apart.
    std::unordered_map<std::string, std::size_t> unique_;

    std::size_t newContainer(std::string header) {
        objects.push_back({std::move(header), {}, true});
        return objects.size() - 1;
    }
    std::size_t scalar(std::string bytes) {
        // The map makes its own copy of bytes, so moving them into objects afterwards is fine.
        auto [it, added] = unique_.try_emplace(bytes, objects.size());
        if (added)
            objects.push_back({std::move(bytes), {}, false});
        return it->second;
    }
};

// ---- reading ----

class PlistReader {
public:
    explicit PlistReader(std::span<const std::uint8_t> b) : b_(b) {}

    ordered_json run() {
        if (!looksBinary(b_) || b_.size() < std::size(plistMagic) - 1 + plistTrailerSize)
            throw ReadError("not a binary property list");
        // Offset width is at byte 6, reference width at 7, then come the object count, the top
        // object and the table's offset, eight bytes each.
        const std::uint8_t *t = b_.data() + b_.size() - plistTrailerSize;
        offsetSize_ = t[6];
        refSize_ = t[7];
        const std::uint64_t count = be(t + 8, 8), top = be(t + 16, 8);
        tableOffset_ = be(t + 24, 8);
        const std::uint64_t tableLimit = b_.size() - plistTrailerSize;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            throw ReadError("bad trailer sizes");
        // Dividing the room that is left avoids the overflow that multiplying a huge count could
        // cause. With 10 bytes of room and 2-byte offsets, at most 5 objects pass. This also
        // bounds the allocation of active_ by the input's size.
        if (tableOffset_ < 8 || tableOffset_ > tableLimit ||
            count > (tableLimit - tableOffset_) / offsetSize_ || count == 0 || top >= count)
            throw ReadError("offset table out of range");
        count_ = count;
        active_.assign(count, 0);
        // Shared objects expand once per reference, so a few bytes can stand for many values;
        // writers share small arrays freely, but not a million-fold.
        budget_ =
            std::min<std::uint64_t>(64 * std::uint64_t(b_.size()) + 1'000'000, plistMaxValues);
        return object(top, 0);
    }

private:
    // A view, not a copy: the caller's bytes must stay alive while run works.
    std::span<const std::uint8_t> b_;
    int offsetSize_ = 0, refSize_ = 0;
    std::uint64_t tableOffset_ = 0, count_ = 0, budget_ = 0;
    // One flag per object, set while that object is being decoded somewhere up the call chain.
    std::vector<std::uint8_t> active_;

    static std::uint64_t be(const std::uint8_t *p, int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    // `n` bytes at `at`, which must lie before the offset table.
    const std::uint8_t *need(std::uint64_t at, std::uint64_t n) const {
        // Written as a subtraction because at + n could wrap around for a large n.
        if (at > tableOffset_ || n > tableOffset_ - at)
            throw ReadError("object runs past the object area");
        return b_.data() + at;
    }
    // The index must be below count_, which run checks for the top object and ref for the others.
    // The table is then known to hold the entry.
    std::uint64_t offsetOf(std::uint64_t index) const {
        const std::uint64_t off =
            be(b_.data() + tableOffset_ + index * std::uint64_t(offsetSize_), offsetSize_);
        if (off < 8 || off >= tableOffset_)
            throw ReadError("object offset out of range");
        return off;
    }
    // The count after a marker: its low four bits, or an integer object after 0xF.
    std::uint64_t length(std::uint8_t info, std::uint64_t &at) const {
        // On return at points past the count, to the first byte of the content. After 0xF, the
        // bytes 0x10 0x14 give 20 and move it on by 2.
        if (info != 0xF)
            return info;
        const std::uint8_t marker = *need(at, 1);
        if ((marker & 0xF0) != 0x10 || (marker & 0xF) > 3)
            throw ReadError("bad length marker");
        const int n = 1 << (marker & 0xF);
        const std::uint64_t v = be(need(at + 1, n), n);
        at += 1 + n;
        return v;
    }

    ordered_json object(std::uint64_t index, int depth) {
        if (depth > plistMaxDepth)
            throw ReadError("nested too deeply");
        // Counts decoded values, not stored objects: an object referred to ten times costs ten,
        // plus its children each time.
        if (budget_-- == 0)
            throw ReadError("more values than the bytes can stand for");
        // Meeting an object inside itself would never end. The flag is cleared after decoding, so
        // the same object may still appear again in a sibling.
        if (active_[index])
            throw ReadError("reference cycle");
        active_[index] = 1;
        ordered_json out = decode(offsetOf(index), depth);
        active_[index] = 0;
        return out;
    }

    std::uint64_t ref(const std::uint8_t *p) const {
        const std::uint64_t r = be(p, refSize_);
        if (r >= count_)
            throw ReadError("reference out of range");
        return r;
    }

    // Expects at on the marker byte. A marker that no case accepts breaks out of the switch and
    // reaches the throw at the end.
    ordered_json decode(std::uint64_t at, int depth) {
        const std::uint8_t marker = *need(at, 1);
        const std::uint8_t type = marker >> 4, info = marker & 0xF;
        ++at;
        switch (type) {
        case 0x0:
            if (marker == 0x00)
                return nullptr;
            if (marker == 0x08 || marker == 0x09)
                return marker == 0x09;
            break;
        case 0x1: {
            if (info > 4)
                break;
            const int n = 1 << info;
            const std::uint8_t *p = need(at, n);
            if (n == 16) {
                // The result has 64 bits, so the upper eight bytes must be zero.
                if (be(p, 8) != 0)
                    throw ReadError("integer too large");
                return be(p + 8, 8);
            }
            // Eight bytes are signed, shorter forms unsigned: 0x10 0xFF is 255, while 0x13
            // followed by eight 0xFF bytes is -1.
            const std::uint64_t v = be(p, n);
            if (n == 8)
                return static_cast<std::int64_t>(v);
            return v;
        }
        case 0x2: {
            if (info == 2)
                return static_cast<double>(
                    std::bit_cast<float>(static_cast<std::uint32_t>(be(need(at, 4), 4))));
            if (info == 3)
                return std::bit_cast<double>(be(need(at, 8), 8));
            break;
        }
        case 0x3:
            // A date comes back as its bare number, so writing it again yields a real and not a
            // date.
            if (marker == 0x33)
                return std::bit_cast<double>(be(need(at, 8), 8));
            break;
        case 0x4: {
            const std::uint64_t n = length(info, at);
            const std::uint8_t *p = need(at, n);
            return ordered_json::binary(std::vector<std::uint8_t>(p, p + n));
        }
        case 0x5: {
            const std::uint64_t n = length(info, at);
            const std::uint8_t *p = need(at, n);
            std::string s;
            s.reserve(n);
            // Each byte is taken as a code point, so one of 0x80 or above becomes two bytes of
            // UTF-8 instead of invalid text.
            for (std::uint64_t i = 0; i < n; ++i)
                appendUtf8(s, p[i]);
            return s;
        }
        case 0x6: {
            const std::uint64_t n = length(info, at);
            // Keeps n * 2 below from overflowing. The exact bounds check is left to need.
            if (n > tableOffset_ / 2)
                throw ReadError("string runs past the object area");
            const std::uint8_t *p = need(at, n * 2);
            std::string s;
            s.reserve(n);
            for (std::uint64_t i = 0; i < n; ++i) {
                char32_t u = static_cast<char32_t>(be(p + 2 * i, 2));
                if (u >= 0xD800 && u < 0xDC00) {
                    // A high surrogate at the very end gets 0 as its partner, which fails the next
                    // test.
                    const char32_t low =
                        i + 1 < n ? static_cast<char32_t>(be(p + 2 * i + 2, 2)) : 0;
                    if (low < 0xDC00 || low > 0xDFFF)
                        throw ReadError("unpaired surrogate");
                    // 0xD83D with 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                    // of i then skips the low half.
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    throw ReadError("unpaired surrogate");
                }
                appendUtf8(s, u);
            }
            return s;
        }
        case 0x8:
            // A UID's low bits hold its byte count less one. It becomes a plain number, so writing
            // it again yields an integer.
            return be(need(at, info + 1), info + 1);
        case 0xA: {
            const std::uint64_t n = length(info, at);
            // Rules out an overflow in n * refSize_, which could otherwise let a huge count pass
            // need.
            if (n > tableOffset_ / std::uint64_t(refSize_))
                throw ReadError("array runs past the object area");
            const std::uint8_t *p = need(at, n * refSize_);
            ordered_json out = ordered_json::array();
            for (std::uint64_t i = 0; i < n; ++i)
                out.push_back(object(ref(p + i * refSize_), depth + 1));
            return out;
        }
        case 0xD: {
            const std::uint64_t n = length(info, at);
            if (n > tableOffset_ / (2 * std::uint64_t(refSize_)))
                throw ReadError("dictionary runs past the object area");
            const std::uint8_t *p = need(at, 2 * n * refSize_);
            ordered_json out = ordered_json::object();
            for (std::uint64_t i = 0; i < n; ++i) {
                // Key i is matched by the reference n places further on. If a key occurs twice,
                // the later value replaces the earlier one.
                ordered_json key = object(ref(p + i * refSize_), depth + 1);
                if (!key.is_string())
                    throw ReadError("dictionary key is not a string");
                out[key.get<std::string>()] = object(ref(p + (n + i) * refSize_), depth + 1);
            }
            return out;
        }
        default:
            break;
        }
        throw ReadError("unknown object marker");
    }
};

} // namespace

// Compares just the header, so a damaged file can still pass here and make read throw.
bool looksBinary(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), plistMagic, 8) == 0;
}

// Throws std::invalid_argument, from add, for nesting past the limit or a discarded value.
std::vector<std::uint8_t> write(const ordered_json &root) {
    PlistWriter w;
    w.add(root, 0);
    const std::size_t count = w.objects.size();
    // The largest reference is count - 1, and add has stored at least the root, so this cannot
    // wrap. 256 objects still fit one-byte references, 257 need two.
    const int refSize = bytesFor(count - 1);
    std::string body(plistMagic, 8);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (const PlistObject &o : w.objects) {
        offsets.push_back(body.size());
        body += o.bytes;
        for (std::size_t r : o.refs)
            appendBigEndian(body, r, refSize);
    }
    const std::uint64_t tableOffset = body.size();
    // Offsets grow with the body, so the last is the largest and sets the width for the whole
    // table.
    const int offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
    for (std::uint64_t off : offsets)
        appendBigEndian(body, off, offsetSize);
    // Six zero bytes, two widths and three eight-byte numbers make up the 32 bytes that run
    // expects at the end.
    body.append(6, '\0');
    body.push_back(static_cast<char>(offsetSize));
    body.push_back(static_cast<char>(refSize));
    appendBigEndian(body, count, 8);
    // The top object is number 0, because add gave the root its number first.
    appendBigEndian(body, 0, 8);
    appendBigEndian(body, tableOffset, 8);
    return std::vector<std::uint8_t>(body.begin(), body.end());
}

ordered_json read(std::span<const std::uint8_t> bytes) {
    return PlistReader(bytes).run();
}

} // namespace pictavo::BinaryPlist
