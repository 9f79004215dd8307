#pragma once

#include "foundation/localization/L10nEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pictavo {

// Texts laid end to end, each ended by a zero byte, and where each one starts. A compiled-in
// table that refers to its texts by offset takes no relocation when the program is loaded (a
// table of pointers takes one per text, written into its pages at every start whatever the
// language), and the texts of one table lie together, so that reading one language does not
// bring in the pages of all fourteen.
// A pool as it is stored, whatever its size: where its texts lie and where each starts.
struct TextPoolView {
    const char *text = nullptr;
    const std::uint32_t *start = nullptr;

    const char *at(std::size_t i) const { return text + start[i]; }
};

template <std::size_t Size, std::size_t Count> struct TextPool {
    std::array<char, Size> text{};
    std::array<std::uint32_t, Count> start{};

    constexpr TextPoolView view() const { return {text.data(), start.data()}; }
};

// The bytes `count` texts take in a pool, ending zeros included; `text(i)` is the i-th text.
template <class Text> constexpr std::size_t textPoolSize(std::size_t count, Text text) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i)
        size += std::char_traits<char>::length(text(i)) + 1;
    return size;
}

template <std::size_t Size, std::size_t Count, class Text>
constexpr TextPool<Size, Count> makeTextPool(Text text) {
    TextPool<Size, Count> pool{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        pool.start[i] = static_cast<std::uint32_t>(at);
        for (const char *c = text(i); *c != '\0'; ++c)
            pool.text[at++] = *c;
        pool.text[at++] = '\0';
    }
    return pool;
}

// The (key, text) rows of two pools of `count` texts each, made at run time.
inline std::vector<L10nEntry> l10nRows(TextPoolView keys, TextPoolView texts, std::size_t count) {
    std::vector<L10nEntry> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back({keys.at(i), texts.at(i)});
    return rows;
}

// A compiled-in (key, text) table as pooled rows: `Entries` is read at compile time only, and
// the rows are made on the first call (thread-safe) and kept.
template <const auto &Entries> std::span<const L10nEntry> pooledL10nEntries() {
    constexpr std::size_t count = std::size(Entries);
    constexpr auto key = [](std::size_t i) { return Entries[i].key; };
    constexpr auto text = [](std::size_t i) { return Entries[i].text; };
    static constexpr auto keys = makeTextPool<textPoolSize(count, key), count>(key);
    static constexpr auto texts = makeTextPool<textPoolSize(count, text), count>(text);
    static const std::vector<L10nEntry> rows = l10nRows(keys.view(), texts.view(), count);
    return rows;
}

} // namespace pictavo
