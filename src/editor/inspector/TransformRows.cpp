/*
 * Builds the inspector rows for corners, rotation and its pivot, and for the silhouette, frame and
 * frame colour of objects. Slider rows only arrange controls the inspector already has, while the
 * pivot, silhouette and frame controls are created and registered here. Their input takes one of
 * three ways: object actions go by name through the inspector's objectAction hook, the pivot goes
 * through StyleActions, and the silhouette colour goes straight to the canvas styles. The stored
 * callbacks hold the inspector through QPointer, so they do nothing once it is gone.
 */
#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShadowSetters.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/controls/FrameButtons.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace pictavo::InspectorBuild {

namespace {

// Returns a callback that sends a value to the objectAction hook together with the action's name
// and the sending widget. The hook is looked up at each call, so it may be set after the rows are
// built. Only the pointer to the name is kept, so pass a string literal; the sender may be null.
std::function<void(int)> objectAction(AnnotationInspector &in, const char *name, QWidget *sender) {
    QPointer<AnnotationInspector> weak(&in);
    QPointer<QWidget> from(sender);
    return [weak, name, from](int value) {
        if (weak && weak->hooks().objectAction)
            weak->hooks().objectAction(name, value, from);
    };
}

// A toggle whose clicks go to the object action instead of a StyleActions method. The wildcard
// disconnect removes every clicked connection the toggle came with, so it has to run before the
// new one is made. The checked state is read at the click and sent as 1 or 0.
QAbstractButton *objectSwitch(AnnotationInspector &in, const char *actionName) {
    QAbstractButton *sw = in.toggle(nullptr);
    QObject::disconnect(sw, &QAbstractButton::clicked, nullptr, nullptr);
    auto act = objectAction(in, actionName, sw);
    QObject::connect(sw, &QAbstractButton::clicked, sw, [sw, act] { act(sw->isChecked()); });
    return sw;
}

} // namespace

