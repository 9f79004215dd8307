/*
 * Declares the shape row's specialisations ahead of any use and stops implicit instantiation; the
 * shared members are instantiated once, in StyleStore.cpp.
 */
#pragma once

#include "document/presets/ShapeStyle.h"
#include "document/presets/StyleStore.h"

namespace pictavo {

// "PictavoShapeStyles" and "PictavoHiddenShapeStyles"; four built-ins.
template <> std::string_view StyleStore<ShapeStyle>::customKey();
template <> std::string_view StyleStore<ShapeStyle>::hiddenKey();
template <> std::vector<ShapeStyle> StyleStore<ShapeStyle>::builtins();
extern template class StyleStore<ShapeStyle>;

using ShapeStyleStore = StyleStore<ShapeStyle>;

} // namespace pictavo
