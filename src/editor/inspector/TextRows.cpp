/*
 * Builds the inspector rows for text, for counters and magnifiers, and for the counter shape, and
 * appends them to the AnnotationInspector passed in. Some controls are fetched by name from the
 * inspector's row registry, others are made here and added to it under a name, which is how other
 * code can find them again. The append calls fix the order of the rows. User input leaves through
 * callbacks bound to StyleActions or to the inspector's own pick methods, so nothing here changes
 * an annotation directly.
 */
#include "editor/inspector/InspectorBuilders.h"

#include "kit/choosers/BubbleTabPanel.h"
#include "kit/controls/EditorButtons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorColorWell.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace pictavo::InspectorBuild {

// The font pills, the italic toggle and the alignment, path and box segments must already be in
// the registry, because this function only lays them out. The two pills are used without a null
// check, so a renamed registry entry breaks here first. The underline and vertical controls are
// the ones it creates.
void text(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);
    in.append(in.slider("fontSizeLS"), "rowFontSize");
    in.append(in.accordionHeader(QStringLiteral("フォント")), "rowTextDivider");
    QWidget *family = r.get("fontFamilyPill");
    family->setFixedSize(InspectorRows::rowWidth, 26);
    in.append(family, "rowFont");
    QWidget *weight = r.get("fontWeightPill");
    weight->setFixedSize(96, 28);
    auto *weightRow = new QWidget;
    auto *wl = new QHBoxLayout(weightRow);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->setSpacing(8);
    wl->addWidget(weight);
    wl->addWidget(r.get("italicToggle"));
    // The stretch takes up the spare width, so the pill and the toggle stay together at the left
    // of the full-width row.
    wl->addStretch(1);
    weightRow->setFixedWidth(InspectorRows::rowWidth);
    in.append(weightRow, "rowFontWeight");
    in.append(
        InspectorRows::labeledSegmentRow(QStringLiteral("整列"), r.as<IV2Seg>("textAlignSeg")),
        "rowTextAlign");
    in.append(
        InspectorRows::labeledSegmentRow(QStringLiteral("縦整列"), r.as<IV2Seg>("textVAlignSeg")),
        "rowTextVAlign");
    in.append(in.slider("lineSpacingLS"), "rowLineSpacing");
    in.append(in.slider("letterSpacingLS"), "rowLetterSpacing");

    auto *underline =
        r.add("underlineSeg", in.segments({"なし", "直線", "波線", "二重", "ブラシ"},
                                          action(in, &StyleActions::underlineSegChanged)));
    underline->setSelectedSegment(0);
    underline->setFixedHeight(26);
    // One tooltip per segment, in the order of the five titles above; a segment added there needs
    // its tooltip at the same position here.
    InspectorRows::setSegmentTooltips(
        underline, {"下線なし", "直線", "手書き風の波線", "二重線", "強弱ブラシ"});
    auto *underlineWell = r.add("underlineColorWell", new InspectorColorWell(40, 26));
    underlineWell->openPicker = in.colorChooser();
    underlineWell->setToolTip(LE("下線の色 (既定=文字色)"));
    // The callback is stored in the well and holds the inspector weakly, so a colour that arrives
    // after the inspector is gone is dropped. The QColor channels are passed on as fractions from
    // 0 to 1, alpha included.
    underlineWell->onChange = [weak](const QColor &c) {
        if (weak)
            weak->act([&](StyleActions &a) {
                a.underlineColorChanged(Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF()));
            });
    };
    auto *underlineRow = new QWidget;
    auto *ul = new QHBoxLayout(underlineRow);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(8);
    // Stretch 1 on the segments alone lets them fill what the colour well leaves of the row.
    ul->addWidget(underline, 1);
    ul->addWidget(underlineWell);
    in.append(InspectorRows::labeledControlRow(QStringLiteral("下線"), underlineRow),
              "rowUnderline");

    QAbstractButton *vertical =
        r.add("verticalToggle", in.toggle(action(in, &StyleActions::verticalToggled)));
    vertical->setToolTip(LE("文字を縦に組む (右→左)"));
    in.append(InspectorRows::labelRow(QStringLiteral("縦書き"), vertical,
                                      QStringLiteral("文字を縦に組む (右→左)")),
              "rowVertical");
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("パスに沿わせる"),
                                               r.as<IV2Seg>("textPathSeg")),
              "rowTextPath");
    in.append(in.slider("pathCurvatureLS"), "rowPathArc");
    in.append(in.slider("pathPointsLS"), "rowPathPoints");
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("文字の向き"),
                                               r.as<IV2Seg>("textPathSideSeg")),
              "rowPathSide");
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("背景ボックス"),
                                               r.as<IV2Seg>("textBoxSeg")),
              "rowTextBox");
    in.append(in.slider("boxPadLS"), "rowBoxPad");
    in.append(in.slider("boxRadiusLS"), "rowBoxRadius");
}

