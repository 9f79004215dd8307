#pragma once

#include "foundation/FormatString.h"

#include <array>
#include <string>
#include <utility>

namespace pictavo {

// printf formatting with a point as the decimal separator whatever the user's locale says (see
// formatString), as UTF-8: for texts other programs read, such as CSS and fixed English
// messages.
template <class... Args> std::string cLocaleFormat(const char *format, Args &&...args) {
    const std::array<FormatArg, sizeof...(Args)> packed{toFormatArg(std::forward<Args>(args))...};
    return formatString(QString::fromUtf8(format), packed).toStdString();
}

} // namespace pictavo
