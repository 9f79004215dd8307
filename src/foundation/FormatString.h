#pragma once

#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace pictavo {

// One argument of a printf-style format: a text, an integer or a floating-point number.
using FormatArg = std::variant<QString, long long, double>;

template <class T> FormatArg toFormatArg(T &&value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, QString>)
        return value;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    else if constexpr (std::is_convertible_v<D, const char *>)
        return QString::fromUtf8(value);
    else if constexpr (std::is_same_v<D, bool>)
        return static_cast<long long>(value);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return static_cast<long long>(value);
    else if constexpr (std::is_floating_point_v<D>)
        return static_cast<double>(value);
    else
        static_assert(sizeof(D) == 0, "unsupported format argument type");
}

// Formats like printf, independent of the locale, and safe whatever the arguments: "%@" and
// "%s" take a text, "%d"/"%i"/"%u"/"%x" an integer, "%f"/"%e"/"%g" a number, with flags, width
// and precision; "%%" is a percent sign. An argument of another kind than its placeholder is
// converted (a number for "%@", a truncated number for "%d"); a placeholder with no argument
// left, or one it does not know, is copied as it stands. It never crashes.
QString formatString(const QString &format, std::span<const FormatArg> args);

} // namespace pictavo
