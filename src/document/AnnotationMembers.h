#pragma once

// Annotation's keys by name and the members of one annotation object filed under their rows of
// the key table (AnnotationKeys.h), for the readers of AnnotationCoding.cpp. Internal to
// src/document.

#include "document/AnnotationKeys.h"
#include "foundation/JsonReadDom.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

namespace pictavo::annotation_keys {

// Every key of the table by name, for the walk that reads an object's members as they come (a
// perfect hash: the reader looks up every member of every annotation).
class KeyIndex {
public:
    static constexpr std::size_t kCapacity = 256; // rows and markers; checked when built

    static const KeyIndex &shared() {
        static const KeyIndex index;
        return index;
    }
    // The row position of `key` in the writer's order, or -1 for a key the table does not name.
    // The hash is chosen when the table is built so that no two of its keys share a slot: a
    // look-up is one slot and one comparison, with no probing and no branch for an empty slot.
    int find(std::string_view key) const {
        const Words w = words(key);
        const std::uint8_t n = slots_[slot(w, key.size(), multiplier_)];
        return same(entries_[n], w, key) ? n : -1;
    }
    // The same, trying the few rows from `guess` on first: objects hold their keys in the
    // table's order, skipping the rows left at their defaults, so the key after the one last
    // found is most often one of the next rows, and taking it costs no hash.
    int find(std::string_view key, std::size_t guess) const {
        const Words w = words(key);
        for (std::size_t i = guess, last = std::min(guess + kGuesses, kCapacity); i < last; ++i)
            if (same(entries_[i], w, key))
                return static_cast<int>(i);
        const std::uint8_t n = slots_[slot(w, key.size(), multiplier_)];
        return same(entries_[n], w, key) ? n : -1;
    }

private:
    static constexpr std::size_t kGuesses = 4;
    static constexpr int kSlotBits = 13;                  // 8,192 one-byte slots for about 230 keys
    static constexpr std::uint8_t kEmpty = kCapacity - 1; // the entry no key matches

    // The first and last eight bytes of a key (overlapping, or zero-extended below eight): with
    // the length they tell the table's keys apart and compare keys of up to 16 bytes whole.
    struct Words {
        std::uint64_t head = 0, tail = 0;
    };
    struct Entry {
        std::string_view key;
        Words words;
        std::size_t size = ~std::size_t(0); // no key is this long: the empty entry never matches
    };

