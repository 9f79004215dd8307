/*
 * Builds the smart invert, mosaic and halftone rows and appends them to the inspector's column in
 * the order they are to appear. Controls and rows are registered under string keys, and callbacks
 * find them again by those keys, so a key must be spelled the same in both places. Input travels
 * from a control's callback through the inspector's act to a StyleActions method, except for the
 * mosaic tabs, which call the inspector directly. Two smart invert actions answer a bool that
 * decides whether a dependent row shows. The callbacks hold a weak pointer to the inspector and do
 * nothing once it is gone.
 */
#include "editor/inspector/InspectorBuilders.h"

#include "kit/choosers/BubbleTabPanel.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorColorWell.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>

namespace pictavo::InspectorBuild {

namespace {

// A colour effectWell that reports to a style action taking an optional colour.
InspectorColorWell *effectWell(AnnotationInspector &in, int w, int h,
                               void (StyleActions::*member)(const std::optional<Color> &)) {
    auto *cw = new InspectorColorWell(w, h);
    cw->openPicker = in.colorChooser();
    QPointer<AnnotationInspector> weak(&in);
    cw->onChange = [weak, member](const QColor &c) {
        if (!weak)
            return;
        // QColor's F accessors give fractions from 0 to 1, so a red of 255 is passed on as 1.0.
        // The optional is there for the action's parameter type; a pick from this well always
        // fills it.
        const std::optional<Color> colour =
            Color::rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
        weak->act([&](StyleActions &s) { (s.*member)(colour); });
    };
    return cw;
}

// The title is UTF-8 text, so Latin-1 conversion would garble the Japanese. The pill is the
// connection's context object, which ends the connection with the pill; the inspector and the menu
// can go earlier, so both are checked on each click.
PulldownPill *effectMenuPill(AnnotationInspector &in, const char *title, QMenu *menu) {
    auto *pill = new PulldownPill(QString::fromUtf8(title), EditorTheme::font(12, QFont::Medium),
                                  EditorTheme::text());
    pill->setFixedHeight(26);
    QPointer<AnnotationInspector> weak(&in);
    QPointer<QMenu> m(menu);
    QObject::connect(pill, &QAbstractButton::clicked, pill, [weak, pill, m] {
        if (weak && m)
            weak->popUpMenu(pill, m);
    });
    return pill;
}

} // namespace

void effects(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);

    // Smart invert.
    auto *mode = r.add("smartInvertModeSeg", in.segments({"オフ", "自動", "常時"}, nullptr));
    // Selected before the handler is bound, so setting up the row cannot run the style action. The
    // halftone segments below keep the same order.
    mode->setSelectedSegment(0);
    mode->setToolTip(LE("文字色に色が近い(明るさ+色相)背景の領域だけ反転。色相が違えば保持。"
                        "感度: 低=元色を残す / 高=積極反転(白/黒自動)"));
    mode->setFixedWidth(InspectorRows::rowWidth);
    StyleControlBinding::bindSegment(mode, [weak](int segment) {
        if (!weak)
            return;
        weak->act([&](StyleActions &a) {
            // The action decides whether the body shows. The body is created further down, after
            // this handler, so it is looked up by key when the handler runs instead of being
            // captured.
            const bool bodyShown = a.smartInvertModeChanged(segment);
            weak->rows().setVisible("rowSmartInvertBody", bodyShown);
        });
    });
    in.slider("smartInvertSensLS")
        ->setToolTip(LE("文字色にどれだけ色が近い(明るさ+色相)背景まで反転するか。高い=積極的に"
                        "反転。100超=無彩色文字でより明るい/暗いグレーまで反転"));
    in.slider("smartInvertMinSizeLS")
        ->setToolTip(LE("背景を平滑化してノイズ/テクスチャの細かい汚れ(スペックル)をまとめる。"
                        "輪郭(服の際等)は保つ。0=平滑化なし(1px単位)"));

