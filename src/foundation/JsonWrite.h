#pragma once

#include "foundation/EncodeError.h"

#include <string_view>

// Checks shared by every JSON writer of a record.
namespace pictavo::jsonwrite {

// `value` itself when finite; throws EncodeError naming `key` for NaN and infinities, which JSON
// cannot hold (the whole write then fails and nothing is produced).
double finite(double value, std::string_view key);

} // namespace pictavo::jsonwrite
