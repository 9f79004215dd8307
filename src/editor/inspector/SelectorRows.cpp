/*
 * Creates the font, alignment, callout, text box, text path and dash controls, registers each
 * under a name and connects it to a StyleActions method. The names are the keys by which handlers
 * look up other rows, so renaming one means changing its lookups too. Most controls only forward
 * their value; the two dash controls also use the answer of their action to enable, hide or fill
 * neighbouring rows. The handlers written out here hold the inspector through a QPointer and do
 * nothing once it is gone.
 */
#include "editor/inspector/InspectorBuilders.h"

#include "editor/inspector/FontMenus.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/controls/EditorButtons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PillToggleButton.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>

namespace pictavo::InspectorBuild {

namespace {

// Gives one pixmap per code, in the order of `codes`: the position becomes the segment, the code
// picks the drawing. Without a drawing function the pixmaps are null but their number stays the
// same, so segments and tooltips still match.
std::vector<QPixmap> drawnImages(const std::function<QPixmap(int)> &draw, std::vector<int> codes) {
    std::vector<QPixmap> out;
    for (int c : codes)
        out.push_back(draw ? draw(c) : QPixmap());
    return out;
}

} // namespace

void styleSelectors(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);
    const auto &icons = AnnotationInspector::drawnIcons();

    auto *family = r.add("fontFamilyPill", new PulldownPill(QStringLiteral("システム")));
    family->setToolTip(LE("フォント"));
    // The editor may bring menus of its own; else the inspector's menus of the canvas open.
    QObject::connect(family, &QAbstractButton::clicked, family, [weak, family] {
        if (!weak)
            return;
        // The hook replaces the built-in menu entirely; with neither a hook nor a FontMenus the
        // click does nothing.
        if (weak->hooks().showFontMenu)
            weak->hooks().showFontMenu(family);
        else if (FontMenus *menus = weak->fontMenus())
            menus->showFontMenu(family);
    });
    auto *weight = r.add("fontWeightPill", new PulldownPill(QStringLiteral("太")));
    weight->setToolTip(LE("ウェイト"));
    QObject::connect(weight, &QAbstractButton::clicked, weight, [weak, weight] {
        if (!weak)
            return;
        if (weak->hooks().showWeightMenu)
            weak->hooks().showWeightMenu(weight);
        else if (FontMenus *menus = weak->fontMenus())
            menus->showWeightMenu(weight);
    });
    auto *italic = r.add("italicToggle", new PillToggleButton(EditorImages::safeSymbol("italic")));
    italic->setToolTip(LE("イタリック"));
    italic->setFixedSize(34, 28);
    StyleControlBinding::bindSwitch(italic, action(in, &StyleActions::italicToggled));

    // Sets the starting segment and tooltips, registers the control and returns it, so that
    // callers can bind a handler afterwards.
    auto seg = [&](const char *name, IV2Seg *s, int initial, const QStringList &tips) {
        s->setSelectedSegment(initial);
        InspectorRows::setSegmentTooltips(s, tips);
        return r.add(name, s);
    };
    seg("textAlignSeg",
        in.imageSegments({EditorImages::mtmpl("text.alignleft"),
                          EditorImages::mtmpl("text.aligncenter"),
                          EditorImages::mtmpl("text.alignright")},
                         action(in, &StyleActions::textAlignChanged)),
        0, {"左揃え", "中央揃え", "右揃え"});
    // Starts on segment 1, the middle, unlike the other segment controls here, which start on 0.
    seg("textVAlignSeg",
        in.imageSegments({EditorImages::mtmpl("arrow.up.to.line"),
                          EditorImages::mtmpl("arrow.down.and.line.horizontal.and.arrow.up"),
                          EditorImages::mtmpl("arrow.down.to.line")},
                         action(in, &StyleActions::textVAlignChanged)),
        1, {"上揃え", "中央揃え", "下揃え"});

