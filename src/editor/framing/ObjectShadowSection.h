#pragma once

namespace pictavo {

class AnnotationInspector;

// The object inspector's shadow section: the header "影", the type pill, the colour, the sliders
// of the first shadow and the detail popover (blend, grain, contour, taper, shadow only). With a
// selection every control changes the selected annotations (a slider drag is one undo step),
// without one the style the next annotation takes.
namespace ObjectShadowSection {

// Builds the rows "rowShadowAdvDivider" and "shadowAdvBody" (a folding body around
// "rowShadowAdvGrid") into the inspector's column and registers every control by field name.
void build(AnnotationInspector &in);
// Opens or folds the body, animated (the shadow switch).
void setBodyExpanded(AnnotationInspector &in, bool on);

} // namespace ObjectShadowSection
} // namespace pictavo
