/*
 * Fills in the face and cut-out callbacks of the hook object that the review code shares.
 */
#include "app/MediaWiring.h"

#include "canvas/automation/ReviewLintAudit.h"
#include "media/BackgroundRemoval.h"

namespace pictavo::MediaWiring {

void installHooks() {
    // Bound by reference: assigning to a copy would leave the shared hook unchanged.
    ReviewLint::BackgroundRemovalHook &hook = ReviewLint::backgroundRemoval();
    hook.faceRects = [](const QImage &image) { return BackgroundRemoval::faceRects(image); };
    hook.removeBackground = [](const QImage &image) {
        return BackgroundRemoval::removeBackground(image);
    };
}

} // namespace pictavo::MediaWiring
