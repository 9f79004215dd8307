#include "editor/inspector/InspectorBuilders.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/presets/NextAnnotationStyle.h"
#include "editor/inspector/StyleControlBinding.h"
#include "kit/choosers/CapsuleSegmentedControl.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pictavo::InspectorBuild {

namespace {

QPushButton *lineEndChip(AnnotationInspector &in, bool isStart) {
    auto *chip = new QPushButton(QStringLiteral(" ⌄"));
    chip->setFlat(true);
    chip->setFont(EditorTheme::font(11));
    chip->setMinimumWidth(54);
    chip->setFixedHeight(26);
    const auto &icons = AnnotationInspector::drawnIcons();
    if (icons.lineEnd)
        chip->setIcon(QIcon(icons.lineEnd(isStart ? 0 : 1, false)));
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: "
                                       "6px; padding: 0 6px; }")
                            .arg(EditorTheme::chip().name(QColor::HexArgb),
                                 EditorTheme::text().name(QColor::HexArgb)));
    QPointer<AnnotationInspector> weak(&in);
    QObject::connect(chip, &QPushButton::clicked, chip, [weak, chip, isStart] {
        if (!weak)
            return;
        StyleControlBinding::endChipTapped(chip, !isStart, [weak](int tag) {
            if (weak)
                weak->act([&](StyleActions &a) { a.endChipPicked(tag); });
        });
    });
    return chip;
}

// A button of the pill look: filled in the accent colour, else a faint outline.
QPushButton *linePillButton(const QString &title, bool filled, int fixedWidth) {
    auto *b = new QPushButton(LE(title));
    b->setFlat(true);
    b->setFont(EditorTheme::font(11, QFont::DemiBold));
    b->setFixedHeight(30);
    if (fixedWidth > 0)
        b->setFixedWidth(fixedWidth);
    b->setStyleSheet(
        filled ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; }")
                     .arg(EditorTheme::accent().name())
               : QStringLiteral("QPushButton { background: rgba(255,255,255,15); color: %1; "
                                "border: 1px solid rgba(255,255,255,31); border-radius: 8px; }")
                     .arg(EditorTheme::text().name()));
    return b;
}

} // namespace

void linesFirst(AnnotationInspector &in) {
    in.append(in.slider("controlPtsLS"), "rowControlPts");
    in.append(in.slider("strokeLS"), "rowStroke");
    in.append(in.slider("dashGapLS"));
}

