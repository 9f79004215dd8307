#pragma once

#include "document/presets/LineStyle.h"
#include "document/presets/StyleStore.h"

namespace pictavo {

// "PictavoLineStyles" and "PictavoHiddenLineStyles"; five built-ins.
template <> std::string_view StyleStore<LineStyle>::customKey();
template <> std::string_view StyleStore<LineStyle>::hiddenKey();
template <> std::vector<LineStyle> StyleStore<LineStyle>::builtins();
extern template class StyleStore<LineStyle>;

using LineStyleStore = StyleStore<LineStyle>;

} // namespace pictavo