// Appends the counter group and size, the magnification, icon stroke and magnifier kind, and then
// the numbering rows under their own header. Three panels and the position toggle are created and
// registered here; the sliders come from the inspector by name.
void counters(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    auto *group = r.add("counterGroupPanel", new BubbleTabPanel);
    // The second list, the tooltips per segment, is empty because the whole panel gets a single
    // tooltip below.
    group->setSegments(
        QStringList{QStringLiteral("Gr. 1"), QStringLiteral("Gr. 2"), QStringLiteral("Gr. 3")},
        QStringList{});
    group->setToolTip(LE("連番のグループ (グループ毎に独立採番)"));
    group->onSelect = picker(in, &AnnotationInspector::counterGroupPicked);
    in.append(InspectorRows::bubbleTabRow(group), "rowCounterGroup");
    in.append(in.slider("counterSizeLS"), "rowCounterSize");
    in.append(in.slider("magLS"), "rowMag");
    in.append(in.slider("iconStrokeLS"), "rowIconStroke");
    auto *kind = r.add("magKindPanel", new BubbleTabPanel);
    // This panel shows icons instead of titles, so the two strings are what tells the segments
    // apart in words. Icons and strings pair up by position.
    kind->setSegments(
        std::vector<QPixmap>{InspectorRows::bubbleTabIcon("plus.magnifyingglass"),
                             InspectorRows::bubbleTabIcon("scope")},
        {QStringLiteral("拡大鏡 (真下を拡大)"), QStringLiteral("スコープ (別モニターに拡大表示)")});
    kind->setToolTip(LE("拡大鏡=真下を拡大 / スコープ=ターゲット枠の内容を別モニターに拡大表示"));
    kind->onSelect = picker(in, &AnnotationInspector::magKindPicked);
    in.append(InspectorRows::bubbleTabRow(kind), "rowMagKind");
    in.append(in.accordionHeader(QStringLiteral("基本")), "rowCounterNumDivider");
    auto *numbers = r.add("counterNumStyleSeg", new BubbleTabPanel);
    numbers->setSegments(QStringList{"1", "I", "A", "a"},
                         {QStringLiteral("数字"), QStringLiteral("ローマ数字"),
                          QStringLiteral("英字"), QStringLiteral("小文字")});
    numbers->setToolTip(LE("番号の表示形式 (数字 / ローマ数字 / 英字 / 小文字)"));
    numbers->onSelect = picker(in, &AnnotationInspector::counterNumStylePicked);
    in.append(InspectorRows::bubbleTabRow(numbers), "rowCounterNumStyle");
    in.append(in.slider("counterStartLS"), "rowCounterStart");
    QAbstractButton *position =
        r.add("counterPosToggle", in.toggle(action(in, &StyleActions::counterPosToggled)));
    in.append(InspectorRows::labelRow(QStringLiteral("位置順(左上→右下)"), position),
              "rowCounterPos");
}

// Appends the shape panel alone, so the caller can place this row apart from the other counter
// rows.
void counterShape(AnnotationInspector &in) {
    const auto &icons = AnnotationInspector::drawnIcons();
    auto *shape = in.rows().add("counterShapePanel", new BubbleTabPanel);
    std::vector<QPixmap> images;
    // The icon painter may be unset. A null pixmap then takes each place, which keeps four images
    // for the four names and leaves the segment positions unchanged.
    for (int i = 0; i < 4; ++i)
        images.push_back(icons.shapeKind ? icons.shapeKind(i) : QPixmap());
    shape->setSegments(images, {QStringLiteral("丸"), QStringLiteral("四角"),
                                QStringLiteral("バルーン"), QStringLiteral("四角バルーン")});
    shape->onSelect = picker(in, &AnnotationInspector::counterShapePicked);
    in.append(InspectorRows::bubbleTabRow(shape), "rowCounterShape");
}

} // namespace pictavo::InspectorBuild