void linesAndShapes(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    in.append(in.accordionHeader(QStringLiteral("始点・終点")), "rowLineEndsDivider");
    auto *start = r.add("endStartChip", lineEndChip(in, true));
    auto *end = r.add("endEndChip", lineEndChip(in, false));
    auto *ends = new QWidget;
    auto *el = new QHBoxLayout(ends);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(8);
    auto *label = new QLabel(LE("始点 / 終点"));
    label->setFont(EditorTheme::font(12.5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(EditorTheme::text().name()));
    el->addWidget(label);
    el->addStretch(1);
    el->addWidget(start);
    el->addSpacing(-2); // the chips sit 6 apart
    el->addWidget(end);
    ends->setFixedWidth(InspectorRows::rowWidth);
    in.append(ends, "rowLineEnds");
    in.append(in.slider("headStartSizeLS"));
    in.append(in.slider("headEndSizeLS"));
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("線種"), r.as<IV2Seg>("dashSeg")),
              "rowDashStyle");
    auto *lineDash = r.as<IV2Seg>("lineDashSeg");
    lineDash->setFixedWidth(InspectorRows::rowWidth);
    in.append(lineDash, "rowLineDash");
    in.append(InspectorRows::labelRow(QStringLiteral("端を丸める"), r.get("capToggle"),
                                      QStringLiteral("破線/点線の端を丸める")),
              "rowCapRound");
    in.append(in.slider("waveLS"), "rowWave");
    LabeledSlider *smooth = in.slider("smoothLS");
    if (CanvasView *c = in.canvas())
        smooth->setValue(c->styles().style().styleSmoothing * 100);
    in.append(smooth);
    QPointer<AnnotationInspector> weak(&in);
    auto *snap = linePillButton(QStringLiteral("図形に整える"), false, InspectorRows::rowWidth);
    QObject::connect(snap, &QPushButton::clicked, snap, [weak] {
        if (weak)
            weak->act([](StyleActions &a) { a.penSnapPressed(); });
    });
    in.append(InspectorRows::fullColumn({snap}, 0), "rowPenSnap");
    in.slider("fillGradAngleLS");
    in.slider("lineGradAngleLS");
    in.append(InspectorRows::labelRow(QStringLiteral("ラインジャンプ"), r.get("lineJumpToggle"),
                                      QStringLiteral("交差する線をアーク状に飛び越す")),
              "rowLineJump");
    in.append(InspectorRows::labelRow(
                  QStringLiteral("有効"), r.get("knockoutToggle"),
                  QStringLiteral("直下のオブジェクトを自分の形でくり抜いて下地を見せる")),
              "rowKnockout");
    in.append(in.accordionHeader(QStringLiteral("枠線")), "rowBorderDivider");
    in.append(in.accordionHeader(QStringLiteral("塗り")), "rowFillDivider");
    auto *pair = new QWidget;
    auto *pl = new QHBoxLayout(pair);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(14);
    pl->addWidget(in.slider("widthStartLS"));
    pl->addWidget(in.slider("widthEndLS"));
    pair->setFixedWidth(InspectorRows::rowWidth);
    in.append(pair, "rowWidthPair");

    in.slider("objCornerLS");
    in.append(in.slider("starPointsLS"), "rowStarPoints");
    in.append(in.slider("starSharpLS"), "rowStarSharp");
    in.append(in.slider("polygonSidesLS"), "rowPolygonSides");
    in.append(in.slider("pointRadiusLS"), "rowPointRadius");
    auto *pattern =
        r.add("fillPatternSeg", in.segments({"なし", "斜線", "網点", "市松", "格子", "粒子"},
                                            action(in, &StyleActions::fillPatternChanged)));
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("パターン"), pattern),
              "rowFillPattern");
    in.append(in.slider("patternScaleLS"), "rowPatternScale");
    in.append(in.slider("patternAngleLS"), "rowPatternAngle");
    in.append(in.slider("grainLS"), "rowGrain");
    in.append(in.slider("arcStartLS"), "rowArcStart");
    in.append(in.slider("arcEndLS"), "rowArcEnd");

    const auto &icons = AnnotationInspector::drawnIcons();
    std::vector<QPixmap> corners;
    for (int i = 0; i < 3; ++i)
        corners.push_back(icons.cornerStyle ? icons.cornerStyle(i) : QPixmap());
    auto *cornerBar =
        r.add("cornerStyleBar", new CapsuleSegmentedControl(corners,
                                                            {QStringLiteral("外向きの丸め"),
                                                             QStringLiteral("内向きの丸め(えぐり)"),
                                                             QStringLiteral("直線で面取り")},
                                                            InspectorRows::rowWidth, 28, 6.0));
    cornerBar->onSelect = picker(in, &AnnotationInspector::cornerStylePicked);
    in.append(InspectorRows::fullColumn(
                  {InspectorRows::sectionHeader(QStringLiteral("種類")), cornerBar}, 8),
              "rowCornerStyle");
    auto *triangle =
        r.add("triangleDirSeg", in.segments({"▲", "▼", "◀", "▶"},
                                            action(in, &StyleActions::triangleDirChanged), false));
    triangle->setSelectedSegment(0);
    InspectorRows::setSegmentTooltips(triangle, {"上", "下", "左", "右"});
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("向き"), triangle), "rowTriangleDir");
}

} // namespace pictavo::InspectorBuild