    // The menu must exist before its pill, while its callback has to reach that pill and the fixed
    // colour row. Looking both up by key at the time of the pick resolves the circle.
    QMenu *styleMenu = in.pillMenu({"自動(白/黒)", "輝度反転", "差分", "固定色"}, [weak](int tag) {
        if (!weak)
            return;
        weak->act([&](StyleActions &a) {
            const bool fixedShown = a.smartInvertStylePicked(tag);
            weak->rows().setVisible("smartInvertFixedRow", fixedShown);
        });
        // Repeats the menu's items in the same order because the tag is the index: tag 2 puts 差分
        // on the pill. A new item needs an entry here and a higher bound in the check below, or
        // the pill keeps its former title.
        static const char *titles[] = {"自動(白/黒)", "輝度反転", "差分", "固定色"};
        if (auto *pill = weak->rows().as<PulldownPill>("smartInvertStylePill");
            pill && tag >= 0 && tag < 4)
            pill->setPillTitle(QString::fromUtf8(titles[tag]));
    });
    r.add("smartInvertStyleMenu", static_cast<QWidget *>(styleMenu));
    auto *stylePill = r.add("smartInvertStylePill", effectMenuPill(in, "自動(白/黒)", styleMenu));
    // Built like the style menu, with tags 0 to 2, but no other row depends on the choice.
    QMenu *scopeMenu = in.pillMenu({"塗り+線", "塗り", "線"}, [weak](int tag) {
        if (!weak)
            return;
        weak->act([&](StyleActions &a) { a.smartInvertScopePicked(tag); });
        static const char *titles[] = {"塗り+線", "塗り", "線"};
        if (auto *pill = weak->rows().as<PulldownPill>("smartInvertScopePill");
            pill && tag >= 0 && tag < 3)
            pill->setPillTitle(QString::fromUtf8(titles[tag]));
    });
    r.add("smartInvertScopeMenu", static_cast<QWidget *>(scopeMenu));
    auto *scopePill = r.add("smartInvertScopePill", effectMenuPill(in, "塗り+線", scopeMenu));
    auto *fixed = r.add("smartInvertFixedWell",
                        effectWell(in, 44, 22, &StyleActions::smartInvertFixedColorChanged));
    fixed->setColor(QColor(Qt::white));
    QWidget *styleRow = InspectorRows::labelRow(QStringLiteral("反転スタイル"), stylePill);
    QWidget *fixedRow =
        r.add("smartInvertFixedRow", InspectorRows::labelRow(QStringLiteral("固定色"), fixed));
    // Starts hidden to agree with the pill's first title, 自動(白/黒). The style menu's callback shows
    // the row when smartInvertStylePicked answers true.
    fixedRow->hide();
    QWidget *scopeRow =
        r.add("smartInvertScopeRow", InspectorRows::labelRow(QStringLiteral("範囲"), scopePill));
    // One container lets the mode handler show or hide all five children with a single call. The
    // fixed colour row was hidden explicitly, so in Qt it stays hidden when the body is shown
    // again.
    QWidget *body =
        r.add("rowSmartInvertBody",
              InspectorRows::fullColumn({r.get("smartInvertSensLS"), r.get("smartInvertMinSizeLS"),
                                         styleRow, fixedRow, scopeRow},
                                        10));
    QWidget *autoContrast = InspectorRows::fullColumn({mode, body}, 8);
    autoContrast->setFixedWidth(InspectorRows::rowWidth);
    in.append(in.accordionHeader(QStringLiteral("スマート反転")), "rowSmartInvertDivider");
    in.append(autoContrast, "rowAutoContrast");

