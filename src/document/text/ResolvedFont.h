#pragma once

#include <QFont>
#include <optional>

namespace pictavo {

struct Annotation;

// The font of a text annotation: its family, weight and italic flag from the catalogue at the
// given size, or at the annotation's own font size when none is given.
QFont resolvedFont(const Annotation &annotation, std::optional<double> size = std::nullopt);

} // namespace pictavo
