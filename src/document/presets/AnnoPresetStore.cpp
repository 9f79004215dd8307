#include "document/presets/AnnoPresetStore.h"

#include "document/presets/AnnoPresetBuiltins.h"
#include "document/presets/PresetRow.h"
#include "foundation/Localization.h"
#include "platform/Defaults.h"

namespace pictavo::AnnoPresetStore {

namespace {

PresetRow<Annotation> row(Tool t) {
    return PresetRow<Annotation>(
        Defaults::standard(), customKey(t), hiddenKey(t), AnnoPresetBuiltins::list(t),
        [](const nlohmann::json &v) { return Annotation::fromJson(v); },
        [](const Annotation &a) { return a.toJson(); });
}

// The display name without localisation: what the control interface finds presets by.
QString plainName(const Entry &entry) {
    if (!entry.style.trackName.isEmpty())
        return entry.style.trackName;
    if (entry.ref.isBuiltin())
        return QStringLiteral("プリセット");
    return QStringLiteral("プリセット ") + QString::number(entry.ref.index + 1);
}

// Names compare by canonical equivalence: a decomposed "ガ" names the same preset.
QString canonical(const QString &s) {
    return s.normalized(QString::NormalizationForm_C);
}

} // namespace

std::string customKey(Tool t) {
    return "PictavoAnnoPresets_" + std::to_string(ToolInfo::rawValue(t));
}

std::string hiddenKey(Tool t) {
    return "PictavoAnnoPresetsHidden_" + std::to_string(ToolInfo::rawValue(t));
}

std::vector<Annotation> custom(Tool t) {
    return row(t).custom();
}

bool saveCustom(const std::vector<Annotation> &list, Tool t) {
    return row(t).saveCustom(list);
}

std::set<std::int64_t> hiddenBuiltins(Tool t) {
    return row(t).hiddenBuiltins();
}

void hideBuiltin(std::int64_t index, Tool t) {
    row(t).hideBuiltin(index);
}

std::vector<Entry> visible(Tool t) {
    return row(t).visible();
}

QString name(const Entry &entry) {
    // Built-in styles carry Japanese source names; a name the user typed has no row and stays.
    if (!entry.style.trackName.isEmpty())
        return LE(entry.style.trackName);
    if (entry.ref.isBuiltin())
        return LE(QStringLiteral("プリセット"));
    return LE(QStringLiteral("プリセット %d"), entry.ref.index + 1);
}

std::optional<Annotation> find(const QString &named, Tool t) {
    // An empty name would be a prefix of every name and pick the first preset by accident.
    if (named.isEmpty())
        return std::nullopt;
    const QString wanted = canonical(named);
    const auto entries = visible(t);
    for (const auto &entry : entries)
        if (canonical(plainName(entry)) == wanted)
            return entry.style;
    for (const auto &entry : entries)
        if (canonical(plainName(entry)).startsWith(wanted))
            return entry.style;
    return std::nullopt;
}

void rename(std::int64_t position, const QString &to, Tool t) {
    const auto r = row(t);
    auto entry = r.at(position);
    if (!entry)
        return;
    entry->style.trackName = to;
    auto saved = r.custom();
    if (entry->ref.isBuiltin()) {
        // The renamed copy is stored before the built-in is hidden, so that a failed save
        // cannot make the preset disappear.
        saved.push_back(std::move(entry->style));
        if (r.saveCustom(saved))
            r.hideBuiltin(entry->ref.index);
        return;
    }
    const auto j = static_cast<std::size_t>(entry->ref.index);
    if (j >= saved.size())
        return;
    saved[j] = std::move(entry->style);
    r.saveCustom(saved);
}

void removeCustom(std::int64_t at, Tool t) {
    row(t).removeCustom(at);
}

void removeVisible(std::int64_t position, Tool t) {
    row(t).removeVisible(position);
}

} // namespace pictavo::AnnoPresetStore
