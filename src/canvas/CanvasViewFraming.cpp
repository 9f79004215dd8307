/*
 * Changes how the card and its surroundings are framed, and redraws what the change touched. Most
 * setters hand document_.framing to a CardSetters function, which makes the change and answers
 * with a CardRefresh; refreshCard then does as much work as that answer asks for. Choosing a new
 * background fill or a canvas size mode ends an open text entry first. Where kept pictures or a
 * kept balance depend on the changed value, they are dropped before the refresh, so the redraw
 * can't reuse them. The last methods change framed objects, image balance and stacking order, and
 * redraw only when the edit reports a change.
 */
#include "canvas/CanvasView.h"

#include "canvas/interaction/Arrangement.h"
#include "canvas/interaction/CardDragSteps.h"
#include "canvas/interaction/CropDrag.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardShadows.h"

namespace pictavo {

namespace {

// Ends an in-canvas text entry first, so that typed text belongs to the state before the fill.
void commitText(CanvasDocument &doc) {
    // The hook may be unset, in which case there is no entry to end from here.
    if (doc.commitTextField)
        doc.commitTextField();
}

} // namespace

void CanvasView::setBgPadding(double padding) {
    refreshCard(CardSetters::setBgPadding(document_.framing, padding));
}

void CanvasView::setBgOpacity(double opacity) {
    refreshCard(CardSetters::setBgOpacity(document_.framing, opacity));
}

// CardDragSteps works on the whole document and its call yields no CardRefresh here, so a full
// relayout is asked for each time.
void CanvasView::setBgRotation(double radians) {
    CardDragSteps::setBgRotation(document_, radians);
    refreshCard(CardRefresh::relayout);
}

void CanvasView::setBgYaw(double radians) {
    // Filled in by the lambda below. Starting from none means that a tilt that is not applied
    // causes no refresh.
    CardRefresh r = CardRefresh::none;
    keepingAnnotationsAnchored([&] {
        r = CardPlacement::changeTilt(document_.framing, CardPlacement::TiltAxis::yaw, radians);
    });
    // The refresh waits until keepingAnnotationsAnchored has returned, so that it shows the tilt
    // together with what the wrapper did to the annotations.
    refreshCard(r);
}

void CanvasView::setBgPitch(double radians) {
    CardRefresh r = CardRefresh::none;
    // Same pattern as the yaw: the change runs inside the wrapper, its refresh after it.
    keepingAnnotationsAnchored([&] {
        r = CardPlacement::changeTilt(document_.framing, CardPlacement::TiltAxis::pitch, radians);
    });
    refreshCard(r);
}

void CanvasView::setBgDepth(double depth) {
    refreshCard(CardSetters::setBgDepth(document_.framing, depth));
}

void CanvasView::setBgColor(const Color &color) {
    commitText(document_);
    refreshCard(CardSetters::setBgColor(document_.framing, color));
}

void CanvasView::setBgLinearGradient(std::int64_t index) {
    commitText(document_);
    refreshCard(CardSetters::setBgLinearGradient(document_.framing, index));
}

void CanvasView::setBgLinearGradientStops(std::vector<GradientStop> stops) {
    commitText(document_);
    refreshCard(CardSetters::setBgLinearGradientStops(document_.framing, std::move(stops)));
}

void CanvasView::setBgGradient(std::int64_t index) {
    commitText(document_);
    refreshCard(CardSetters::setBgGradient(document_.framing, index));
}

void CanvasView::setBgMesh(std::optional<MeshSpec> mesh) {
    commitText(document_);
    refreshCard(CardSetters::setBgMesh(document_.framing, std::move(mesh)));
}

void CanvasView::setBgRatio(double ratio) {
    // The canvas size is worked out before the framing changes, so the setter gets the size that
    // the old ratio gave.
    refreshCard(CardSetters::setBgRatio(document_.framing, ratio, document_.layout().canvas));
}

void CanvasView::setBgSizeMode(bool fixed) {
    commitText(document_);
    // The current canvas size goes along as the state to start from when the mode is switched.
    refreshCard(CardSetters::setBgSizeMode(document_.framing, fixed, document_.layout().canvas));
}

void CanvasView::setBgFixedSize(std::optional<double> width, std::optional<double> height) {
    commitText(document_);
    refreshCard(
        CardSetters::setBgFixedSize(document_.framing, width, height, document_.layout().canvas));
}

void CanvasView::bumpSizeIfTight() {
    refreshCard(CardSetters::bumpSizeIfTight(document_.framing, document_.effectiveContentRect(),
                                             document_.layout().canvas,
                                             document_.videoTime.has_value()));
}

// Sets all four edges at once; an edge that should stay must be passed with its present value.
void CanvasView::setBgCrop(double top, double bottom, double left, double right) {
    // Copied so that the result can be compared: an edit that leaves the framing equal keeps the
    // cropped pictures and skips the relayout.
    const CanvasFraming before = document_.framing;
    CropDrag::setBgCrop(document_, top, bottom, left, right);
    if (document_.framing == before)
        return;
    // These pictures were cut for the old crop, so they go before the relayout draws the card
    // again.
    caches_.cardImages.dropCrop();
    refreshCard(CardRefresh::relayout);
}

void CanvasView::commitCrop() {
    refreshCard(CardSetters::commitCrop(document_.framing));
}

// Asks for a crop of the left edge alone: with left = 40 the request is top 0, bottom 0, left 40,
// right 0, which replaces earlier values at the other three edges. The crop is written with the
// card's crop mode on, and the mode is left afterwards.
void CanvasView::cardCropExit(double left) {
    pointer_.cropMode = CropTarget{CropTarget::Kind::card};
    setBgCrop(0, 0, left, 0);
    // Leaving the card's crop mode releases the frozen canvas size and reports the resize.
    if (pointer_.exitCropMode)
        pointer_.exitCropMode();
    // Needed even though setBgCrop may have refreshed already: it returns early on an unchanged
    // framing, and the canvas size is released only after it ran.
    refreshCard(CardRefresh::relayout);
}

void CanvasView::setBgAutoBalance(bool on) {
    const CardRefresh r = CardSetters::setBgAutoBalance(document_.framing, on);
    // The kept rectangle, the balanced pictures and the state of autoBalance_ all stem from the
    // old setting. They are dropped together, even when the switch already stood at this value.
    document_.cachedBalancedRect.reset();
    caches_.cardImages.dropBalance();
    autoBalance_.invalidate();
    refreshCard(r);
}

void CanvasView::applyBackgroundSettings(const BackgroundSettings &settings) {
    // The qualified name picks the free function of the namespace; without it the lookup would
    // stop at this member of the same name.
    const CardRefresh r = pictavo::applyBackgroundSettings(document_.framing, settings);
    document_.cachedBalancedRect.reset();
    caches_.cardImages.dropBalance();
    autoBalance_.invalidate();
    refreshCard(r);
}

void CanvasView::setBgInsetWidth(Outline which, double width) {
    // The width is applied first, because the check below measures the framing with the new
    // outline in it.
    refreshCard(CardSetters::setBgInsetWidth(document_.framing, which, width));
    if (document_.framing.bgSizeMode)
        bumpSizeIfTight();
}

void CanvasView::setBgInsetColor(Outline which, const std::optional<Color> &color) {
    refreshCard(CardSetters::setBgInsetColor(document_.framing, which, color));
}

void CanvasView::setBgInsetGradientStops(Outline which, std::vector<GradientStop> stops) {
    commitText(document_);
    refreshCard(CardSetters::setBgInsetGradientStops(document_.framing, which, std::move(stops)));
}

void CanvasView::setBgInsetMesh(Outline which, std::int64_t index) {
    commitText(document_);
    refreshCard(CardSetters::setBgInsetMesh(document_.framing, which, index));
}

void CanvasView::setBgInsetMeshSpec(Outline which, std::optional<MeshSpec> mesh) {
    commitText(document_);
    refreshCard(CardSetters::setBgInsetMeshSpec(document_.framing, which, std::move(mesh)));
}

void CanvasView::setBgInsetBlur(Outline which, double blur) {
    const CardRefresh r = CardSetters::setBgInsetBlur(document_.framing, which, blur);
    // Emptied even when the value was refused, so that the pictures are made again.
    caches_.cardImages.dropBlurredSources();
    // A refused value answers none, which is raised to redraw here; a stronger answer is passed on
    // as it is.
    refreshCard(r == CardRefresh::none ? CardRefresh::redraw : r);
}

QColor CanvasView::screenshotEdgeColor() {
    // Answered through the card's picture cache, which is why this method is not const.
    return caches_.cardImages.screenshotEdgeColor(document_);
}

void CanvasView::setBgShadowFull(const std::function<void(ShadowSpec &)> &mutate) {
    refreshCard(CardShadows::setBgShadowFull(document_.framing, mutate));
}

void CanvasView::setBgHalftone(const std::function<void(HalftoneSpec &)> &mutate) {
    refreshCard(CardSetters::setBgHalftone(document_.framing, mutate));
}

void CanvasView::setBgFrame(FrameStyle style) {
    refreshCard(CardSetters::setBgFrame(document_.framing, style));
}

void CanvasView::setBgIpadLandscape(bool landscape) {
    refreshCard(CardSetters::setBgIpadLandscape(document_.framing, landscape));
}

bool CanvasView::setObjectFrame(FrameStyle style, std::optional<std::int64_t> colorIndex) {
    const bool changed = ObjectFraming::setObjectFrame(document_, style, colorIndex);
    // Observers of the style hear of it only after a real change, and after the refresh was asked
    // for.
    if (changed) {
        refresh();
        if (pointer_.onStyleLiveUpdate)
            pointer_.onStyleLiveUpdate();
    }
    return changed;
}

// The result is handed back whole, so that a caller can tell a refusal or an unchanged state from
// a change; only a change redraws.
ObjectFraming::BalanceResult CanvasView::setImageBalance(bool on) {
    const ObjectFraming::BalanceResult result = ObjectFraming::setImageBalance(document_, on);
    if (result == ObjectFraming::BalanceResult::changed)
        refresh();
    return result;
}

void CanvasView::bringSelectionToFront() {
    if (Arrangement::reorderSelectionBlock(document_, Arrangement::ReorderOp::toFront))
        refresh();
}

} // namespace pictavo
