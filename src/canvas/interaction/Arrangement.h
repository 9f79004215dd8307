#pragma once

#include <cstdint>
#include <optional>

namespace pictavo {

class CanvasDocument;

// The paint order of annotations and of the screenshot card among them. The card is one layer
// of the list: annotations below it (cardLayerIndex of them) are painted behind the card.
// Each move that changes the order records one undo step; one that changes nothing records none.
namespace Arrangement {

enum class ReorderOp { forward, backward, toFront, toBack };

// Moves one annotation, or the card when `index` is none, by one layer or to an end. A moved
// annotation becomes the selection; a moved card leaves the selection alone. True when the
// order changed.
bool reorderLayer(CanvasDocument &doc, std::optional<std::int64_t> index, ReorderOp op);
// Moves the selected annotations as one closed-up block: one step lands it just above (below)
// the layer that was directly above its top (below its bottom) member. A single selected
// annotation moves alone. Locked annotations move too.
bool reorderSelectionBlock(CanvasDocument &doc, ReorderOp op);

// Where a layer move left things: the moved annotation's new index (none when the card moved
// or nothing moved) and the card's position in the layer order (its cardLayerIndex).
struct LayerMove {
    std::optional<std::int64_t> newIndex;
    std::int64_t cardZ = 0;
};
// Moves one annotation, or the card when `index` is none, to the absolute layer position
// `toZ` (0 backmost, the card counting as one position; limited to the list). A moved
// annotation becomes the selection. An index outside the list, or a move to the current
// position, changes nothing and records no undo step.
LayerMove moveLayer(CanvasDocument &doc, std::optional<std::int64_t> index, std::int64_t toZ);

} // namespace Arrangement
} // namespace pictavo
