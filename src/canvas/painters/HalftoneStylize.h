#pragma once

#include "document/Tool.h"
#include "imaging/HalftoneFilter.h"

#include <QImage>
#include <QRectF>
#include <optional>
#include <string>

namespace pictavo {

struct Annotation;
struct HalftoneSpec;

// The halftone stylize effect of annotations and of the screenshot card: which tools offer it,
// and the filter's settings read from an annotation's halftone fields or the card's spec.
namespace HalftoneStylize {

// Closed shapes, the line tools, pencil, text, callout and object.
bool usesHalftoneStylize(Tool tool);

HalftoneSettings settings(const Annotation &a);
HalftoneSettings settings(const HalftoneSpec &spec);
// Text naming every setting the filter reads (exact numbers), for keying screened images.
std::string settingsKey(const HalftoneSettings &settings);

// The filter with the annotation's settings (applyHalftoneFilter of the filter kit).
std::optional<QImage> applyHalftoneFilter(const QImage &source, const Annotation &a,
                                          bool maskToAlpha, bool keepColorMono,
                                          std::optional<QRectF> fadeRect = std::nullopt);

} // namespace HalftoneStylize
} // namespace pictavo
