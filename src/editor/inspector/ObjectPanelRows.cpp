#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "editor/inspector/AlignSection.h"
#include "editor/inspector/EasingCurveActions.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2KeyStrip.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/inspector/IV2StackLayout.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace pictavo::InspectorBuild {

namespace {

// The easing actions on the current canvas with the inspector's easing state.
void withEasing(AnnotationInspector &in, const std::function<void(EasingCurveActions &)> &f) {
    CanvasView *c = in.canvas();
    if (!c)
        return;
    EasingCurveActions easing(*c);
    easing.easingTarget = in.easingTarget;
    easing.motionScopeAll = in.motionScopeAll;
    easing.motionSegIdx = in.motionSegIdx;
    QPointer<AnnotationInspector> weak(&in);
    easing.hooks.deselectPresets = [weak] {
        if (weak)
            if (auto *seg = weak->rows().as<IV2Seg>("easingSeg"))
                seg->setSelectedSegment(-1);
    };
    easing.hooks.editEasing = in.hooks().editEasing;
    // The section is brought to the segment picked now: the inspector holds it first, and the
    // section's own choice (a segment past the keys is clamped) is the one kept.
    easing.hooks.updateEasingSection = [weak, &easing, update = in.hooks().updateEasingSection] {
        if (!weak)
            return;
        weak->motionSegIdx = easing.motionSegIdx;
        if (update)
            update();
        easing.motionSegIdx = weak->motionSegIdx;
    };
    f(easing);
    in.motionSegIdx = easing.motionSegIdx;
}

} // namespace

