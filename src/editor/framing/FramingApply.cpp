/*
 * Applies a framing preset to the canvas, captures the current framing as a preset and moves the
 * card for debug commands. A preset is first cleared of non-finite numbers, then its plain fields
 * are set in one pass. Roll, yaw and pitch follow as separate card changes that keep annotations
 * anchored, then light and shadows. Applying and moving both end by refreshing the framing
 * controls through a hook, if one is set.
 */
#include "editor/framing/FramingApply.h"

#include "canvas/CanvasView.h"
#include "canvas/layout/CardPlacement.h"
#include "document/payload/FramingState.h"
#include "document/presets/PresetStore.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictavo {

namespace {

// An empty list passes, so a colour without components is not replaced.
bool finite(const std::vector<double> &values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finite(const ShadowSpec &s) {
    return finite(s.color) &&
           finite({s.opacity, s.offsetX, s.offsetY, s.blur, s.spread, s.grain, s.taper});
}

// `preset` with every number that is not finite replaced by the canvas's own value (`current`),
// so that a broken preset leaves those fields as they were.
FramingPreset withFiniteNumbers(FramingPreset preset, const FramingPreset &current) {
    // Pointers to members let one loop check all the scalars. A double added to FramingPreset is
    // unprotected until it is listed here and the array size is raised.
    static constexpr std::array<double FramingPreset::*, 21> scalars = {
        &FramingPreset::padding,    &FramingPreset::inset,         &FramingPreset::corner,
        &FramingPreset::shadow,     &FramingPreset::alignX,        &FramingPreset::alignY,
        &FramingPreset::ratio,      &FramingPreset::edgeMargin,    &FramingPreset::blur,
        &FramingPreset::panX,       &FramingPreset::panY,          &FramingPreset::brightness,
        &FramingPreset::rotation,   &FramingPreset::shadowOpacity, &FramingPreset::yaw,
        &FramingPreset::pitch,      &FramingPreset::depth,         &FramingPreset::lightBrightness,
        &FramingPreset::glossiness, &FramingPreset::offsetX,       &FramingPreset::offsetY};
    for (double FramingPreset::*field : scalars)
        if (!std::isfinite(preset.*field))
            preset.*field = current.*field;
    if (!finite(preset.bgColor))
        preset.bgColor = current.bgColor;
    if (!finite(preset.insetColor))
        preset.insetColor = current.insetColor;
    // Lists are replaced whole: one NaN radius discards all the preset's radii. An absent list
    // counts as valid and stays absent.
    if (preset.cornerRadii && !finite(*preset.cornerRadii))
        preset.cornerRadii = current.cornerRadii;
    if (preset.shadowSpecs && !std::all_of(preset.shadowSpecs->begin(), preset.shadowSpecs->end(),
                                           [](const ShadowSpec &s) { return finite(s); }))
        preset.shadowSpecs = current.shadowSpecs;
    return preset;
}

} // namespace

FramingPreset FramingApply::currentFraming(const QString &name) const {
    return FramingPreset::from(canvas_.document().framing.currentFramingState(), name,
                               canvas_.lightBrightness, canvas_.glossiness);
}

void FramingApply::applyFraming(const FramingPreset &raw) {
    CanvasDocument &doc = canvas_.document();
    CanvasFraming &f = doc.framing;
    // The fallback values are read before anything is changed. With a canvas padding of 40, a
    // preset whose padding is NaN keeps 40 and still applies its other fields.
    const FramingPreset p = withFiniteNumbers(raw, currentFraming(raw.name));

    // The plain fields in one pass; rotation and tilt keep their values here and turn the card
    // below, with the annotations anchored.
    FramingState s = f.currentFramingState();
    // p.apply may overwrite the angles, so the old ones are put back after it. Otherwise the card
    // would already be turned before changeRoll and changeTilt run, outside the anchoring.
    const double rotation = s.rotation, yaw = s.yaw, pitch = s.pitch;
    p.apply(s, videoMode());
    s.rotation = rotation;
    s.yaw = yaw;
    s.pitch = pitch;
    // A negative depth becomes 0.
    s.depth = std::max(p.depth, 0.0);
    // Tests the mode the canvas had before this state is applied; outside it no fixed canvas size
    // is carried over.
    if (!f.bgSizeMode) {
        s.canvasW = 0;
        s.canvasH = 0;
    }
    f.applyFramingState(s);

    // The content rectangle is found afresh for the new look.
    doc.cachedBalancedRect.reset();
    // Both cached results must be dropped before the relayout, or the new look could be laid out
    // around the old content rectangle.
    canvas_.autoBalance().invalidate();
    canvas_.refreshCard(CardRefresh::relayout);

    // The change runs inside the anchoring call and returns the refresh it needs; that refresh
    // follows once anchoring is finished. Each turn completes this way before the next starts.
    const auto anchoredChange = [&](const std::function<CardRefresh()> &change) {
        CardRefresh refresh = CardRefresh::none;
        canvas_.keepingAnnotationsAnchored([&] { refresh = change(); });
        canvas_.refreshCard(refresh);
    };
    anchoredChange(
        [&] { return CardPlacement::changeRoll(f, doc.effectiveContentRect(), p.rotation); });
    canvas_.setBgShadowOpacity(p.shadowOpacity);
    anchoredChange(
        [&] { return CardPlacement::changeTilt(f, CardPlacement::TiltAxis::yaw, p.yaw); });
    anchoredChange(
        [&] { return CardPlacement::changeTilt(f, CardPlacement::TiltAxis::pitch, p.pitch); });
    canvas_.lightBrightness = p.lightBrightness;
    canvas_.glossiness = p.glossiness;
    // A preset without shadow specs leaves the canvas's current ones in place, whereas one without
    // a shadow switch turns shadows on.
    if (p.shadowSpecs)
        canvas_.setBgShadowSpecsDirect(*p.shadowSpecs);
    canvas_.setBgShadowsOn(p.shadowsOn.value_or(true), false);
    // Light brightness and glossiness were assigned directly, so a redraw is requested once all
    // values are in place.
    canvas_.refreshCard(CardRefresh::redraw);
    refreshControls();
}

nlohmann::json FramingApply::debugSavePreset(const QString &name) {
    std::vector<FramingPreset> list = PresetStore::custom();
    // Appended without looking for the same name, so saving a name twice passes both entries to
    // the store.
    list.push_back(currentFraming(name));
    return {{"ok", PresetStore::saveCustom(list)}};
}

nlohmann::json FramingApply::debugApplyPreset(const QString &name) {
    if (const std::optional<FramingPreset> preset = PresetStore::find(name))
        applyFraming(*preset);
    return {{"ok", true}};
}

nlohmann::json FramingApply::debugMoveCard(double alignX, double alignY, double offsetX,
                                           double offsetY) {
    CanvasFraming &f = canvas_.document().framing;
    // A non-finite argument means "leave this value alone", so a caller can move one axis by
    // passing NaN for the others.
    const auto valid = [](double value, double current) {
        return std::isfinite(value) ? value : current;
    };
    // Works in two steps: the alignment is set and redrawn with zero offsets, then the offsets are
    // added and redrawn. The old offsets are saved before being zeroed; with bgOffsetX at 12 and a
    // NaN offsetX, the card ends at 12 again, not at 0.
    const auto move = [&] {
        const double keptX = f.bgOffsetX, keptY = f.bgOffsetY;
        f.bgAlignX = valid(alignX, f.bgAlignX);
        f.bgAlignY = valid(alignY, f.bgAlignY);
        f.bgOffsetX = 0;
        f.bgOffsetY = 0;
        canvas_.refreshCard(CardRefresh::redraw);
        f.bgOffsetX = valid(offsetX, keptX);
        f.bgOffsetY = valid(offsetY, keptY);
        canvas_.refreshCard(CardRefresh::redraw);
    };
    // With a selection the annotations travel with the card; otherwise they stay put.
    if (!canvas_.document().selection().empty())
        move();
    else
        canvas_.keepingAnnotationsAnchored(move);
    refreshControls();
    return {{"ok", true}};
}

void FramingApply::refreshControls() const {
    if (hooks_.refreshFramingControls)
        hooks_.refreshFramingControls();
}

} // namespace pictavo
