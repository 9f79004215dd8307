#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "editor/inspector/CurveHistogram.h"
#include "editor/inspector/ToneCurveActions.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>

namespace pictavo::InspectorBuild {

namespace {

struct ColourPanel {
    QWidget *section;
    TabPanelContainer *container;
    InspectorTabBar *tabs;
};

ColourPanel colourPanel(AnnotationInspector &in, const std::array<const char *, 4> &sliders,
                        const char *curveName, std::function<void()> reset) {
    std::vector<QWidget *> rows;
    for (const char *name : sliders)
        rows.push_back(in.slider(name));
    QWidget *slidersTab = InspectorRows::fullColumn(rows, 12);
    auto *curve = in.rows().add(curveName, new ToneCurveView);
    curve->setFixedSize(InspectorRows::rowWidth, 176);
    auto *resetButton = new QPushButton(LE("リセット"));
    resetButton->setFont(EditorTheme::font(11)); // the small control size of a push button
    QObject::connect(resetButton, &QPushButton::clicked, resetButton, std::move(reset));
    auto *resetRow = new QWidget;
    auto *rl = new QHBoxLayout(resetRow);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addStretch(1);
    rl->addWidget(resetButton);
    resetRow->setFixedWidth(InspectorRows::rowWidth);
    QWidget *curveTab = InspectorRows::fullColumn({curve, resetRow}, 8);
    auto *tabs = new InspectorTabBar({QStringLiteral("基本"), QStringLiteral("トーンカーブ")},
                                     InspectorRows::rowWidth, false);
    auto *container =
        new TabPanelContainer({slidersTab, curveTab}, InspectorRows::rowWidth, nullptr, 14);
    container->show(0);
    tabs->select(0);
    return {InspectorRows::fullColumn({tabs, container}, 12), container, tabs};
}

} // namespace

void updateCurveHistogram(AnnotationInspector &in) {
    auto *curve = in.rows().as<ToneCurveView>("videoToneCurve");
    if (!curve)
        return;
    CanvasView *c = in.canvas();
    curve->histogram =
        c ? CurveHistogram::compute(c->document().image().cgImage) : std::vector<float>{};
    curve->update();
}

void syncVideoColorSliders(AnnotationInspector &in) {
    // Rows not built yet are not built for this: the build's own pass loads them.
    if (!in.isBuilt())
        return;
    CanvasView *c = in.canvas();
    const auto &hooks = in.hooks();
    std::optional<ColorAdjustment> video = hooks.videoColor ? hooks.videoColor() : std::nullopt;
    if (!video && !c)
        return;
    const ColorAdjustment adj = video ? *video : c->document().framing.imageColor;
    const std::pair<const char *, double> sliders[] = {{"colorBrightLS", adj.brightness},
                                                       {"colorContrastLS", adj.contrast},
                                                       {"colorSaturLS", adj.saturation},
                                                       {"colorTempLS", adj.temperature}};
    for (const auto &[name, value] : sliders)
        if (auto *s = in.rows().as<LabeledSlider>(name))
            s->setValue(value * 100);
    if (auto *curve = in.rows().as<ToneCurveView>("videoToneCurve")) {
        const ToneCurveActions::Curve shown =
            adj.curve.empty() ? ToneCurveActions::identity() : adj.curve;
        if (curve->points() != shown) {
            curve->setPoints(shown);
            curve->update();
        }
    }
    // The histogram is drawn on the curve tab only; choosing that tab computes it afresh.
    auto *tabs = in.rows().as<InspectorTabBar>("colorPanelTabs");
    if (tabs && tabs->selected() == 1)
        updateCurveHistogram(in);
}

void colourPanels(AnnotationInspector &in) {
    QPointer<AnnotationInspector> weak(&in);
    auto undoStep = [weak] {
        if (weak && weak->canvas())
            weak->canvas()->recordUndo();
    };
    auto edited = [weak] {
        if (weak && weak->hooks().refreshEditedMark)
            weak->hooks().refreshEditedMark();
    };

    // The document's colour.
    ColourPanel doc =
        colourPanel(in, {"colorBrightLS", "colorContrastLS", "colorSaturLS", "colorTempLS"},
                    "videoToneCurve", [weak] {
                        if (weak)
                            ToneCurveActions::videoCurveResetPressed(*weak);
                    });
    auto *docCurve = in.rows().as<ToneCurveView>("videoToneCurve");
    docCurve->model().onBegin = undoStep;
    docCurve->model().onChanged = [weak](const ToneCurveModel::Points &points) {
        if (weak)
            ToneCurveActions::setDocumentCurve(*weak, points);
    };
    docCurve->model().onCommit = edited;
    in.rows().add("colorPanelContainer", doc.container);
    in.rows().add("colorPanelTabs", doc.tabs);
    doc.tabs->onSelect = [weak, container = QPointer(doc.container)](int i) {
        if (container)
            container->show(i);
        // The curve tab shows the histogram of what the canvas shows now.
        if (i == 1 && weak)
            updateCurveHistogram(*weak);
    };
    in.append(doc.section, "videoColorSection");

    // The selected video clips' colour.
    ColourPanel clip = colourPanel(
        in, {"clipColorBrightLS", "clipColorContrastLS", "clipColorSaturLS", "clipColorTempLS"},
        "clipToneCurve", [weak] {
            if (weak)
                ToneCurveActions::clipCurveResetPressed(*weak);
        });
    auto *clipCurve = in.rows().as<ToneCurveView>("clipToneCurve");
    clipCurve->model().onBegin = undoStep;
    clipCurve->model().onChanged = [weak](const ToneCurveModel::Points &points) {
        CanvasView *c = weak ? weak->canvas() : nullptr;
        if (!c)
            return;
        const auto stored =
            ToneCurveActions::isIdentity(points) ? ToneCurveActions::Curve{} : points;
        const QScopedValueRollback coalescing(c->document().coalescingEdit, true);
        c->styles().apply(false, [&stored](Annotation &a) {
            if (!a.videoObjectPath.isEmpty())
                a.clipColorCurve = stored;
        });
    };
    clipCurve->model().onCommit = edited;
    clip.tabs->onSelect = [container = QPointer(clip.container)](int i) {
        if (container)
            container->show(i);
    };
    in.append(clip.section, "rowClipColor");
}

} // namespace pictavo::InspectorBuild
