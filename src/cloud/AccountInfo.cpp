/*
 * Turns the service's JSON replies into typed account facts, testing the type of a value before
 * reading it. team() and aiUsage() pick the fields and take them through text(), integer() and
 * internetDateTime(), which answer a fallback or nothing when a value does not fit. The functions
 * share no state and can be called in any order.
 */
#include "cloud/AccountInfo.h"

#include <QTimeZone>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo::AccountInfo {

QString text(const nlohmann::json &object, const char *key, const QString &fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<std::int64_t> integerValue(const nlohmann::json &v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // The JSON library also reports unsigned numbers as integers, so they are sorted out
        // first: 9223372036854775807 passes, while 9223372036854775808 gives none instead of
        // wrapping to a negative number.
        if (u > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The lower bound is itself a 64-bit integer and is allowed; the upper one is one past the
        // largest and is not. 3.0 gives 3, while 2.5 and 1e19 give none, so the cast below gets no
        // value it cannot hold.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return std::int64_t(d);
    }
    return std::nullopt;
}

std::int64_t integer(const nlohmann::json &object, const char *key, std::int64_t fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    return it == object.end() ? fallback : integerValue(*it).value_or(fallback);
}

std::optional<TeamInfo> team(const nlohmann::json &me) {
    if (!me.is_object())
        return std::nullopt;
    auto it = me.find("team");
    if (it == me.end() || !it->is_object())
        return std::nullopt;
    const nlohmann::json &t = *it;
    auto id = t.find("id");
    auto name = t.find("name");
    // A team without both texts counts as no team, while a missing role or member count only takes
    // its default.
    if (id == t.end() || !id->is_string() || name == t.end() || !name->is_string())
        return std::nullopt;
    TeamInfo info;
    info.id = QString::fromStdString(id->get<std::string>());
    info.name = QString::fromStdString(name->get<std::string>());
    info.role = text(t, "role", QStringLiteral("member"));
    info.memberCount = integer(t, "memberCount", 1);
    return info;
}

std::optional<AiUsageInfo> aiUsage(const nlohmann::json &reply) {
    if (!reply.is_object())
        return std::nullopt;
    auto image = reply.find("image");
    if (image == reply.end() || !image->is_object())
        return std::nullopt;
    AiUsageInfo info;
    info.tier = text(reply, "tier", QStringLiteral("free"));
    info.used = integer(*image, "used", 0);
    info.limit = integer(*image, "limit", 0);
    info.costMicros = integer(*image, "costMicros", 0);
    info.costLimitMicros = integer(*image, "costLimitMicros", 0);
    // A reset time that is missing or unreadable leaves the rest of the usage valid.
    if (auto reset = reply.find("resetAt"); reset != reply.end() && reset->is_string())
        info.resetAt = internetDateTime(reset->get<std::string>());
    return info;
}

std::optional<QDateTime> internetDateTime(std::string_view s) {
    // 2026-12-16T00:00:00Z (20) or 2026-12-16T00:00:00+09:00 (25)
    if (s.size() != 20 && s.size() != 25)
        return std::nullopt;
    // Reads exactly n ASCII digits and does no bounds check: the length test above keeps the
    // positions used below inside the text.
    const auto digits = [&](std::size_t at, std::size_t n, int &out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!digits(0, 4, year) || s[4] != '-' || !digits(5, 2, month) || s[7] != '-' ||
        !digits(8, 2, day) || s[10] != 'T' || !digits(11, 2, hour) || s[13] != ':' ||
        !digits(14, 2, minute) || s[16] != ':' || !digits(17, 2, second))
        return std::nullopt;
    int offsetSeconds = 0;
    if (s.size() == 20) {
        if (s[19] != 'Z')
            return std::nullopt;
    } else {
        int oh, om;
        if ((s[19] != '+' && s[19] != '-') || !digits(20, 2, oh) || s[22] != ':' ||
            !digits(23, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
        offsetSeconds = (oh * 3600 + om * 60) * (s[19] == '-' ? -1 : 1);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The digit checks let 2026-02-30 or 24:00:00 through; the calendar and clock checks stop them
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(offsetSeconds));
}

} // namespace pictavo::AccountInfo
