// The object section's halftone rows: the on switch and, in a folding body, the screen's style,
// colour mode, dot size, angle, sharpness, dot and ground colours, fade, fade angle and fade
// inversion. Every control writes the next annotation's style with nothing selected and the
// selected annotations that take the halftone look otherwise.

#include "editor/inspector/InspectorBuilders.h"
#include "editor/inspector/ObjectHalftoneRows.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/EffectSetters.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorColorWell.h"
#include "kit/rows/InspectorRows.h"

#include <QHBoxLayout>

namespace pictavo {

namespace {

InspectorColorWell *htWell(AnnotationInspector &in, const QColor &initial,
                           void (StyleActions::*member)(const std::optional<Color> &)) {
    auto *cw = new InspectorColorWell(40, 26);
    cw->setColor(initial);
    cw->openPicker = in.colorChooser();
    QPointer<AnnotationInspector> weak(&in);
    cw->onChange = [weak, member](const QColor &c) {
        if (weak)
            weak->act([&](StyleActions &s) {
                (s.*member)(Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF()));
            });
    };
    return cw;
}

IV2Seg *htSegments(AnnotationInspector &in, IV2Seg *seg, const QStringList &tooltips,
                   std::function<void(StyleActions &, int)> changed) {
    seg->setSelectedSegment(0);
    InspectorRows::setSegmentTooltips(seg, tooltips);
    QPointer<AnnotationInspector> weak(&in);
    StyleControlBinding::bindSegment(seg, [weak, changed](int s) {
        if (weak)
            weak->act([&](StyleActions &a) { changed(a, s); });
    });
    return seg;
}

} // namespace

void ObjectHalftoneRows::htOnToggled(AnnotationInspector &in, bool on) {
    CanvasView *canvas = in.canvas();
    if (!canvas)
        return;
    EffectSetters::setHalftoneOn(canvas->styles(), on);
    if (auto *body = in.rows().as<AccordionBody>("rowHtBody"))
        body->setExpanded(on, true);
    if (on && in.hooks().scrollInspectorToBottom)
        in.hooks().scrollInspectorToBottom();
    in.focusCanvas();
}

namespace InspectorBuild {

void objectHalftone(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);

    QAbstractButton *onToggle = r.add("htOnToggle", in.toggle([weak](bool on) {
        if (weak)
            ObjectHalftoneRows::htOnToggled(*weak, on);
    }));
    in.append(InspectorRows::smallToggleRow(
                  QStringLiteral("有効"), onToggle,
                  QStringLiteral("このオブジェクトの見た目を網点 (ハーフトーン) 化する")),
              "rowHtOn");

    std::vector<QPixmap> images;
    for (const char *name :
         {"circle.grid.3x3.fill", "line.3.horizontal", "circle.circle", "number", "drop.halffull"})
        images.push_back(KitIcons::symbol(QString::fromLatin1(name), 14, Qt::white));
    auto *style = r.add("htStyleSeg",
                        htSegments(in, in.imageSegments(images, nullptr),
                                   {"ドット", "ライン", "同心円", "ハッチ", "CMYK(カラー)"},
                                   [](StyleActions &a, int s) { a.halftoneStyleChanged(s, true); }));
    auto *mode = in.segments({"元色", "2色"}, nullptr);
    mode->setSegmentCount(3);
    mode->setLabel(QStringLiteral("CMYK"), 2); // a product name, the same in every language
    r.add("htColorModeSeg",
          htSegments(in, mode,
                     {"元の色でドットを打つ", "網点/地の2色に置き換え",
                      "CMYK 4色の重ね刷り (ポップアート調)"},
                     [](StyleActions &a, int s) { a.halftoneColorModeChanged(s, true); }));
    auto *fade = r.add("htFadeSeg",
                       htSegments(in, in.segments({"なし", "線形", "放射"}, nullptr),
                                  {"フェードなし", "一方向へ徐々に小さく",
                                   "中心から外へ徐々に小さく"},
                                  [](StyleActions &a, int s) { a.halftoneFadeChanged(s); }));

    auto *fg = r.add("htFgWell", htWell(in, Qt::black, &StyleActions::halftoneFgChanged));
    auto *bg = r.add("htBgWell", htWell(in, Qt::white, &StyleActions::halftoneBgChanged));
    auto *colours = new QWidget;
    auto *cl = new QHBoxLayout(colours);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    cl->addWidget(InspectorRows::sectionHeader(QStringLiteral("網点")), 0, Qt::AlignVCenter);
    cl->addWidget(fg, 0, Qt::AlignVCenter);
    cl->addWidget(InspectorRows::sectionHeader(QStringLiteral("地")), 0, Qt::AlignVCenter);
    cl->addWidget(bg, 0, Qt::AlignVCenter);
    cl->addStretch(1);
    colours->setFixedWidth(InspectorRows::rowWidth);

    QAbstractButton *invert = r.add("htFadeInvToggle", in.toggle([weak](bool on) {
        if (weak)
            weak->act([&](StyleActions &a) { a.halftoneFadeInvertToggled(on); });
    }));

    QWidget *body = InspectorRows::fullColumn(
        {InspectorRows::labeledSegmentRow(QStringLiteral("網点の種類"), style),
         InspectorRows::labeledSegmentRow(QStringLiteral("配色"), mode), in.slider("htDotLS"),
         in.slider("htAngleLS"), in.slider("htSharpLS"), colours,
         InspectorRows::labeledSegmentRow(QStringLiteral("フェード"), fade),
         in.slider("htFadeAngleLS"), InspectorRows::smallToggleRow(QStringLiteral("フェード反転"), invert)},
        12);
    // A small bottom inset keeps the switch row whole (its hint falls short of its layout).
    in.append(new AccordionBody(body, InspectorRows::rowWidth, 12, 0, 6), "rowHtBody");
    // The section's heading in the single-column layout; the card layout heads the group with
    // its own title, so the heading waits hidden until a layout shows it.
    AccordionHeaderView *divider = in.accordionHeader(QStringLiteral("ハーフトーン"));
    divider->hide();
    in.append(divider, "rowHtDivider");
}

} // namespace InspectorBuild
} // namespace pictavo
