#pragma once

// The readers of JsonRead.h over simdjson's DOM, with the complete simdjson types, for the
// records whose text readers instantiate their reading code for it.

#include "foundation/JsonRead.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <simdjson.h>
#include <type_traits>

namespace pictavo::jsonread {

// Parses the text made of `parts` one after the other, copied into `padded` with simdjson's
// padding behind it; `root` is valid while `parser` and `padded` are left alone. False when
// simdjson refuses the text.
bool parsePadded(simdjson::dom::parser &parser, std::string &padded,
                 std::initializer_list<std::string_view> parts, Dom &root);

// `read(root)` over the parse of `text`: simdjson's DOM, or nlohmann's tree for text simdjson
// refuses (text that is no JSON then throws nlohmann's parse error). `read` is generic over the
// value, so both give the same results and errors.
template <class R, class F> R readTextWith(std::string_view text, F &&read) {
    std::optional<R> out;
    if (!readText(text, [&](const Dom &root) { out.emplace(read(root)); }))
        return read(nlohmann::json::parse(text));
    return std::move(*out);
}

namespace detail {
// The members of the object last looked into, so that a record reading its keys one by one walks
// its members once rather than once per key. An object is known by where its first key lies in
// the parse's string buffer, so the memo holds only within one parse: ParseMemos forgets it when a
// parse starts and when it ends.
struct MemberMemo {
    static constexpr std::size_t kMaxMembers = 32; // larger objects are scanned per key
    const char *firstKey = nullptr;
    std::size_t count = 0;
    // Records read their keys in the order they write them: the member after the last one found
    // is tried first.
    std::size_t next = 0;
    // One bit per key (of 64, by length and end letters): a key whose bit is clear is absent,
    // and one whose bit no other key shares is there at most once, so a first match is the last.
    std::uint64_t bits = 0;
    std::uint64_t sharedBits = 0;
    std::array<std::string_view, kMaxMembers> keys;
    // Optionals keep the memo constant-initialised: no per-thread constructor, no guard per use.
    std::array<std::optional<Dom>, kMaxMembers> values;
};
inline constinit thread_local MemberMemo memberMemo;

// The texts read so far in one parse, so that a text met again (a font family, a track name, an
// icon's name) shares the first one's storage instead of being converted and allocated anew.
// Slots are chosen by a few bytes of the text; a text that finds its slot taken by another one
// replaces it. The memo lives on the stack of the parse (its texts are dropped when it ends), and
// a slot is made only when first used, so that a parse reading no text pays nothing for it.
class TextMemo {
public:
    static constexpr std::size_t kSlots = 64; // one bit each in `used_`
    static constexpr std::size_t kMaxBytes = 64; // longer texts rarely repeat

    TextMemo() = default;
    TextMemo(const TextMemo &) = delete;
    TextMemo &operator=(const TextMemo &) = delete;
    ~TextMemo() {
        for (std::uint64_t bits = used_; bits; bits &= bits - 1)
            slot(static_cast<std::size_t>(std::countr_zero(bits))).~Slot();
    }

    // The text of the UTF-8 bytes `s` (1 to kMaxBytes of them, in the parse's string buffer).
    QString text(std::string_view s) {
        const std::size_t i = slotOf(s);
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (!(used_ & bit)) {
            used_ |= bit;
            return (new (&storage_[i]) Slot{s, convert(s)})->text;
        }
        Slot &held = slot(i);
        if (held.bytes != s) {
            held.text = convert(s);
            held.bytes = s;
        }
        return held.text;
    }

    static QString convert(std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }

private:
    struct Slot {
        std::string_view bytes;
        QString text;
    };
    struct alignas(Slot) Raw {
        unsigned char bytes[sizeof(Slot)];
    };

    static std::size_t slotOf(std::string_view s) {
        const std::size_t n = s.size();
        return (n * 7u + static_cast<unsigned char>(s[0]) * 3u +
                static_cast<unsigned char>(s[n - 1]) * 5u + static_cast<unsigned char>(s[n / 2])) %
               kSlots;
    }
    Slot &slot(std::size_t i) { return *std::launder(reinterpret_cast<Slot *>(&storage_[i])); }

