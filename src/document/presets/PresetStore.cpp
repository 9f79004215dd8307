#include "document/presets/PresetStore.h"

#include "document/CodingSupport.h"
#include "document/presets/StoredList.h"
#include "foundation/JsonRead.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace pictavo {

namespace {

StoredList<FramingPreset> customList() {
    return StoredList<FramingPreset>(
        Defaults::standard(), PresetStore::key("PictavoFramingPresets"), StoredListForm::data,
        [](const nlohmann::json &v) { return FramingPreset::fromJson(v); },
        [](const FramingPreset &p) { return p.toJson(); });
}

StoredList<QString> nameList(std::string_view name) {
    return StoredList<QString>(
        Defaults::standard(), PresetStore::key(name), StoredListForm::array,
        [](const nlohmann::json &v) { return jsonread::text(v, "name"); },
        [](const QString &s) { return nlohmann::ordered_json(s.toStdString()); });
}

bool sameName(const QString &a, const QString &b) {
    return coding::same(a, b);
}

bool containsName(const std::vector<QString> &names, const QString &name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &n) { return sameName(n, name); });
}

FramingPreset builtin(const char *name, std::int64_t kind, std::int64_t gradient, double padding,
                      double corner, double shadow) {
    FramingPreset p;
    p.name = QString::fromUtf8(name);
    p.bgKind = kind;
    p.bgGradient = gradient;
    p.padding = padding;
    p.corner = corner;
    p.shadow = shadow;
    return p;
}

} // namespace

std::string PresetStore::key(std::string_view name) {
    std::string k(name);
    if (blankScope)
        k += "Blank";
    return k;
}

std::vector<FramingPreset> PresetStore::custom() {
    return customList().read();
}

bool PresetStore::saveCustom(const std::vector<FramingPreset> &list) {
    return customList().write(list);
}

std::vector<QString> PresetStore::hidden() {
    std::vector<QString> out;
    for (auto &name : nameList("PictavoHiddenBuiltins").read())
        if (!containsName(out, name))
            out.push_back(std::move(name));
    return out;
}

void PresetStore::hide(const QString &name) {
    auto names = hidden();
    if (containsName(names, name))
        return;
    names.push_back(name);
    nameList("PictavoHiddenBuiltins").write(names);
}

std::vector<QString> PresetStore::order() {
    return nameList("PictavoPresetOrder").read();
}

void PresetStore::setOrder(const std::vector<QString> &names) {
    nameList("PictavoPresetOrder").write(names);
}

std::optional<QString> PresetStore::defaultName() {
    if (auto name = Defaults::standard().string(key("PictavoDefaultPreset")))
        return QString::fromStdString(*name);
    return std::nullopt;
}

void PresetStore::setDefaultName(const std::optional<QString> &name) {
    if (name)
        Defaults::standard().setString(key("PictavoDefaultPreset"), name->toStdString());
    else
        Defaults::standard().remove(key("PictavoDefaultPreset"));
}

bool PresetStore::isBuiltin(const QString &name) {
    const auto list = builtins();
    return std::any_of(list.begin(), list.end(),
                       [&](const FramingPreset &p) { return sameName(p.name, name); });
}

std::optional<FramingPreset> PresetStore::find(const QString &name) {
    for (auto &p : custom())
        if (sameName(p.name, name))
            return std::move(p);
    for (auto &p : builtins())
        if (sameName(p.name, name))
            return std::move(p);
    return std::nullopt;
}

bool PresetStore::update(const FramingPreset &preset) {
    auto list = custom();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const FramingPreset &p) { return sameName(p.name, preset.name); });
    if (it != list.end())
        *it = preset;
    else
        list.push_back(preset);
    return saveCustom(list);
}

void PresetStore::remove(const QString &name) {
    auto list = custom();
    std::erase_if(list, [&](const FramingPreset &p) { return sameName(p.name, name); });
    saveCustom(list);
    if (auto current = defaultName(); current && sameName(*current, name))
        setDefaultName(std::nullopt);
}

std::vector<FramingPreset> PresetStore::all() {
    const auto user = custom();
    const auto hiddenNames = hidden();

    std::vector<FramingPreset> shown;
    std::vector<QString> visibleBuiltinNames;
    for (const auto &b : builtins()) {
        if (containsName(hiddenNames, b.name))
            continue;
        visibleBuiltinNames.push_back(b.name);
        auto mine = std::find_if(user.begin(), user.end(),
                                 [&](const FramingPreset &p) { return sameName(p.name, b.name); });
        shown.push_back(mine != user.end() ? *mine : b);
    }
    for (const auto &p : user)
        if (!containsName(visibleBuiltinNames, p.name))
            shown.push_back(p);

    const auto arranged = order();
    if (arranged.empty())
        return shown;

    auto rank = [&](std::size_t position) {
        for (std::size_t i = 0; i < arranged.size(); ++i)
            if (sameName(arranged[i], shown[position].name))
                return i;
        return arranged.size() + position;
    };
    std::vector<std::pair<std::size_t, std::size_t>> ranked; // (rank, position)
    for (std::size_t i = 0; i < shown.size(); ++i)
        ranked.emplace_back(rank(i), i);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<FramingPreset> out;
    out.reserve(shown.size());
    for (const auto &[r, position] : ranked)
        out.push_back(shown[position]);
    return out;
}

std::optional<FramingPreset> PresetStore::last() {
    const auto bytes = Defaults::standard().data(key("PictavoLastFraming"));
    if (!bytes)
        return std::nullopt;
    const auto parsed = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    try {
        return FramingPreset::fromJson(parsed);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool PresetStore::setLast(const FramingPreset &preset) {
    std::string text;
    try {
        text = preset.toJson().dump();
    } catch (const std::exception &e) {
        DebugLog::log(std::string("PresetStore: last framing not stored: ") + e.what());
        return false;
    }
    Defaults::standard().setData(key("PictavoLastFraming"), text);
    return true;
}

std::vector<FramingPreset> PresetStore::normalBuiltins() {
    return {
        builtin("グラデ (青紫)", 1, 0, 64, 14, 0.45),
        builtin("サンセット", 1, 1, 84, 18, 0.5),
        builtin("白・ソフト影", 2, 0, 72, 16, 0.4),
        builtin("透明・角丸", 5, 0, 48, 18, 0.3),
    };
}

std::vector<FramingPreset> PresetStore::blankBuiltins() {
    return {
        builtin("白", 2, 0, 0, 0, 0),
        builtin("グラデ (青紫)", 1, 0, 0, 0, 0),
        builtin("サンセット", 1, 1, 0, 0, 0),
        builtin("透明", 5, 0, 0, 0, 0),
    };
}

std::vector<FramingPreset> PresetStore::builtins() {
    return blankScope ? blankBuiltins() : normalBuiltins();
}

} // namespace pictavo