    [[gnu::always_inline]] static Words words(std::string_view key) {
        const char *p = key.data();
        const std::size_t n = key.size();
        Words w;
        if (n >= 8) [[likely]] {
            std::memcpy(&w.head, p, 8);
            std::memcpy(&w.tail, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t h = 0, t = 0;
            std::memcpy(&h, p, 4);
            std::memcpy(&t, p + n - 4, 4);
            w.head = h;
            w.tail = t;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                w.head |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        }
        return w;
    }
    static std::size_t slot(Words w, std::size_t n, std::uint64_t multiplier) {
        const std::uint64_t h =
            (w.head * 0x9E3779B97F4A7C15ull) ^ (w.tail * 0xC2B2AE3D27D4EB4Full) ^ n;
        return static_cast<std::size_t>(((h ^ (h >> 29)) * multiplier) >> (64 - kSlotBits));
    }
    static bool same(const Entry &e, Words w, std::string_view key) {
        return e.size == key.size() && e.words.head == w.head && e.words.tail == w.tail &&
               (key.size() <= 16 ||
                std::memcmp(e.key.data() + 8, key.data() + 8, key.size() - 16) == 0);
    }

    KeyIndex() {
        std::size_t count = 0;
        forEachKey([&](const auto &row) {
            if (count >= kEmpty)
                std::abort(); // the table outgrew kCapacity
            entries_[count] = {row.key, words(row.key), row.key.size()};
            ++count;
        });
        // Odd multipliers from a fixed sequence until one gives every key a slot of its own; at
        // this load about one in twenty-five does.
        std::uint64_t state = 0x243F6A8885A308D3ull;
        for (int attempt = 0;; ++attempt) {
            if (attempt == 1 << 20)
                std::abort(); // two keys the hash cannot tell apart
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const std::uint64_t multiplier = (state ^ (state >> 31)) | 1;
            slots_.fill(kEmpty);
            bool distinct = true;
            for (std::size_t i = 0; i < count && distinct; ++i) {
                std::uint8_t &s = slots_[slot(entries_[i].words, entries_[i].size, multiplier)];
                distinct = s == kEmpty;
                s = static_cast<std::uint8_t>(i);
            }
            if (distinct) {
                multiplier_ = multiplier;
                return;
            }
        }
    }

    std::array<Entry, kCapacity> entries_{};
    std::array<std::uint8_t, std::size_t(1) << kSlotBits> slots_{};
    std::uint64_t multiplier_ = 1;
};

// The members of one object filed under their rows; of a key given twice the last one counts, as
// in nlohmann's tree. Works on both kinds of value, so the reading below is written once. Only
// the rows present are marked: the slots of the others are never touched.
template <class V> class Members {
public:
    using Slot = std::conditional_t<std::is_same_v<V, nlohmann::json>, const nlohmann::json *, V>;
    static_assert(std::is_trivially_copyable_v<Slot>);
    static constexpr std::size_t kWords = KeyIndex::kCapacity / 64;
    using Mask = std::array<std::uint64_t, kWords>;

    explicit Members(const V &object) {
        const KeyIndex &index = KeyIndex::shared();
        auto file = [&](int i, const Slot &value) {
            if (i < 0)
                return;
            const auto n = static_cast<std::size_t>(i);
            new (&slots_[n]) Slot(value);
            present_[n / 64] |= std::uint64_t(1) << (n % 64);
        };
        if constexpr (std::is_same_v<V, nlohmann::json>) {
            for (auto it = object.begin(); it != object.end(); ++it)
                file(index.find(it.key()), &it.value());
        } else {
            simdjson::dom::object fields;
            if (object.get_object().get(fields) != simdjson::SUCCESS)
                return; // not reached: the reader checked it is an object
            for (auto it = fields.begin(), last = fields.end(); it != last; ++it)
                file(index.find(it.key()), it.value());
        }
    }

    // Rows whose key the object holds (null or not).
    const Mask &present() const { return present_; }

    // The member of row `i` when present and not null (missing and null both mean the default).
    const V *find(int i) const {
        const auto n = static_cast<std::size_t>(i);
        if (!has(n))
            return nullptr;
        const V &v = value(n);
        return v.is_null() ? nullptr : &v;
    }
    // The member under `key`; null for a key the table does not name.
    const V *find(std::string_view key) const {
        const int i = KeyIndex::shared().find(key);
        return i < 0 ? nullptr : find(i);
    }
    // Row `i` present and not null; present at all (null too).
    bool holds(int i) const { return find(i) != nullptr; }
    bool contains(int i) const { return has(static_cast<std::size_t>(i)); }
    const V &required(std::string_view key) const {
        const V *v = find(key);
        if (!v)
            jsonread::fail(DecodeError::Reason::missingKey, key, "a value");
        return *v;
    }

private:
    bool has(std::size_t n) const { return (present_[n / 64] >> (n % 64)) & 1; }
    const V &value(std::size_t n) const {
        const Slot &s = *std::launder(reinterpret_cast<const Slot *>(&slots_[n]));
        if constexpr (std::is_same_v<V, nlohmann::json>)
            return *s;
        else
            return s;
    }

    Mask present_{};
    // Raw storage: filled only for the rows in present_.
    struct alignas(Slot) Raw {
        unsigned char bytes[sizeof(Slot)];
    };
    std::array<Raw, KeyIndex::kCapacity> slots_;
};

} // namespace pictavo::annotation_keys
