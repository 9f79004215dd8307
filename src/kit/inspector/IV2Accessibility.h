#pragma once

namespace pictavo::IV2Accessibility {

// Installs (again ahead of any factory installed since) the descriptions assistive technology reads
// for the inspector's own controls: chips and disclosure headers report their state as a value (1
// or 0), the keyframe diamond is a check box, and the segmented control lists its segments as
// children.
void install();

} // namespace pictavo::IV2Accessibility
