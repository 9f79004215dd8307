#pragma once

#include "document/Annotation.h"
#include "document/HalftoneSpec.h"

#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// The control server's report on the card's halftone ("htProbe"): its settings and whether the
// halftone filter yields a picture for the present screenshot with them. Changes nothing.
namespace HalftoneProbe {

// The blur annotation the filter check screens with: the record's defaults (halftone off, angle
// 0, sharpness 0.7) but the card's style, dot size and colour mode, and its dot and ground
// colours (four numbers: that colour; any other count: the system red; absent: absent).
Annotation probeAnnotation(const HalftoneSpec &card);
bool filterWorks(CanvasView &canvas);
// {"ok", "on", "style", "dot", "colorMode", "fg", "bg" (an absent colour as []), "filterOK"}.
nlohmann::json report(CanvasView &canvas);

} // namespace HalftoneProbe
} // namespace pictavo
