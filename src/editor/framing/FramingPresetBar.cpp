#include "editor/framing/FramingPresetBar.h"

#include "document/presets/PresetStore.h"
#include "editor/framing/FramingPresetState.h"
#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"

namespace pictavo::FramingPresetBar {

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

PresetBarState decide(const std::optional<QString> &currentName, bool modified,
                      const std::optional<QString> &defaultName, std::int64_t presetCount) {
    PresetBarState s;
    s.countText = LE("%d 件", presetCount);
    s.dirty = currentName && modified;
    s.name = currentName ? *currentName : LE("カスタム");
    s.nameDim = !currentName;
    s.kickerHidden = !currentName || modified;
    s.starHidden = !s.dirty;
    s.noteHidden = true;
    s.buttonsHidden = !s.dirty;
    s.defaultChipHidden =
        !(currentName && !s.dirty && defaultName && samePresetName(*defaultName, *currentName));
    const QColor ring = EditorTheme::selRing();
    s.dotFill = s.dirty ? yellow : ring;
    s.barBackground = withAlpha(s.dirty ? orange : ring, 0.12);
    s.barBorder = s.dirty ? withAlpha(orange, 0.45) : withAlpha(ring, 0.3);
    return s;
}

PresetCardMarks cardMarks(const QString &cardName, const std::optional<QString> &currentName,
                          bool modified, const std::optional<QString> &defaultName) {
    PresetCardMarks m;
    const bool isCurrent = currentName && samePresetName(*currentName, cardName);
    const bool isDefault = defaultName && samePresetName(*defaultName, cardName);
    m.dirtyLabelHidden = !(modified && isCurrent);
    m.pinBadgeHidden = !isDefault;
    m.borderWidth = isCurrent ? 2 : 0;
    if (isCurrent)
        m.borderColor = EditorTheme::selRing();
    return m;
}

std::optional<QString> presetNameAt(const std::vector<QString> &shownNames, std::int64_t index) {
    if (index < 0 || index >= std::int64_t(shownNames.size()))
        return std::nullopt;
    return shownNames[std::size_t(index)];
}

bool applyPresetByIndex(std::int64_t index,
                        const std::function<void(const QString &name)> &applyByName) {
    std::vector<QString> names;
    for (const FramingPreset &p : PresetStore::all())
        names.push_back(p.name);
    const auto name = presetNameAt(names, index);
    if (!name || !applyByName)
        return false;
    applyByName(*name);
    return true;
}

} // namespace pictavo::FramingPresetBar
