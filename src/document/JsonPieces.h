#pragma once

// A long JSON text parsed on several threads. simdjson parses one text on one thread, and on a
// document of many annotations that parse is half of the reading. The text is cut between two
// objects of one array at a few places: the runs of elements between the cuts parse on their own
// as arrays, and the rest (the text before the first cut and from the last one) parses with a
// marker string standing in the elements taken out. A list reader that meets the marker takes the
// runs' elements in its place (elementsWithSeam).
//
// Nothing about the cuts is trusted: each part must parse, and the marker must be met exactly
// once, by a list reader that takes it, or the whole text is read again in one piece. Both give
// the same records and errors: when every part parses, the text is the stand-in with the marker
// replaced by the runs' elements (each run is a complete list of values, so the cut was between
// two elements of the array that holds the marker), and the list reader reads the same elements
// in the same order.

#include "foundation/JsonReadDom.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pictavo::jsonpieces {

// The places to cut `text` into `pieces` parts sharing about equally the text from `from`, where
// the first element of an array begins (blanks aside): commas standing between a '}' and a '{'
// that begins as that first element does (its first key), ascending. The runs are the texts
// between consecutive cuts; the text before the first cut and from the last one make one more
// part. Empty when fewer than two cuts can be found.
std::vector<std::size_t> cutsBetweenObjects(std::string_view text, std::size_t from, int pieces);

// Reads `text` with `read`, parsed in pieces on several threads when an array of objects follows
// the first `anchor` in it and the text from there is long enough. False when the text was not read so (too
// short, no place to cut, a part that does not parse, or the marker not taken exactly once);
// the caller then reads it whole. An error `read` throws is rethrown when the marker was taken.
bool readInPieces(std::string_view text, std::string_view anchor,
                  const std::function<void(const jsonread::Dom &)> &read);
// The same in at most `pieces` parts, whatever the text's length and the number of cores.
bool readInPieces(std::string_view text, std::string_view anchor, int pieces,
                  const std::function<void(const jsonread::Dom &)> &read);

// The elements of `list`, with the runs' elements in the place of the marker of the reading in
// pieces running on this thread.
std::vector<jsonread::Dom> elementsWithSeam(const simdjson::dom::array &list);

// readTextWith (JsonReadDom.h), reading in pieces when it can.
template <class R, class F>
R readTextWith(std::string_view text, std::string_view anchor, F &&read) {
    std::optional<R> out;
    if (readInPieces(text, anchor, [&](const jsonread::Dom &root) { out.emplace(read(root)); }))
        return std::move(*out);
    return jsonread::readTextWith<R>(text, read);
}

} // namespace pictavo::jsonpieces