void transforms(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);

    in.append(in.accordionHeader(QStringLiteral("角丸")), "rowDecorDivider");
    in.append(InspectorRows::fullColumn({r.get("objCornerLS")}), "rowDecorGrid");
    in.append(in.accordionHeader(QStringLiteral("回転")), "rowShapeRotDivider");
    in.append(InspectorRows::fullColumn(
                  {in.slider("objRotationLS"), in.slider("objYawLS"), in.slider("objPitchLS")}),
              "rowShapeRotGrid");
    LabeledSlider *spotCorner = in.slider("spotCornerLS");
    LabeledSlider *spotOpacity = in.slider("spotOpacityLS");
    in.append(InspectorRows::fullColumn({spotOpacity, spotCorner, in.slider("spotRotationLS"),
                                         in.slider("spotYawLS"), in.slider("spotPitchLS")}),
              "rowSpotDecor");
    in.append(in.accordionHeader(QStringLiteral("装飾・回転")), "rowLineDecorDivider");
    in.append(InspectorRows::fullColumn(
                  {in.slider("lineRotationLS"), in.slider("lineYawLS"), in.slider("linePitchLS")}),
              "rowLineDecorGrid");

    // The rotation pivot.
    auto *pivot = r.add("rotationPivotPill", new PulldownPill(QStringLiteral("中央"),
                                                              EditorTheme::font(12, QFont::Medium),
                                                              EditorTheme::text()));
    pivot->setToolTip(LE("回転の中心 (既定=中央)"));
    pivot->setFixedHeight(26);
    QStringList pivotTitles;
    for (const auto &anchor : StyleActions::pivotAnchors())
        pivotTitles << QString::fromUtf8(anchor.title);
    QMenu *pivotMenu = in.pillMenu(pivotTitles, [weak](int tag) {
        if (!weak)
            return;
        // StyleActions applies the picked pivot and returns its title, which then goes on the
        // pill. The pill is looked up by name at that moment and skipped if it is not registered.
        weak->act([&](StyleActions &a) {
            const QString title = a.rotationPivotMenuPicked(tag);
            if (auto *pill = weak->rows().as<PulldownPill>("rotationPivotPill"))
                pill->setPillTitle(title);
        });
    });
    r.add("rotationPivotMenu", pivotMenu);
    QPointer<QMenu> menu(pivotMenu);
    // The pivot button is the connection's context object, so the raw pointer to it cannot outlive
    // the connection. The inspector and the menu can go earlier and are therefore checked.
    QObject::connect(pivot, &QAbstractButton::clicked, pivot, [weak, pivot, menu] {
        if (weak && menu)
            weak->popUpMenu(pivot, menu);
    });
    in.append(InspectorRows::sectionHeaderRow(QStringLiteral("中心"), pivot), "rowRotationPivot");

    // Image objects.
    in.append(InspectorRows::smallToggleRow(
                  QStringLiteral("自動調整"),
                  r.add("imageAutoBalanceCheck", objectSwitch(in, "imageAutoBalanceToggled")),
                  QStringLiteral("均一な余白を自動でトリミングする")),
              "rowImageAuto");
    in.append(InspectorRows::smallToggleRow(
                  QStringLiteral("シルエット化"),
                  r.add("silhouetteCheck", objectSwitch(in, "silhouetteToggled")),
                  QStringLiteral("被写体 (またはアルファ) の形を単色で塗りつぶす")),
              "rowSilhouette");
    auto *source = r.add("silhouetteSourceSeg", in.segments({"被写体", "アルファ"}, nullptr));
    // Set while the segment still has no onAction, so choosing the starting segment cannot reach
    // the hook.
    source->setSelectedSegment(0);
    source->setFixedWidth(InspectorRows::rowWidth);
    InspectorRows::setSegmentTooltips(
        source, {"Vision で被写体を検出しその形を塗る", "画像自身の透過(アルファ)の形を塗る"});
    // Assigned after construction because the object action needs the finished segment as its
    // sender.
    source->onAction = [act = objectAction(in, "silhouetteSourceChanged", source),
                        s = QPointer<IV2Seg>(source)] {
        if (s)
            act(s->selectedSegment());
    };
    // The well comes before the colour control because the control's onPick updates it. Both start
    // from black and must agree.
    auto *silhouetteWell = r.add(
        "silhouetteWell", new ColorWellRow(QStringLiteral("カラー"), InspectorRows::rowWidth));
    silhouetteWell->update(LE("単色"), QColor(Qt::black), std::nullopt);
    SwatchColorControl::Options opts;
    opts.initial = QColor(Qt::black);
    opts.width = InspectorRows::rowWidth;
    QPointer<ColorWellRow> weakWell(silhouetteWell);
    opts.onPick = [weak, weakWell](const QColor &c) {
        CanvasView *cv = weak ? weak->canvas() : nullptr;
        if (!cv)
            return;
        ShadowSetters::setSilhouetteColor(cv->styles(),
                                          Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF()));
        // The selection is the same as before, but its listener is called by hand so that it also
        // runs for the new colour.
        if (cv->document().onSelectionChanged)
            cv->document().onSelectionChanged();
        if (weakWell)
            weakWell->update(LE("単色"), c, std::nullopt);
    };
    auto *silhouetteColors = r.add("silhouetteColorControl", new SwatchColorControl(opts));
    // The control is no row of its own. The column owns it as its Qt parent, and it stays hidden
    // until the well opens it in the colour popover.
    silhouetteColors->setParent(in.column());
    silhouetteColors->hide();
    QPointer<QWidget> content(silhouetteColors);
    silhouetteWell->onOpen = [weak, content, weakWell] {
        if (weak && content && weakWell)
            weak->openColorPopover(content, weakWell);
    };
    in.append(InspectorRows::fullColumn({source, silhouetteWell}), "rowSilhouetteOpts");

    // The object's frame: one button per frame style, tagged with its code; the inspector pass
    // marks the selected object's.
    std::vector<QAbstractButton *> frameButtons;
    // One action serves all the frame buttons, so there is no single sender to pass; the frame
    // code says which was pressed.
    auto frameAct = objectAction(in, "objectFramePicked", nullptr);
    QWidget *frames =
        FrameButtons::makeRow([frameAct](int code) { frameAct(code); }, &frameButtons);
    // The registry name ends in the button's tag, so the button tagged 3 is found as
    // objectFrameButton3.
    for (QAbstractButton *b : frameButtons)
        r.add("objectFrameButton" + std::to_string(b->property("tag").toLongLong()), b);
    r.add("objectFrameButtons", frames);
    in.append(frames, "rowObjectFrame");

    // The object frame's colour.
    auto *frameColor =
        r.add("objectFrameColorPill",
              new PulldownPill(QStringLiteral("シルバー"), EditorTheme::font(12, QFont::Medium),
                               EditorTheme::text()));
    frameColor->setFixedHeight(26);
    auto colorAct = objectAction(in, "objectFrameColorPillPressed", frameColor);
    // A press carries no choice yet, so the value is a plain 0 and the pill goes along as the
    // sender.
    QObject::connect(frameColor, &QAbstractButton::clicked, frameColor,
                     [colorAct] { colorAct(0); });
    in.append(InspectorRows::labelRow(QStringLiteral("カラー"), frameColor), "rowObjectFrameColor");
}

} // namespace pictavo::InspectorBuild