    auto *callout = r.add("calloutShapeSeg", new BubbleTabPanel);
    callout->setSegments(
        std::vector<QPixmap>{EditorImages::mtmpl("rectangle"), EditorImages::mtmpl("oval")},
        {QStringLiteral("四角"), QStringLiteral("丸")});
    // Index 1 is the oval; calloutShapePicked tests for exactly that, so the order of the pictures
    // above matters.
    callout->onSelect = action(in, &StyleActions::calloutShapePicked);
    // The panel and the row around it are registered separately, so either can be looked up by
    // name.
    r.add("rowCalloutShape", InspectorRows::bubbleTabRow(callout));

    seg("textBoxSeg",
        in.imageSegments(drawnImages(icons.textBoxMode, {0, 1, 2, 3}),
                         action(in, &StyleActions::textBoxSegChanged)),
        0, {"なし", "全体を四角で囲む", "行ごとに四角(連結)", "行ごとに丸(カプセル)"});
    // The segments run none, arc, curve, but the stored modes are 0, 2, 1; textPathSegChanged
    // translates, so these labels must keep the order of its table.
    seg("textPathSeg",
        in.segments({"なし", "円弧", "カーブ"}, action(in, &StyleActions::textPathSegChanged)), 0,
        {"直線(通常)", "円弧/扇形 — 曲率で調整・±360°で完全な円",
         "自由曲線 — アンカーポイント/方向線で調整(線と同じ)"});
    seg("textPathSideSeg",
        in.segments({"外側", "内側"}, action(in, &StyleActions::textPathSideChanged)), 0,
        {"パスの外側に文字(法線が外向き)", "パスの内側に文字(円の下側を正立で読む等)"});

    // No action is passed here because the handler bound below needs the value that dashSegChanged
    // returns.
    auto *dash = seg("dashSeg", in.imageSegments(drawnImages(icons.dashStyle, {0, 1, 2}), nullptr),
                     0, {"実線", "破線", "点線"});
    StyleControlBinding::bindSegment(dash, [weak](int segment) {
        if (!weak)
            return;
        weak->act([&](StyleActions &a) {
            const auto rows = a.dashSegChanged(segment);
            // The rows are looked up when the segment changes, so it does not matter that
            // capToggle is registered further down; a row that is not found is skipped.
            if (auto *cap = weak->rows().get("capToggle"))
                cap->setEnabled(rows.capEnabled);
            if (auto *gap = weak->rows().slider("dashGapLS"))
                gap->setRowEnabled(rows.gapEnabled);
        });
    });
    // The picture codes repeat StyleActions::lineDashOrder and must change together with it:
    // segment 1 draws code 2 and also stores dash style 2.
    auto *lineDash =
        seg("lineDashSeg", in.imageSegments(drawnImages(icons.dashStyle, {0, 2, 1, 3}), nullptr), 0,
            {"実線", "点線", "破線", "テーパー"});
    StyleControlBinding::bindSegment(lineDash, [weak](int segment) {
        if (!weak)
            return;
        weak->act([&](StyleActions &a) {
            const auto rows = a.lineDashSegChanged(segment);
            const InspectorRowRegistry &reg = weak->rows();
            // The rows are passed by position, so the order of this list matters. capToggle and
            // dashGapLS are shared with dashSeg, whose rule differs: a solid closed shape disables
            // the cap switch, a solid line leaves it enabled.
            StyleControlBinding::showLineDashRows(
                {reg.get("capToggle"), reg.get("rowStroke"), reg.slider("dashGapLS"),
                 reg.get("rowWidthPair"), reg.get("lineJumpToggle"), reg.slider("waveLS"),
                 reg.slider("widthStartLS"), reg.slider("widthEndLS")},
                rows);
        });
    });

    r.add("capToggle", in.toggle(action(in, &StyleActions::capToggled)))
        ->setToolTip(LE("破線/点線の端を丸める"));
    r.add("lineJumpToggle", in.toggle(action(in, &StyleActions::lineJumpToggled)))
        ->setToolTip(LE("交差する線をアーク状に飛び越す"));
    r.add("knockoutToggle", in.toggle(action(in, &StyleActions::knockoutToggled)))
        ->setToolTip(LE("直下のオブジェクトを自分の形でくり抜いて下地を見せる"));
}

} // namespace pictavo::InspectorBuild
