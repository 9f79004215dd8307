#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

// The account facts the service answers with, read from its JSON replies. A missing key or a
// value of another type takes the documented default.
namespace pictavo::AccountInfo {

struct TeamInfo {
    QString id;
    QString name;
    QString role = QStringLiteral("member");
    std::int64_t memberCount = 1;
    bool operator==(const TeamInfo &) const = default;
};

struct AiUsageInfo {
    QString tier = QStringLiteral("free");
    std::int64_t used = 0;
    std::int64_t limit = 0;
    std::int64_t costMicros = 0;
    std::int64_t costLimitMicros = 0;
    std::optional<QDateTime> resetAt;
};

// Text under `key`, else `fallback`.
QString text(const nlohmann::json &object, const char *key, const QString &fallback);
// `value` as an integer when it is an integral number within 64 bits.
std::optional<std::int64_t> integerValue(const nlohmann::json &value);
// An integer under `key` (an integral number within 64 bits), else `fallback`.
std::int64_t integer(const nlohmann::json &object, const char *key, std::int64_t fallback);

// "team": an object with text "id" and "name"; none otherwise.
std::optional<TeamInfo> team(const nlohmann::json &me);
// The usage reply: none without an "image" object.
std::optional<AiUsageInfo> aiUsage(const nlohmann::json &reply);
// An internet date-time "YYYY-MM-DDTHH:MM:SS" with "Z" or "+HH:MM"/"-HH:MM", nothing else (no
// fractional seconds); none for any other text.
std::optional<QDateTime> internetDateTime(std::string_view text);

} // namespace pictavo::AccountInfo
