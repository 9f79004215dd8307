#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "editor/inspector/CurveHistogram.h"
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

// A curve counts as no curve only as exactly the straight diagonal.
bool curveIsIdentity(const std::vector<std::vector<double>> &points) {
    return points == std::vector<std::vector<double>>{{0, 0}, {1, 1}};
}

std::vector<std::vector<double>> curvePointLists(const ToneCurveModel::Points &points) {
    std::vector<std::vector<double>> out;
    for (const auto &p : points)
        out.push_back({p[0], p[1]});
    return out;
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
                        CanvasView *c = weak ? weak->canvas() : nullptr;
                        if (!c)
                            return;
                        c->recordUndo();
                        ColorAdjustment adj = c->document().framing.imageColor;
                        adj.curve.clear();
                        setImageColor(*c, adj);
                        if (auto *curve = weak->rows().as<ToneCurveView>("videoToneCurve"))
                            curve->setPoints({});
                    });
    auto *docCurve = in.rows().as<ToneCurveView>("videoToneCurve");
    docCurve->model().onBegin = undoStep;
    docCurve->model().onChanged = [weak](const ToneCurveModel::Points &points) {
        CanvasView *c = weak ? weak->canvas() : nullptr;
        if (!c)
            return;
        ColorAdjustment adj = c->document().framing.imageColor;
        adj.curve = curveIsIdentity(curvePointLists(points)) ? std::vector<std::vector<double>>{}
                                                             : curvePointLists(points);
        setImageColor(*c, adj);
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
            CanvasView *c = weak ? weak->canvas() : nullptr;
            if (!c)
                return;
            c->recordUndo();
            const QScopedValueRollback coalescing(c->document().coalescingEdit, true);
            c->styles().apply(false, [](Annotation &a) {
                if (!a.videoObjectPath.isEmpty())
                    a.clipColorCurve.clear();
            });
        });
    auto *clipCurve = in.rows().as<ToneCurveView>("clipToneCurve");
    clipCurve->model().onBegin = undoStep;
    clipCurve->model().onChanged = [weak](const ToneCurveModel::Points &points) {
        CanvasView *c = weak ? weak->canvas() : nullptr;
        if (!c)
            return;
        const auto lists = curvePointLists(points);
        const auto stored = curveIsIdentity(lists) ? std::vector<std::vector<double>>{} : lists;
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
