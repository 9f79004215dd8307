#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace pictavo {

// Which framing preset the framing was last set from, and whether it changed since. Pure: the
// editor keeps the two fields in EditorState and moves them through presetTransition.
struct PresetState {
    enum class Selection { none, applied, modified };

    std::optional<QString> current;
    bool modified = false;

    Selection selection() const;
    bool isCurrent(const QString &name) const;
    bool operator==(const PresetState &) const = default;
};

// What happens to the current preset. `name` is the preset the event names (the applied, saved,
// deleted or renamed-from preset, the default of an opening capture); `newName` is a rename's
// final name.
enum class PresetEvent {
    apply,              // a card, a digit key or the bar applies `name` (found)
    framingEdited,      // any framing control, the card moved, the video aspect set
    deselect,           // the plain framing
    updateConfirmed,    // the current preset stored from the framing
    discardChanges,     // the current preset put back
    rename,             // `name` renamed to `newName`
    remove,             // `name` deleted
    saved,              // a new preset `name` saved from the sheet
    previousApplied,    // the framing of the capture last left
    captureWithDefault, // a plain capture opens with the default `name`
    otherCapture,       // any other capture opens, or an embedded document is restored
};

PresetState presetTransition(const PresetState &state, PresetEvent event, const QString &name = {},
                             const QString &newName = {});

// Names compare as the preset store compares them (canonical equivalence).
bool samePresetName(const QString &a, const QString &b);

// `base` when no name of `taken` is `base`; else `base` followed by a space and the first free
// number from 2.
QString uniquePresetName(const std::vector<QString> &taken, const QString &base);

// The names with `dragged` moved to `target`'s place: after it when dragged forward, before it
// when dragged backward. None when either is missing or they are the same card.
std::optional<std::vector<QString>>
reorderedPresetNames(std::vector<QString> names, const QString &dragged, const QString &target);

// The arranged order after a rename: the old name's entry carries the new name, so the card
// keeps its place. Unchanged when the old name is not listed.
std::vector<QString> renamedInOrder(std::vector<QString> order, const QString &oldName,
                                    const QString &newName);

// The grid's rows for `count` cards, two to a row.
std::vector<int> presetGridRows(int count);

} // namespace pictavo
