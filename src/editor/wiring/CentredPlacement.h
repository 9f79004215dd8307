#pragma once

namespace pictavo {

// Where an item `width` wide goes in a bar `barWidth` wide when its neighbours leave it the
// span [lo, hi]: centred on the bar, unless a neighbour would come closer than the span allows;
// then it moves just enough. With less room than its width it starts at `lo`.
// The header's tool strip (12 points from each group) and the image bar's drag chip both use it.
double centredWithin(double barWidth, double lo, double hi, double width);

} // namespace pictavo
