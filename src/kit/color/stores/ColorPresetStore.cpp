/*
 * Reads, migrates and edits the preset list in the defaults. Each public operation starts from
 * rgbArrays, which settles what the list is: the seeds when nothing usable is stored, the stored
 * list once the flag is set, or a merged list that is written back. An edit changes that copy,
 * writes the whole of it and posts the notification. An index therefore refers to the list as it
 * stands at the moment of the call.
 */
#include "kit/color/stores/ColorPresetStore.h"

#include "kit/color/stores/ColorPalettes.h"
#include "kit/color/stores/StoredArrays.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo::ColorPresetStore {

namespace {

// The stored list when it is an array of arrays of numbers; none for any other shape. Entries
// with fewer than three numbers are dropped, elements after the third ignored.
std::optional<std::vector<Rgb>> readStored() {
    const auto value = Defaults::standard().array(presetsKey);
    // The shape must be checked before the get<double> calls below, because get throws on an
    // element that is not a number.
    if (!value || !isArrayOfNumberArrays(*value))
        return std::nullopt;
    std::vector<Rgb> out;
    for (const auto &entry : *value) {
        // Skipping an entry moves the later ones up, so indexes count the filtered list and the
        // next write stores it without the gap.
        if (entry.size() < 3)
            continue;
        out.push_back({entry[0].get<double>(), entry[1].get<double>(), entry[2].get<double>()});
    }
    return out;
}

void write(const std::vector<Rgb> &list) {
    nlohmann::json array = nlohmann::json::array();
    for (const Rgb &c : list)
        array.push_back({RgbOps::clampComponent(c[0]), RgbOps::clampComponent(c[1]),
                         RgbOps::clampComponent(c[2])});
    Defaults::standard().setArray(presetsKey, array);
}

void writeAndPost(const std::vector<Rgb> &list) {
    write(list);
    NotificationCenter::shared().post(changedNotification);
}

bool matchesAny(const Rgb &c, const std::vector<Rgb> &refs) {
    return std::any_of(refs.begin(), refs.end(),
                       [&](const Rgb &r) { return RgbOps::near(c, r, 0.01); });
}

// The list after seeding and migration; every operation starts here.
std::vector<Rgb> rgbArrays() {
    Defaults &d = Defaults::standard();
    const auto stored = readStored();
    if (!stored) {
        // The flag is set although nothing is written, so that the list stored by the first change
        // is later taken as it is and not merged with the seeds again.
        d.setBool(seedFlagKey, true);
        return ColorPalettes::seedColors();
    }
    if (d.boolValue(seedFlagKey).value_or(false))
        return *stored;
    const std::vector<Rgb> legacy = ColorPalettes::legacyColors();
    std::vector<Rgb> list = ColorPalettes::seedColors();
    // A separate copy, because list grows in the loop: testing against list itself would also drop
    // stored colours that lie close to one another.
    const std::vector<Rgb> seeds = list;
    // With the tolerance of 0.01, a channel two byte steps away (2/255, about 0.0078) still
    // matches and one three steps away (about 0.0118) does not.
    for (const Rgb &c : *stored)
        if (!matchesAny(c, legacy) && !matchesAny(c, seeds))
            list.push_back(c);
    // The list goes in before the flag. If only the list were stored, the next call would merge
    // again and get the same result; a flag without the list would leave the old one in place for
    // good. Nothing is posted, since a plain read can lead here.
    write(list);
    d.setBool(seedFlagKey, true);
    return list;
}

Rgb clamped(const Rgb &c) {
    return {RgbOps::clampComponent(c[0]), RgbOps::clampComponent(c[1]),
            RgbOps::clampComponent(c[2])};
}

} // namespace

std::vector<Rgb> rgbColors() {
    std::vector<Rgb> list = rgbArrays();
    for (Rgb &c : list)
        c = clamped(c);
    return list;
}

std::vector<QColor> colors() {
    std::vector<QColor> out;
    for (const Rgb &c : rgbArrays())
        out.push_back(RgbOps::toColor(c));
    return out;
}

void add(const Rgb &rgb) {
    const Rgb c = clamped(rgb);
    std::vector<Rgb> list = rgbArrays();
    // 0.004 is just above one byte step (1/255, about 0.0039), so colours one step apart on a
    // channel count as the same. The comparison uses the clamped colour, which is the one that
    // gets stored.
    std::erase_if(list, [&](const Rgb &e) { return RgbOps::near(e, c, 0.004); });
    list.push_back(c);
    writeAndPost(list);
}

void add(const QColor &color) {
    add(RgbOps::of(color));
}

void update(long long index, const Rgb &rgb) {
    std::vector<Rgb> list = rgbArrays();
    if (index < 0 || index >= static_cast<long long>(list.size()))
        return;
    list[std::size_t(index)] = clamped(rgb);
    writeAndPost(list);
}

void update(long long index, const QColor &color) {
    update(index, RgbOps::of(color));
}

void remove(long long index) {
    std::vector<Rgb> list = rgbArrays();
    if (index < 0 || index >= static_cast<long long>(list.size()))
        return;
    list.erase(list.begin() + index);
    writeAndPost(list);
}

} // namespace pictavo::ColorPresetStore