    // Mosaic.
    auto *mosaic = r.add("mosaicStyleSeg", new BubbleTabPanel);
    // Pictures and tooltips are paired by position, and that position is what mosaicStylePicked
    // receives: index 2 is hexagon.fill with 六角形. Reordering one list means reordering the other.
    std::vector<QPixmap> images;
    for (const char *name : {"square.grid.3x3.fill", "drop.fill", "hexagon.fill", "diamond.fill",
                             "circle.grid.3x3.fill"})
        images.push_back(KitIcons::symbol(QString::fromLatin1(name), 13, Qt::white));
    mosaic->setSegments(images, {QStringLiteral("モザイク(四角)"), QStringLiteral("ぼかし"),
                                 QStringLiteral("六角形"), QStringLiteral("結晶"),
                                 QStringLiteral("ハーフトーン(網点)")});
    mosaic->onSelect = picker(in, &AnnotationInspector::mosaicStylePicked);
    in.append(InspectorRows::bubbleTabRow(mosaic), "rowMosaicStyle");
    in.append(in.slider("mosaicStrengthLS"), "rowMosaic");

    // Halftone.
    std::vector<QPixmap> htImages;
    // The order must match the tooltips below, and the index goes to halftoneStyleChanged as the
    // style: index 4 is drop.halffull, CMYK(カラー).
    for (const char *name :
         {"circle.grid.3x3.fill", "line.3.horizontal", "circle.circle", "number", "drop.halffull"})
        htImages.push_back(KitIcons::symbol(QString::fromLatin1(name), 14, Qt::white));
    auto *htStyle = r.add("halftoneStyleSeg", in.imageSegments(htImages, nullptr));
    htStyle->setSelectedSegment(0);
    InspectorRows::setSegmentTooltips(htStyle,
                                      {"ドット", "ライン", "同心円", "ハッチ", "CMYK(カラー)"});
    StyleControlBinding::bindSegment(htStyle, [weak](int s) {
        if (weak)
            weak->act([&](StyleActions &a) { a.halftoneStyleChanged(s, false); });
    });
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("網点の種類"), htStyle),
              "rowHalftoneStyle");
    auto *htMode = r.add("halftoneColorModeSeg", in.segments({"モノ", "2色"}, nullptr));
    // The control is made with two labels, so the count has to grow to 3 before index 2 can take
    // the CMYK label.
    htMode->setSegmentCount(3);
    htMode->setLabel(QStringLiteral("CMYK"), 2);
    htMode->setSelectedSegment(0);
    StyleControlBinding::bindSegment(htMode, [weak](int s) {
        if (weak)
            weak->act([&](StyleActions &a) { a.halftoneColorModeChanged(s, false); });
    });
    in.append(InspectorRows::labeledSegmentRow(QStringLiteral("配色"), htMode),
              "rowHalftoneColorMode");
    in.append(in.slider("halftoneDotSizeLS"));
    in.append(in.slider("halftoneAngleLS"));
    in.append(in.slider("halftoneSharpLS"));
    auto *fg = r.add("halftoneFgWell", effectWell(in, 40, 26, &StyleActions::halftoneFgChanged));
    fg->setColor(QColor(Qt::black));
    auto *bg = r.add("halftoneBgWell", effectWell(in, 40, 26, &StyleActions::halftoneBgChanged));
    bg->setColor(QColor(Qt::white));
    auto *colours = new QWidget;
    // Adding the wells to this layout makes the row widget their parent, so they are destroyed
    // with it. The registry keys remain the way to reach them from elsewhere.
    auto *cl = new QHBoxLayout(colours);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    cl->addWidget(InspectorRows::sectionHeader(QStringLiteral("網点")));
    cl->addWidget(fg);
    cl->addWidget(InspectorRows::sectionHeader(QStringLiteral("地")));
    cl->addWidget(bg);
    // The stretch takes up the width left over in the fixed-width row, which keeps both label and
    // well pairs together at the left.
    cl->addStretch(1);
    colours->setFixedWidth(InspectorRows::rowWidth);
    in.append(colours, "rowHalftoneColors");
}

} // namespace pictavo::InspectorBuild