    std::uint64_t used_ = 0;
    std::array<Raw, kSlots> storage_;
};
// The memo of the parse running on this thread, or null outside a parse.
inline constinit thread_local TextMemo *textMemo = nullptr;

// The memos of the readers for one parse on this thread, from construction to destruction: the
// member memo knows objects by their place in a parse's buffers, so it is forgotten when a parse
// starts and when it ends, and the texts are kept in a memo of this scope (a parse within the
// reading opens its own). A reader that hands values of one parse to other threads opens one of
// these on each of them, or a thread would take another parse's members for its objects.
class ParseMemos {
public:
    ParseMemos() : outer_(textMemo) {
        memberMemo.firstKey = nullptr;
        textMemo = &texts_;
    }
    ~ParseMemos() {
        memberMemo.firstKey = nullptr;
        textMemo = outer_;
    }
    ParseMemos(const ParseMemos &) = delete;
    ParseMemos &operator=(const ParseMemos &) = delete;

private:
    TextMemo texts_;
    TextMemo *outer_;
};

inline std::uint64_t keyBit(std::string_view key) {
    const std::size_t n = key.size();
    const unsigned h = n == 0 ? 0u
                              : static_cast<unsigned>(n) * 7u +
                                    static_cast<unsigned char>(key[0]) * 3u +
                                    static_cast<unsigned char>(key[n - 1]) * 5u +
                                    static_cast<unsigned char>(key[n / 2]);
    return std::uint64_t(1) << (h & 63u);
}

inline bool sameKey(std::string_view a, std::string_view b) {
    // Most keys differ in length or first letter: test those before comparing the bytes. Keys
    // are short, so the bytes are compared here rather than through a call to memcmp.
    const std::size_t n = a.size();
    if (n != b.size() || (n != 0 && a[0] != b[0]))
        return false;
    if (n > 32)
        return a == b;
    for (std::size_t i = 1; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The value of the last member named `key` in `members`, walking them all.
inline std::optional<Dom> scan(const simdjson::dom::object &members, std::string_view key) {
    std::optional<Dom> found;
    for (auto it = members.begin(), end = members.end(); it != end; ++it)
        if (sameKey(it.key(), key))
            found = it.value(); // the last one counts
    return found;
}

inline std::optional<Dom> lastMember(const simdjson::dom::object &members, std::string_view key) {
    auto it = members.begin();
    const auto end = members.end();
    if (!(it != end))
        return std::nullopt;
    MemberMemo &memo = memberMemo;
    if (const char *first = it.key_c_str(); memo.firstKey != first) {
        memo.firstKey = nullptr;
        std::size_t n = 0;
        std::uint64_t bits = 0, shared = 0;
        for (; it != end; ++it, ++n) {
            if (n == MemberMemo::kMaxMembers)
                return scan(members, key);
            memo.keys[n] = it.key();
            memo.values[n] = it.value();
            const std::uint64_t bit = keyBit(memo.keys[n]);
            shared |= bits & bit;
            bits |= bit;
        }
        memo.count = n;
        memo.next = 0;
        memo.bits = bits;
        memo.sharedBits = shared;
        memo.firstKey = first;
    }
    const std::uint64_t bit = keyBit(key);
    if (!(memo.bits & bit))
        return std::nullopt;
    if (!(memo.sharedBits & bit) && memo.next < memo.count && sameKey(memo.keys[memo.next], key))
        return *memo.values[memo.next++];
    // From the back: of a key given twice the last one counts.
    for (std::size_t i = memo.count; i-- > 0;) {
        if (sameKey(memo.keys[i], key)) {
            memo.next = i + 1;
            return *memo.values[i];
        }
    }
    return std::nullopt;
}
} // namespace detail

template <DomValue D> inline std::optional<D> find(const D &object, std::string_view key) {
    simdjson::dom::object members;
    if (object.get_object().get(members) != simdjson::SUCCESS)
        return std::nullopt;
    const std::optional<Dom> found = detail::lastMember(members, key);
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

template <DomValue D> inline void requireObject(const D &value, std::string_view key) {
    if (!value.is_object())
        fail(DecodeError::Reason::wrongType, key, "an object");
}

template <DomValue D> inline D required(const D &object, std::string_view key) {
    const auto v = find(object, key);
    if (!v)
        fail(DecodeError::Reason::missingKey, key, "a value");
    return *v;
}

template <DomValue D> inline bool boolean(const D &value, std::string_view key) {
    bool b = false;
    if (value.get_bool().get(b) != simdjson::SUCCESS)
        fail(DecodeError::Reason::wrongType, key, "true or false");
    return b;
}

template <DomValue D> inline std::int64_t integer(const D &value, std::string_view key) {
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: // only integers beyond the signed range are typed so
        return detail::integerFromUnsigned(value.get_uint64().value_unsafe(), key);
    case simdjson::dom::element_type::DOUBLE:
        return detail::integerFromDouble(value.get_double().value_unsafe(), key);
    default:
        fail(DecodeError::Reason::wrongType, key, "an integer");
    }
}

// Most values of a record are numbers: one look at the value, with simdjson's own conversion of
// the two integer types (what a static_cast gives) inlined here rather than called.
template <DomValue D> [[gnu::flatten]] inline double number(const D &value, std::string_view key) {
    double d;
    if (value.get_double().get(d) != simdjson::SUCCESS) [[unlikely]]
        fail(DecodeError::Reason::wrongType, key, "a number");
    return detail::finiteNumber(d, key);
}

template <DomValue D>
inline double boundedNumber(const D &value, std::string_view key, double limit) {
    return detail::bounded(number(value, key), key, limit);
}

namespace detail {
inline std::string_view stringView(const Dom &value, std::string_view key, const char *expected) {
    std::string_view s;
    if (value.get_string().get(s) != simdjson::SUCCESS)
        fail(DecodeError::Reason::wrongType, key, expected);
    return s;
}
} // namespace detail

template <DomValue D> inline std::string string(const D &value, std::string_view key) {
    return std::string(detail::stringView(value, key, "a string"));
}

template <DomValue D> inline QString text(const D &value, std::string_view key) {
    const std::string_view s = detail::stringView(value, key, "a string");
    detail::TextMemo *memo = detail::textMemo;
    if (!memo || s.empty() || s.size() > detail::TextMemo::kMaxBytes)
        return detail::TextMemo::convert(s);
    return memo->text(s);
}

template <DomValue D>
inline QByteArray data(const D &value, std::string_view key, std::size_t maxBytes) {
    return detail::base64Data(detail::stringView(value, key, "a base64 string"), key, maxBytes);
}

template <DomValue D>
inline simdjson::dom::array array(const D &value, std::string_view key, std::size_t maxCount) {
    simdjson::dom::array list;
    if (value.get_array().get(list) != simdjson::SUCCESS)
        fail(DecodeError::Reason::wrongType, key, "an array");
    detail::checkCount(list.size(), key, maxCount);
    return list;
}

template <MemberLookup O>
inline std::optional<bool> optBoolean(const O &object, std::string_view key) {
    const auto v = find(object, key);
    return v ? std::optional(boolean(*v, key)) : std::nullopt;
}

template <MemberLookup O>
inline std::optional<std::int64_t> optInteger(const O &object, std::string_view key) {
    const auto v = find(object, key);
    return v ? std::optional(integer(*v, key)) : std::nullopt;
}

template <MemberLookup O>
inline std::optional<double> optNumber(const O &object, std::string_view key) {
    const auto v = find(object, key);
    return v ? std::optional(number(*v, key)) : std::nullopt;
}

template <MemberLookup O>
inline std::optional<std::string> optString(const O &object, std::string_view key) {
    const auto v = find(object, key);
    return v ? std::optional(string(*v, key)) : std::nullopt;
}

// The members of one object under the few keys a record reads, found in one walk over the
// object's members rather than by one look-up per key. As `find` has it, each key holds its last
// value, and a null one counts as missing. Works on both kinds of value, so that a record's
// reading is written once; asking for a key that is not among `keys` is a programming error.
template <class V, std::size_t N> class KnownMembers {
public:
    // `object` must be an object; `keys` must outlive this.
    KnownMembers(const V &object, const std::array<std::string_view, N> &keys) : keys_(keys) {
        if constexpr (DomValue<V>) {
            simdjson::dom::object fields;
            if (object.get_object().get(fields) != simdjson::SUCCESS)
                return;
            std::size_t next = 0;
            for (auto it = fields.begin(), end = fields.end(); it != end; ++it) {
                const std::size_t i = indexOf(it.key(), next);
                if (i < N) {
                    // The last one counts: a later null takes an earlier value back.
                    values_[i] = it.value();
                    const std::uint64_t bit = std::uint64_t(1) << i;
                    valued_ = values_[i].is_null() ? valued_ & ~bit : valued_ | bit;
                    next = i + 1;
                }
            }
        } else {
            for (std::size_t i = 0; i < N; ++i)
                values_[i] = jsonread::find(object, keys_[i]);
        }
    }

    // The value under `key`, or null when it is missing or JSON null. `key` is one of the keys
    // the record named, never text from the input: asking for another is a programming error.
    const V *find(std::string_view key) const {
        const std::size_t i = indexOf(key, asked_);
        if (i == N)
            std::abort(); // not among the keys the record named
        asked_ = i + 1;
        if constexpr (DomValue<V>)
            return (valued_ >> i) & 1 ? &values_[i] : nullptr;
        else
            return values_[i];
    }

private:
    // The position of `key` among the keys, or N. Records write and read their keys in the order
    // they name them, so the one at `guess` (after the last one found) is tried first.
    std::size_t indexOf(std::string_view key, std::size_t guess) const {
        if (guess < N && detail::sameKey(key, keys_[guess]))
            return guess;
        for (std::size_t i = 0; i < N; ++i)
            if (detail::sameKey(key, keys_[i]))
                return i;
        return N;
    }

    static_assert(N <= 64, "one bit per key in valued_");
    using Slot = std::conditional_t<DomValue<V>, V, const V *>;
    const std::array<std::string_view, N> &keys_;
    std::array<Slot, N> values_{};
    std::uint64_t valued_ = 0; // of the DOM's values: those present and not null
    mutable std::size_t asked_ = 0; // after the key last asked for
};

template <class V, std::size_t N>
inline const V *find(const KnownMembers<V, N> &object, std::string_view key) {
    return object.find(key);
}

template <class V, std::size_t N>
inline const V &required(const KnownMembers<V, N> &object, std::string_view key) {
    const V *v = object.find(key);
    if (!v)
        fail(DecodeError::Reason::missingKey, key, "a value");
    return *v;
}

template <DomValue D> inline bool isNull(const D &value) {
    return value.is_null();
}

template <DomValue D> inline bool isObject(const D &value) {
    return value.is_object();
}

template <DomValue D> inline std::vector<std::pair<std::string_view, D>> members(const D &object) {
    std::vector<std::pair<std::string_view, Dom>> out;
    simdjson::dom::object fields;
    if (object.get_object().get(fields) != simdjson::SUCCESS)
        return out;
    out.reserve(fields.size());
    for (const auto field : fields)
        out.emplace_back(field.key, field.value);
    // Key order, and of equal keys only the last: a stable sort keeps them in text order, and
    // the list is thinned in place.
    const auto before = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (out.size() <= 16) {
        // Objects this small are sorted by insertion: stable, and with no buffer of its own.
        for (std::size_t i = 1; i < out.size(); ++i)
            for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j)
                std::swap(out[j], out[j - 1]);
    } else {
        std::stable_sort(out.begin(), out.end(), before);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (i + 1 == out.size() || out[i + 1].first != out[i].first)
            out[kept++] = out[i];
    out.resize(kept);
    return out;
}

template <DomValue D> inline std::size_t memberCount(const D &object) {
    return members(object).size();
}

} // namespace pictavo::jsonread
