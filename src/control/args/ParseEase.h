#pragma once

#include "document/KeyframeEase.h"

#include <nlohmann/json.hpp>

namespace pictavo {

// One easing argument: a whole code 0...3 (a fraction is cut toward zero), or a name where
// case, "ease" and "-" do not matter ("ease-in-out", "inOut", "OUT"; "" and "ease" are
// linear). Anything else throws MessageError with the unknown-ease text showing the value.
KeyframeEase parseEase(const nlohmann::json &value);

} // namespace pictavo
