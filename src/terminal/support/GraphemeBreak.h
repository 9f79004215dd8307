#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pictavo::term {

// Extended grapheme clusters (Unicode text segmentation, the rules of Unicode 15.0) over
// UTF-32 text, from the generated Grapheme_Cluster_Break and Extended_Pictographic tables.
namespace GraphemeBreak {

enum class Class : std::uint8_t {
    other,
    cr,
    lf,
    control,
    extend,
    zwj,
    regionalIndicator,
    prepend,
    spacingMark,
    l,
    v,
    t,
    lv,
    lvt
};

Class classOf(char32_t c);
bool isExtendedPictographic(char32_t c);

// The offsets at which clusters start, after the first (so an empty result means one cluster or
// empty text).
std::vector<std::size_t> boundaries(std::u32string_view text);
// True when the text is exactly one extended grapheme cluster (false for empty text).
bool isSingleCluster(std::u32string_view text);
// The length of the first cluster of the text (0 for empty text).
std::size_t firstClusterLength(std::u32string_view text);

} // namespace GraphemeBreak

} // namespace pictavo::term
