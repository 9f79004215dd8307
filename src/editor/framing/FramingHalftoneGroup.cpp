// The card's halftone section: the switch over the screen, colour mode, sizes, colours and fade.
#include "editor/framing/FramingInspector.h"

#include "editor/framing/FramingColor.h"
#include "editor/framing/FramingColorWell.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <cstring>

namespace pictavo {

// Builds the switch row and, below it, an accordion with the other controls. The controls get
// neutral starting values here and write to the document only through the fgHt handlers.
void FramingInspector::buildHalftoneGroup() {
    QPointer<FramingInspector> self(this);
    QAbstractButton *on = rows_.add("fgHtOnToggle", toggle([self](bool v) {
                                        if (self)
                                            self->fgHtToggled(v);
                                    }));
    on->setToolTip(LE(QStringLiteral("スクショカードの見た目を網点 (ハーフトーン) 化する")));
    QWidget *header = InspectorRows::labelRow(QStringLiteral("有効"), on);

    // Makes the action for a segmented control from the name of the field it sets. The bare
    // pointer is kept for the life of the control, so the name must be a string literal, and
    // fgHtSegmentChanged must know it.
    auto segmentAction = [self](const char *field) {
        return [self, field](int i) {
            if (self)
                self->fgHtSegmentChanged(field, i);
        };
    };
    // Set up by hand because segments() makes text labels only, and this control shows icons.
    auto *style = rows_.add("fgHtStyleSeg", new IV2Seg);
    // The position is the stored value: choosing the third icon sets style to 2. The icons and the
    // tooltips below must keep the same order, and reordering them would change what saved numbers
    // show.
    const char *symbols[] = {"circle.grid.3x3.fill", "line.3.horizontal", "circle.circle", "number",
                             "drop.halffull"};
    style->setSegmentCount(5);
    for (int i = 0; i < 5; ++i)
        style->setImage(KitIcons::icon(QString::fromLatin1(symbols[i]), 13, EditorTheme::text()), i,
                        true);
    style->setTrackingMode(IV2Seg::Tracking::selectOne);
    style->setSelectedSegment(0);
    // Attached after the first segment is selected, so that starting selection cannot reach the
    // document. The control captured here owns the callback, so the pointer lives as long as it is
    // needed.
    style->onAction = [style, act = segmentAction("style")] { act(style->selectedSegment()); };
    InspectorRows::setSegmentTooltips(style,
                                      {"ドット", "ライン", "同心円", "ハッチ", "CMYK(カラー)"});
    // The labels are already translated, and "CMYK" stays as it is, so segments() is told not to
    // localise them again.
    IV2Seg *mode = rows_.add(
        "fgHtColorModeSeg",
        segments({LE(QStringLiteral("元色")), LE(QStringLiteral("2色")), QStringLiteral("CMYK")},
                 segmentAction("colorMode"), false));
    InspectorRows::setSegmentTooltips(mode, {"元の色でドットを打つ", "網点/地の2色に置き換え",
                                             "CMYK 4色の重ね刷り (ポップアート調)"});
    IV2Seg *fade =
        rows_.add("fgHtFadeSeg",
                  segments({QStringLiteral("なし"), QStringLiteral("線形"), QStringLiteral("放射")},
                           segmentAction("fade"), true));
    InspectorRows::setSegmentTooltips(
        fade, {"フェードなし", "一方向へ徐々に小さく", "中心から外へ徐々に小さく"});

    // Black and white are only what the wells show at first; the document changes when a colour is
    // picked. The flag passed on tells the two wells apart: true for the dots, false for the
    // ground.
    FramingColorWell *dots =
        colorWell("fgHtFgWell", QColor(Qt::black), QSize(40, 26), [self](const QColor &c) {
            if (self)
                self->fgHtColorChanged(true, c);
        });
    FramingColorWell *ground =
        colorWell("fgHtBgWell", QColor(Qt::white), QSize(40, 26), [self](const QColor &c) {
            if (self)
                self->fgHtColorChanged(false, c);
        });
    auto *colours = new QWidget;
    auto *h = new QHBoxLayout(colours);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(InspectorRows::sectionHeader(QStringLiteral("網点")), 0, Qt::AlignVCenter);
    h->addWidget(dots, 0, Qt::AlignVCenter);
    h->addWidget(InspectorRows::sectionHeader(QStringLiteral("地")), 0, Qt::AlignVCenter);
    h->addWidget(ground, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, so the labels and wells stay together at the left of
    // the row.
    h->addStretch(1);
    colours->setFixedWidth(InspectorRows::rowWidth);
    QAbstractButton *invert = rows_.add("fgHtFadeInvToggle", toggle([self](bool v) {
                                            if (self)
                                                self->fgHtFadeInvToggled(v);
                                        }));

    QWidget *body = InspectorRows::fullColumn(
        {InspectorRows::labeledSegmentRow(QStringLiteral("網点の種類"), style),
         InspectorRows::labeledSegmentRow(QStringLiteral("配色"), mode), slider("fgHtDotLS"),
         slider("fgHtAngleLS"), slider("fgHtSharpLS"), colours,
         InspectorRows::labeledSegmentRow(QStringLiteral("フェード"), fade),
         slider("fgHtFadeAngleLS"),
         InspectorRows::labelRow(QStringLiteral("フェード反転"), invert)},
        12);
    // The body's height comes from its rows' hints, which fall a few points short of the laid-out
    // switch row: a small bottom inset keeps that row whole.
    auto *accordion =
        rows_.add("fgHtBody", new AccordionBody(body, InspectorRows::rowWidth, 12, 0, 6));
    // The switch row stays outside the accordion, so it can still be reached while the body is
    // folded.
    columnRows("fgHtSection", {header, accordion});
}

// Switches the halftone and folds or unfolds its controls to match. The edit touches only the on
// flag, leaving style, colours and fade as they are. The switch already shows its new state, so
// the control sync is skipped.
void FramingInspector::fgHtToggled(bool on) {
    pick([&](CanvasView &c) { c.setBgHalftone([on](HalftoneSpec &h) { h.on = on; }); }, false);
    if (auto *body = rows_.as<AccordionBody>("fgHtBody"))
        body->setExpanded(on, true);
}

void FramingInspector::fgHtSegmentChanged(const char *field, int segment) {
    // A string_view compares the characters; comparing the bare pointers with == would test
    // addresses instead.
    const std::string_view f(field);
    pick([&](CanvasView &c) {
        // The segment index goes in unchanged, so the second fade segment stores 1. A name that
        // matches none of the three fields edits nothing, and pick() then drops the undo step if
        // the document is unchanged.
        c.setBgHalftone([f, segment](HalftoneSpec &h) {
            if (f == "style")
                h.style = segment;
            else if (f == "colorMode")
                h.colorMode = segment;
            else if (f == "fade")
                h.fade = segment;
        });
    });
}

void FramingInspector::fgHtColorChanged(bool dots, const QColor &color) {
    // Converted once before the edit and copied into the inner lambda, so the edit does not depend
    // on the caller's colour object.
    const std::vector<double> rgba = FramingColor::components(color);
    pick(
        [&](CanvasView &c) {
            // The conditional yields the field itself and not a copy, so the assignment lands in
            // fg or bg. The parentheses are needed: without them the assignment would belong to
            // the bg branch alone.
            c.setBgHalftone([dots, rgba](HalftoneSpec &h) { (dots ? h.fg : h.bg) = rgba; });
        },
        false);
}

// Like the on switch, this changes a single flag as one undo step and skips the sync, since the
// switch that was clicked already shows the value.
void FramingInspector::fgHtFadeInvToggled(bool on) {
    pick([&](CanvasView &c) { c.setBgHalftone([on](HalftoneSpec &h) { h.fadeInvert = on; }); },
         false);
}

} // namespace pictavo
