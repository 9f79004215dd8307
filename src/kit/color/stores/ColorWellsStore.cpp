/*
 * Reads and writes the quick wells as one JSON array in which an element's place is its slot
 * number. Both directions start from readStored, so a value of another shape reads as nine empty
 * wells and is replaced by a fresh array at the next valid set.
 */
#include "kit/color/stores/ColorWellsStore.h"

#include "kit/color/stores/StoredArrays.h"
#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

namespace pictavo::ColorWellsStore {

namespace {

// The stored array when every element is an array of numbers; none for any other shape.
std::optional<nlohmann::json> readStored() {
    auto value = Defaults::standard().array(wellsKey);
    if (!value || !isArrayOfNumberArrays(*value))
        return std::nullopt;
    return value;
}

} // namespace

std::array<std::optional<Rgb>, slotCount> slots_() {
    std::array<std::optional<Rgb>, slotCount> out;
    const auto stored = readStored();
    if (!stored)
        return out;
    for (std::size_t i = 0; i < out.size() && i < stored->size(); ++i) {
        const auto &e = (*stored)[i];
        // An entry of any other length, [] included, leaves its slot empty but keeps its place, so
        // later slots do not shift.
        if (e.size() == 3)
            out[i] = Rgb{RgbOps::clampComponent(e[0].get<double>()),
                         RgbOps::clampComponent(e[1].get<double>()),
                         RgbOps::clampComponent(e[2].get<double>())};
    }
    return out;
}

void set(long long index, const std::optional<Rgb> &rgb) {
    if (index < 0 || index >= slotCount)
        return;
    nlohmann::json array = readStored().value_or(nlohmann::json::array());
    // With two stored entries and index 8, seven empty ones are added first. Without this,
    // operator[] past the end would fill the gap with nulls, and readStored would then reject the
    // whole array.
    while (array.size() < std::size_t(slotCount))
        array.push_back(nlohmann::json::array());
    array[std::size_t(index)] =
        rgb ? nlohmann::json{RgbOps::clampComponent((*rgb)[0]), RgbOps::clampComponent((*rgb)[1]),
                             RgbOps::clampComponent((*rgb)[2])}
            : nlohmann::json::array();
    Defaults::standard().setArray(wellsKey, array);
}

void set(long long index, const std::optional<QColor> &color) {
    set(index, color ? std::optional<Rgb>(RgbOps::of(*color)) : std::nullopt);
}

} // namespace pictavo::ColorWellsStore
