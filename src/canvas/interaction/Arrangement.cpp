/*
 * Lays the annotations and the card out as one back-to-front list, edits that list, and writes it
 * back as a reordered annotation vector plus a new cardLayerIndex. Single moves look up their
 * entry's position and go through moveEntry, while the block move builds its own list. Both end in
 * rebuild, whose map from old to new indices lets the selection follow the moved annotations. The
 * undo step is recorded before rebuild touches the document, and only once the order is known to
 * change.
 */
#include "canvas/interaction/Arrangement.h"

#include "canvas/state/CanvasDocument.h"

#include <algorithm>
#include <set>
#include <vector>

namespace pictavo::Arrangement {

namespace {

// Stands for the card in a layer list. Annotation entries are indices from 0 up, so -1 cannot
// collide with one.
constexpr std::int64_t cardEntry = -1;

// With 3 annotations and cardLayerIndex 1 the list is 0, -1, 1, 2. The clamp puts the card in the
// list exactly once even when the stored index is out of range.
std::vector<std::int64_t> layerList(const CanvasDocument &doc) {
    const auto n = std::int64_t(doc.annotations().size());
    const std::int64_t c = std::clamp<std::int64_t>(doc.framing.cardLayerIndex, 0, n);
    std::vector<std::int64_t> list;
    list.reserve(std::size_t(n + 1));
    for (std::int64_t i = 0; i < c; ++i)
        list.push_back(i);
    list.push_back(cardEntry);
    for (std::int64_t i = c; i < n; ++i)
        list.push_back(i);
    return list;
}

// Rebuilds the annotations in list order; returns the new index of each old one.
std::vector<std::int64_t> rebuild(CanvasDocument &doc, const std::vector<std::int64_t> &list) {
    // This refers to the document's own vector, so elements are copied out and the document is
    // written only after the loop.
    const std::vector<Annotation> &old = doc.annotations();
    std::vector<Annotation> next;
    next.reserve(old.size());
    std::vector<std::int64_t> newIndex(old.size(), 0);
    std::int64_t behind = 0;
    for (std::int64_t entry : list) {
        if (entry == cardEntry) {
            // The card takes no slot in the vector: the number of annotations placed before it
            // becomes its index. The list 0, 2, -1, 1 gives behind = 2 and newIndex {0, 2, 1}.
            behind = std::int64_t(next.size());
            continue;
        }
        newIndex[std::size_t(entry)] = std::int64_t(next.size());
        next.push_back(old[std::size_t(entry)]);
    }
    doc.framing.cardLayerIndex = behind;
    doc.setAnnotations(std::move(next));
    return newIndex;
}

// Moves the entry at list position k to position `to` as one undo step; the entry's new
// annotation index (-1 for the card), none when the position did not change.
std::optional<std::int64_t> moveEntry(CanvasDocument &doc, std::vector<std::int64_t> list,
                                      std::optional<std::int64_t> index, std::int64_t k,
                                      std::int64_t to) {
    if (to == k || k >= std::int64_t(list.size()))
        return std::nullopt;
    doc.recordUndo();
    const std::int64_t entry = list[std::size_t(k)];
    list.erase(list.begin() + k);
    // `to` is the final position, counted after the erase: in a list of 4, moving position 1 to 3
    // inserts at the end of the remaining 3.
    list.insert(list.begin() + to, entry);
    const std::vector<std::int64_t> newIndex = rebuild(doc, list);
    // The card also returns a value, since callers read an empty result as "nothing moved".
    if (!index)
        return cardEntry;
    doc.setSelection({newIndex[std::size_t(*index)]});
    return newIndex[std::size_t(*index)];
}

} // namespace

bool reorderLayer(CanvasDocument &doc, std::optional<std::int64_t> index, ReorderOp op) {
    const auto n = std::int64_t(doc.annotations().size());
    if (index && (*index < 0 || *index >= n))
        return false;
    std::vector<std::int64_t> list = layerList(doc);
    const std::int64_t entry = index.value_or(cardEntry);
    const auto k = std::int64_t(std::find(list.begin(), list.end(), entry) - list.begin());
    std::int64_t to = k;
    switch (op) {
    case ReorderOp::forward:
        // The list holds n + 1 entries, so n is the top position. A step past either end is
        // limited back to k, which moveEntry treats as no change.
        to = std::min(k + 1, n);
        break;
    case ReorderOp::backward:
        to = std::max<std::int64_t>(k - 1, 0);
        break;
    case ReorderOp::toFront:
        to = n;
        break;
    case ReorderOp::toBack:
        to = 0;
        break;
    }
    return moveEntry(doc, std::move(list), index, k, to).has_value();
}

LayerMove moveLayer(CanvasDocument &doc, std::optional<std::int64_t> index, std::int64_t toZ) {
    const auto n = std::int64_t(doc.annotations().size());
    LayerMove out;
    if (index && (*index < 0 || *index >= n)) {
        out.cardZ = std::clamp<std::int64_t>(doc.framing.cardLayerIndex, 0, n);
        return out;
    }
    std::vector<std::int64_t> list = layerList(doc);
    const std::int64_t entry = index.value_or(cardEntry);
    const auto k = std::int64_t(std::find(list.begin(), list.end(), entry) - list.begin());
    const auto moved =
        moveEntry(doc, std::move(list), index, k, std::clamp<std::int64_t>(toZ, 0, n));
    // For the card moveEntry returns -1, which must not be passed on as an annotation index.
    if (moved && index)
        out.newIndex = *moved;
    // Read again because rebuild changes it when an annotation crosses the card, not just when the
    // card itself moves.
    out.cardZ = std::clamp<std::int64_t>(doc.framing.cardLayerIndex, 0, n);
    return out;
}

bool reorderSelectionBlock(CanvasDocument &doc, ReorderOp op) {
    if (doc.selection().size() == 1)
        return reorderLayer(doc, *doc.selection().begin(), op);
    const auto n = std::int64_t(doc.annotations().size());
    std::set<std::int64_t> kept;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && i < n)
            kept.insert(i);
    if (kept.size() < 2)
        return false;
    const std::vector<std::int64_t> list = layerList(doc);
    // Both parts keep list order, so members keep their order among themselves. The card counts as
    // one of the rest.
    std::vector<std::size_t> positions;
    std::vector<std::int64_t> block, rest;
    for (std::size_t p = 0; p < list.size(); ++p) {
        if (list[p] != cardEntry && kept.count(list[p])) {
            positions.push_back(p);
            block.push_back(list[p]);
        } else {
            rest.push_back(list[p]);
        }
    }
    // The rest entries below list position p.
    const auto restIndex = [&](std::size_t p) {
        std::size_t count = 0;
        for (std::size_t q = 0; q < p; ++q)
            count += (list[q] == cardEntry || !kept.count(list[q])) ? 1 : 0;
        return count;
    };
    std::size_t at = 0;
    switch (op) {
    case ReorderOp::forward: {
        const std::size_t p = positions.back() + 1;
        // With the top member already topmost there is no layer to pass, so even a block with gaps
        // stays as it is.
        if (p >= list.size())
            return false;
        // Example: in 0, -1, 1, 2, 3 with 0 and 1 selected, p is 3 (entry 2) and one rest entry
        // lies below it, so at = 2 and the result is -1, 2, 0, 1, 3.
        at = restIndex(p) + 1;
        break;
    }
    case ReorderOp::backward:
        if (positions.front() == 0)
            return false;
        // In the same list with 1 and 3 selected, the layer below the bottom member is the card;
        // at = 1 gives 0, 1, 3, -1, 2.
        at = restIndex(positions.front() - 1);
        break;
    case ReorderOp::toFront:
        at = rest.size();
        break;
    case ReorderOp::toBack:
        at = 0;
        break;
    }
    std::vector<std::int64_t> next = rest;
    next.insert(next.begin() + std::ptrdiff_t(at), block.begin(), block.end());
    // Moving to an end can reproduce the same order; comparing first avoids an undo step without a
    // change.
    if (next == list)
        return false;
    doc.recordUndo();
    const std::vector<std::int64_t> newIndex = rebuild(doc, next);
    std::set<std::int64_t> selection;
    for (std::int64_t i : kept)
        selection.insert(newIndex[std::size_t(i)]);
    doc.setSelection(std::move(selection));
    return true;
}

} // namespace pictavo::Arrangement
