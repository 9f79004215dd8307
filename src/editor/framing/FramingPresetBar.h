#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The framing preset status bar's look, decided from the preset in use: its name (or the
// localised "カスタム"), whether the framing drifted from it, the default preset and the preset
// count. Three states: named and clean, named and modified (orange bar, yellow dot, update and
// discard offered), custom (no name, dim).
struct PresetBarState {
    QString countText; // "%d 件"
    QString name;
    bool nameDim = false; // the name in the dim text colour (custom)
    bool dirty = false;
    bool kickerHidden = true;
    bool starHidden = true;
    bool noteHidden = true;
    bool buttonsHidden = true; // update and discard
    bool defaultChipHidden = true;
    QColor dotFill;
    QColor barBackground;
    QColor barBorder;
};

// How a preset card shows against the bar's state.
struct PresetCardMarks {
    bool dirtyLabelHidden = true;
    bool pinBadgeHidden = true;
    double borderWidth = 0;
    std::optional<QColor> borderColor; // none: no border
};

namespace FramingPresetBar {

inline const QColor orange = QColor::fromRgbF(1.0f, 0.62f, 0.04f, 1);
inline const QColor yellow = QColor::fromRgbF(1.0f, 0.84f, 0.04f, 1);

PresetBarState decide(const std::optional<QString> &currentName, bool modified,
                      const std::optional<QString> &defaultName, std::int64_t presetCount);
PresetCardMarks cardMarks(const QString &cardName, const std::optional<QString> &currentName,
                          bool modified, const std::optional<QString> &defaultName);

// The name of the preset at a position of the shown list (a digit key's index); none outside
// the list.
std::optional<QString> presetNameAt(const std::vector<QString> &shownNames, std::int64_t index);
// The digit shortcut: the preset at `index` of the store's shown list through `applyByName`
// (the framing inspector's applyPresetByName); nothing for an index outside the list. True when
// a preset was handed over.
bool applyPresetByIndex(std::int64_t index,
                        const std::function<void(const QString &name)> &applyByName);

} // namespace FramingPresetBar
} // namespace pictavo