void objectPanel(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);

    in.append(in.accordionHeader(QStringLiteral("プリセット")), "rowPresetHeader");
    for (const char *row : {"rowShapePreset", "rowLinePreset", "rowAnnoPreset"})
        if (QWidget *w = r.get(row); w && w->layout() && w->layout()->count() > 0)
            w->layout()->itemAt(0)->widget()->hide();

    // The lead zone: the kind pickers, one of which shows at a time.
    // Hidden pickers take neither room nor spacing (a negative spacer after a hidden row would
    // eat into the row shown).
    auto *lead = new QWidget;
    auto *ll = new IV2StackLayout(lead);
    ll->setSpacing(12);
    for (const char *name :
         {"rowShapeKind", "rowLineKind", "rowMosaicStyle", "rowCounterGroup", "rowMagKind",
          "rowCounterShape", "rowCounterNumStyle", "rowCalloutShape"}) {
        if (QWidget *w = r.get(name)) {
            ll->addWidget(w);
            const std::string n = name;
            if (n == "rowCounterGroup" || n == "rowMagKind" || n == "rowCounterShape")
                ll->setCustomSpacing(w, 4);
        }
    }
    in.append(lead, "objectLeadZone");

    // The object section, filled by the card builder from the object layout.
    auto *section = new QWidget;
    section->setFixedWidth(InspectorRows::panelWidth);
    in.append(section, "objectSection");
    if (Defaults *defaults = in.defaults()) {
        in.iv2Object =
            std::make_unique<IV2PanelBuilder>(section, InspectorRows::panelWidth, *defaults);
        in.iv2Object->keyedParamsProvider = [weak] {
            std::set<QString> keys;
            CanvasView *c = weak ? weak->canvas() : nullptr;
            if (!c)
                return keys;
            if (const auto a = c->queries().selectedAnnotation())
                for (const auto &p : a->animatedParams)
                    keys.insert(QString::fromStdString(p));
            return keys;
        };
        // A rebuild (a chip click, a pin) moves the cards without an inspector pass: the picker's
        // pinned header follows once they are laid out, and a chip just opened is brought into
        // sight at the bottom.
        in.iv2Object->onAfterRebuild = [weak] {
            if (!weak)
                return;
            QTimer::singleShot(0, weak.data(), [weak] {
                if (weak && weak->hooks().updateObjectStickyPosition)
                    weak->hooks().updateObjectStickyPosition();
            });
        };
        in.iv2Object->onChipSelected = [weak] {
            if (weak && weak->hooks().scrollInspectorToBottom)
                weak->hooks().scrollInspectorToBottom();
        };
    }

    // The alignment of a multiple selection: its card carries the title, so it has no heading.
    auto *align = new AlignSection(nullptr);
    align->align = [weak](Alignment::Mode mode) -> std::int64_t {
        CanvasView *c = weak ? weak->canvas() : nullptr;
        return c ? c->align(mode) : 0;
    };
    align->updateInspectorMode = [weak] {
        if (weak)
            weak->updateInspectorMode();
    };
    align->focusCanvas = [weak] {
        if (weak)
            weak->focusCanvas();
    };
    in.append(align, "alignSection");

    for (auto [name, title] :
         {std::pair{"rowShapeParamDivider", "形状"}, std::pair{"rowImageDivider", "画像"},
          std::pair{"rowKnockoutDivider", "型抜き"}, std::pair{"rowEasingDivider", "イージング"}})
        in.append(in.accordionHeader(QString::fromUtf8(title)), name);

    // Keyframe easing.
    auto *strip = r.add("motionStrip", new IV2KeyStrip);
    strip->setFixedSize(InspectorRows::rowWidth, 40);
    strip->onSelectSegment = [weak](int i) {
        if (weak)
            withEasing(*weak, [i](EasingCurveActions &e) { e.motionSegmentPicked(i); });
    };
    in.append(strip);
    auto *segLabel = r.add("motionSegLabel", new QLabel);
    segLabel->setFont(EditorTheme::font(12, QFont::DemiBold));
    IV2::setTextColour(segLabel, IV2::textPrimary());
    auto *segName = r.add("motionSegName", new QLabel);
    segName->setFont(EditorTheme::font(10.5));
    IV2::setTextColour(segName, IV2::textTertiary());
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(segLabel);
    hl->addStretch(1);
    hl->addWidget(segName);
    header->setFixedWidth(InspectorRows::rowWidth);
    in.append(header, "rowMotionHeader");
    auto *ease = r.add(
        "easingSeg",
        in.segments({"リニア", "イーズイン", "イーズアウト", "イーズ両方"}, [weak](int) {
            if (weak && weak->hooks().objectAction)
                weak->hooks().objectAction("easingSegChanged",
                                           weak->rows().as<IV2Seg>("easingSeg")->selectedSegment(),
                                           weak->rows().get("easingSeg"));
        }));
    ease->setFixedWidth(InspectorRows::rowWidth);
    in.append(ease, "rowEasingSeg");
    auto *curve = r.add("easingCurve", new KeyframeCurveEditor);
    curve->setFixedSize(InspectorRows::rowWidth, 170);
    curve->model().onBegin = [weak] {
        if (weak)
            withEasing(*weak, [](EasingCurveActions &e) { e.onBegin(); });
    };
    curve->model().onChange = [weak](const std::vector<double> &cp) {
        if (weak)
            withEasing(*weak, [&cp](EasingCurveActions &e) { e.onChange(cp); });
    };
    in.append(curve, "rowEasingCurve");
    auto *scope = r.add("motionScopeSeg", in.segments({"この区間", "全区間"}, [weak](int i) {
        if (!weak)
            return;
        weak->motionScopeAll = i == 1;
        if (weak->hooks().objectAction)
            weak->hooks().objectAction("motionScopeChanged", i, weak->rows().get("motionScopeSeg"));
    }));
    scope->setSelectedSegment(0);
    scope->setFixedWidth(130);
    in.append(InspectorRows::labelRow(QStringLiteral("適用範囲"), scope), "rowMotionScope");
    in.append(IV2::note(QStringLiteral("◆=値のスナップショット、バー=つなぎ方。カスタムはカーブの"
                                       "制御点で調整できます。"),
                        10, InspectorRows::rowWidth),
              "rowMotionNote");
    for (const char *hidden : {"motionStrip", "rowMotionHeader", "easingSeg", "easingCurve",
                               "rowMotionScope", "rowMotionNote"})
        r.setVisible(hidden, false);

    // The master shadow switch keeps the shadow parameters.
    QAbstractButton *shadow = r.add("shadowOnToggle", in.toggle(nullptr));
    QObject::disconnect(shadow, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(shadow, &QAbstractButton::clicked, shadow, [weak, shadow] {
        if (weak && weak->hooks().objectAction)
            weak->hooks().objectAction("shadowsOnToggled", shadow->isChecked(), shadow);
    });
    in.append(InspectorRows::smallToggleRow(QStringLiteral("有効"), shadow,
                                            QStringLiteral("影の一括 ON/OFF (パラメータは保持)")),
              "rowShadowOn");
}

} // namespace pictavo::InspectorBuild
