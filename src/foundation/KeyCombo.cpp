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
    for (const std::string &part : KeyNames::labelParts(keyCode, modifiers))
        parts << QString::fromStdString(part);
    return parts;
}

QString KeyCombo::display() const {
    return QString::fromStdString(KeyNames::label(keyCode, modifiers));
}

QString KeyCombo::keyName(std::uint16_t keyCode) {
    return QString::fromStdString(KeyNames::keyName(keyCode));
}

} // namespace pictavo
