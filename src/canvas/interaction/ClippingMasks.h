#pragma once

#include <cstdint>
#include <vector>

namespace pictavo {

class CanvasDocument;
struct Annotation;

// Clipping masks: an annotation with a mask number (maskUID) clips every annotation that names
// that number (clipMaskUID). A mask may itself be clipped, which chains masks; a chain never
// leads back to where it started.
namespace ClippingMasks {

// One more than the largest mask or clip number in use; 1 when none is.
std::int64_t nextMaskUID(const std::vector<Annotation> &annotations);
// Unclips the annotation at `index`; when nothing is clipped by its mask any more, the mask
// stops being one. Nothing for an index out of range or an unclipped annotation.
void clearClip(CanvasDocument &doc, std::int64_t index);
// Makes the topmost selected annotation the mask of the other selected ones (a mask keeps its
// number, so more annotations can join it). Refused (false, no undo step) with fewer than two
// annotations or when the mask would end up clipped through its own members.
bool createClippingMask(CanvasDocument &doc);
// Unclips the selected clipped annotations; false (no undo step) when none is clipped.
bool releaseClippingMaskSelection(CanvasDocument &doc);
// Whether following clip numbers from mask to mask ever comes back to a mask.
bool hasClipCycle(const std::vector<Annotation> &annotations);

} // namespace ClippingMasks
} // namespace pictavo
