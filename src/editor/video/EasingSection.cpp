/*
 * Connects the easing rows of the inspector to one keyframe segment of the document. `plan` works
 * out from the selection and the timeline what to show, `show` writes that into the rows and
 * stores the segment as `easingTarget`, and `easeChosen` later edits whatever target was stored.
 * So `show` has to run after a selection change before a choice is handled. Row widgets are filled
 * only if their lookup by name succeeds.
 */
#include "editor/video/EasingSection.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/KeyframeEasing.h"
#include "editor/inspector/AnnotationInspector.h"
#include "foundation/Localization.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2KeyStrip.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"

#include <QLabel>
#include <algorithm>

namespace pictavo {

// The segment is not part of the key, so stepping between segments refreshes the widgets without a
// rebuild.
QString EasingSection::Plan::layoutKey() const {
    return QString::fromLatin1(shown ? "true" : "false") + QLatin1Char('|') +
           QString::number(target) + QLatin1Char('|') + QString::number(times.size());
}

EasingSection::Plan EasingSection::plan(bool videoMode, const std::vector<Annotation> &list,
                                        const std::set<std::int64_t> &selection,
                                        std::optional<KeyRef> timelineKey, std::int64_t segment) {
    Plan p;
    // The timeline's key wins over the selection; with several annotations selected and no
    // timeline key the target stays −1 and the section is hidden.
    if (videoMode) {
        if (timelineKey)
            p.target = timelineKey->first;
        else if (selection.size() == 1)
            p.target = *selection.begin();
    }
    if (p.target >= 0 && std::size_t(p.target) < list.size())
        for (const AnimKeyframe &k : list[std::size_t(p.target)].animKeys)
            p.times.push_back(k.t);
    p.shown = videoMode && p.times.size() >= 2;
    if (timelineKey && timelineKey->first == p.target)
        segment = timelineKey->second;
    // There is one segment fewer than keys: with 4 keys the range is 0 … 2, so picking the last
    // key (3) edits segment 2. The cast to signed comes before the subtraction, since 0 − 2
    // unsigned would wrap to a huge bound.
    const std::int64_t last = std::max<std::int64_t>(std::int64_t(p.times.size()) - 2, 0);
    p.segment = std::clamp<std::int64_t>(segment, 0, last);
    return p;
}

std::vector<double> EasingSection::currentCurve(const CanvasDocument &doc, std::int64_t index,
                                                std::int64_t key) {
    if (auto cp = KeyframeEasing::keyframeEaseCP(doc, index, key))
        return *cp;
    KeyframeEase ease = KeyframeEase::linear;
    const auto &list = doc.annotations();
    if (index >= 0 && std::size_t(index) < list.size() && key >= 0 &&
        std::size_t(key) < list[std::size_t(index)].animKeys.size())
        ease = list[std::size_t(index)].animKeys[std::size_t(key)].ease;
    const auto row = KeyframeEasing::presetControlPoints(ease);
    return {row.begin(), row.end()};
}

const char *EasingSection::easeLabelSource(int code) {
    switch (code) {
    case 0:
        return "リニア";
    case 1:
        return "イーズイン";
    case 2:
        return "イーズアウト";
    case 3:
        return "イーズ両方";
    default:
        return "カスタム";
    }
}

void EasingSection::show(AnnotationInspector &in, const CanvasDocument &doc, const Plan &plan,
                         QString &lastLayoutKey) {
    in.motionSegIdx = plan.segment;
    in.easingTarget =
        plan.shown ? std::optional<KeyRef>(KeyRef{plan.target, plan.segment}) : std::nullopt;
    InspectorRowRegistry &rows = in.rows();
    for (const char *row : {"motionStrip", "rowMotionHeader", "rowEasingSeg", "rowEasingCurve",
                            "rowMotionScope", "rowMotionNote"})
        rows.setVisible(row, plan.shown);
    // The indexing below has no bounds checks: shown means at least two keys and a segment of at
    // most count − 2. That holds only while `doc` still has the annotations the plan was made
    // from.
    if (plan.shown) {
        if (auto *strip = rows.as<IV2KeyStrip>("motionStrip")) {
            strip->keys = plan.times;
            strip->selectedSegment = int(plan.segment);
            strip->update();
        }
        if (auto *label = rows.as<QLabel>("motionSegLabel"))
            label->setText(LE(QStringLiteral("区間 %d → %d"), plan.segment + 1, plan.segment + 2));
        const auto custom = KeyframeEasing::keyframeEaseCP(doc, plan.target, plan.segment);
        const int code = int(
            doc.annotations()[std::size_t(plan.target)].animKeys[std::size_t(plan.segment)].ease);
        // A curve with its own points passes −1, whatever its `ease` code says, and so falls to
        // the default label "カスタム".
        if (auto *name = rows.as<QLabel>("motionSegName"))
            name->setText(LE(QString::fromUtf8(easeLabelSource(custom ? -1 : code))));
        if (auto *seg = rows.as<IV2Seg>("easingSeg"))
            seg->setSelectedSegment(custom ? -1 : code);
        if (auto *curve = rows.as<KeyframeCurveEditor>("easingCurve"))
            curve->setControlPoints(currentCurve(doc, plan.target, plan.segment));
    }
    // Runs for a hidden plan too, so hiding the section changes the key and reflows the panel
    // once.
    const QString key = plan.layoutKey();
    if (key == lastLayoutKey)
        return;
    lastLayoutKey = key;
    if (in.iv2Object)
        in.iv2Object->rebuild(in.iv2Object->currentLayout(), in.iv2Object->currentContext());
}

// `segment` is the picked ease code here, not a key segment; the keyframe comes from
// `easingTarget`.
bool EasingSection::easeChosen(AnnotationInspector &in, CanvasView &canvas, int segment) {
    const auto ease = KeyframeEaseInfo::fromRaw(segment);
    if (!in.easingTarget || !ease)
        return false;
    // A copy, so the loop below keeps its target even if `easingTarget` changes during the writes.
    const auto [index, key] = *in.easingTarget;
    CanvasDocument &doc = canvas.document();
    KeyframeEasing::writeKeyframeEase(doc, index, key, *ease, true);
    const auto &list = doc.annotations();
    // With 4 keys and key 1 as the target, the writes go to 1, then 0 and 2.
    if (in.motionScopeAll && index >= 0 && std::size_t(index) < list.size()) {
        const std::size_t keys = list[std::size_t(index)].animKeys.size();
        // The last keyframe begins no segment.
        for (std::size_t j = 0; j + 1 < keys; ++j)
            if (std::int64_t(j) != key)
                KeyframeEasing::writeKeyframeEase(doc, index, std::int64_t(j), *ease, true);
    }
    const auto row = KeyframeEasing::presetControlPoints(*ease);
    if (auto *curve = in.rows().as<KeyframeCurveEditor>("easingCurve"))
        curve->setControlPoints({row.begin(), row.end()});
    if (auto *name = in.rows().as<QLabel>("motionSegName"))
        name->setText(LE(QString::fromUtf8(easeLabelSource(segment))));
    return true;
}

} // namespace pictavo
