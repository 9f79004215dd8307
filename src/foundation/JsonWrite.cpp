#include "foundation/JsonWrite.h"

#include <cmath>
#include <string>

namespace pictavo::jsonwrite {

double finite(double value, std::string_view key) {
    if (!std::isfinite(value))
        throw EncodeError(std::string(key));
    return value;
}

} // namespace pictavo::jsonwrite
