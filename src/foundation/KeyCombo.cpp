#include "foundation/KeyCombo.h"

#include "platform/KeyNames.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {
std::optional<std::uint64_t> unsignedMember(const nlohmann::json &j, const char *key,
                                            std::uint64_t max) {
    auto it = j.find(key);
    if (it == j.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= max ? std::optional(v) : std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= 0 && static_cast<std::uint64_t>(v) <= max
                   ? std::optional(static_cast<std::uint64_t>(v))
                   : std::nullopt;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && d >= 0 && d == std::trunc(d) && d <= static_cast<double>(max))
            return static_cast<std::uint64_t>(d);
    }
    return std::nullopt;
}
struct KeyComboSpecialName {
    std::uint16_t code;
    const char *name;
};

// Keys whose name is a symbol or a fixed word rather than what the layout types. F20 has no row:
// it is named through the layout like any other key.
constexpr KeyComboSpecialName kKeyComboSpecialNames[] = {
    {36, "⏎"},    {48, "⇥"},    {49, "Space"}, {51, "⌫"},     {53, "⎋"},    {117, "⌦"},
    {123, "←"},   {124, "→"},   {125, "↓"},    {126, "↑"},    {115, "↖"},   {119, "↘"},
    {116, "⇞"},   {121, "⇟"},   {122, "F1"},   {120, "F2"},   {99, "F3"},   {118, "F4"},
    {96, "F5"},   {97, "F6"},   {98, "F7"},    {100, "F8"},   {101, "F9"},  {109, "F10"},
    {103, "F11"}, {111, "F12"}, {105, "F13"},  {107, "F14"},  {113, "F15"}, {106, "F16"},
    {64, "F17"},  {79, "F18"},  {80, "F19"},   {71, "Clear"}, {76, "⌤"}};
} // namespace

nlohmann::json KeyCombo::toJson() const {
    return {{"keyCode", keyCode}, {"modifiers", modifiers}};
}

std::optional<KeyCombo> KeyCombo::fromJson(const nlohmann::json &j) {
    if (!j.is_object())
        return std::nullopt;
    auto code = unsignedMember(j, "keyCode", std::numeric_limits<std::uint16_t>::max());
    auto mods = unsignedMember(j, "modifiers", std::numeric_limits<std::uint64_t>::max());
    if (!code || !mods)
        return std::nullopt;
    return KeyCombo{static_cast<std::uint16_t>(*code), *mods};
}

QStringList KeyCombo::displayParts() const {
    QStringList parts;
    if (modifiers & controlFlag)
        parts << QStringLiteral("⌃");
    if (modifiers & optionFlag)
        parts << QStringLiteral("⌥");
    if (modifiers & shiftFlag)
        parts << QStringLiteral("⇧");
    if (modifiers & commandFlag)
        parts << QStringLiteral("⌘");
    parts << keyName(keyCode);
    return parts;
}

QString KeyCombo::display() const {
    return displayParts().join(QString());
}

QString KeyCombo::keyName(std::uint16_t keyCode) {
    for (const auto &row : kKeyComboSpecialNames)
        if (row.code == keyCode)
            return QString::fromUtf8(row.name);
    if (auto ch = KeyNames::character(keyCode))
        return QString::fromStdString(*ch).toUpper();
    return QStringLiteral("Key%1").arg(keyCode);
}

} // namespace pictavo
