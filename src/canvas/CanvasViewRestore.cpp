#include "canvas/CanvasView.h"

#include "document/payload/FramingState.h"

#include <algorithm>

namespace pictavo {

namespace {

// Files of an older version stored a blurred background as a kind of its own; it is the
// wallpaper background with a blur now, its wallpaper choice mapped onto the current sources.
void convertBlurredBackground(FramingState &s) {
    constexpr std::int64_t oldBlurredKind = 4;
    if (s.kind != oldBlurredKind)
        return;
    s.kind = 3; // wallpaper
    if (s.blur < 0.5)
        s.blur = 40;
    if (s.wallpaper == 1) {
        s.wallpaper = -1;
    } else if (s.wallpaper == 2) {
        s.wallpaper = -1;
        s.brightness = -0.4;
    } else {
        s.wallpaper = 0;
    }
}

} // namespace

void CanvasView::restore(const EditablePayload &payload) {
    // The card: background, outlines, corners, shadows, crop, tilt, colour adjustment and
    // halftone, each value brought into range. Without its own shadow list a document gets the
    // one shadow its single strength stands for; the payload's list replaces it when present.
    FramingState state = payload.framing();
    convertBlurredBackground(state);
    document_.framing.applyFramingState(state);
    document_.setCardOriginalBasePNG(payload.baseImageOriginalPNG);
    document_.cachedBalancedRect.reset();
    autoBalance_.invalidate();
    refreshCard(CardRefresh::relayout);

    // The content, with no relayout: the annotations, the card's layer among them, the counter
    // numbering; nothing selected and nothing being drawn.
    document_.setAnnotations(payload.annotations);
    document_.framing.cardLayerIndex = std::clamp<std::int64_t>(
        payload.cardLayerIndex, 0, std::int64_t(document_.annotations().size()));
    document_.counterStartNumbers = payload.counterStartNumbers;
    document_.counterPositionOrder = payload.counterPositionOrder;
    document_.setSelection({});
    view_.current.reset();
    view_.buildingLeader.reset();
    view_.penPoints.clear();
    view_.penPreview.reset();
    refresh();
}

} // namespace pictavo
