/*
 * Builds the shadow controls of the object inspector and turns what they report into edits of a
 * ShadowSpec. Nearly every control wraps its new value in a Mutation, which objectShadowEdit hands
 * to ShadowSetters for the canvas that is current at that moment; the opacity slider uses a setter
 * of its own. build creates the controls first, then sorts them into a hidden detail popover and a
 * folding grid, registering them by name along the way. setBodyExpanded looks the folding body up
 * by that name, so it has an effect only after build.
 */
#include "editor/framing/ObjectShadowSection.h"

#include "canvas/CanvasView.h"
#include "canvas/layout/CardShadows.h"
#include "canvas/setters/ShadowSetters.h"
#include "editor/framing/FramingColorWell.h"
#include "editor/framing/FramingShadowMenus.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/SliderGesture.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cmath>

namespace pictavo::ObjectShadowSection {

namespace {

using Mutation = std::function<void(ShadowSpec &)>;

// The canvas is looked up on each call instead of being kept by the controls, so an edit reaches
// whichever canvas the inspector has now. Without a canvas the edit is dropped.
void objectShadowEdit(AnnotationInspector &in, const Mutation &m) {
    if (CanvasView *c = in.canvas())
        ShadowSetters::setShadowFull(c->styles(), m);
}

// An object slider: a drag with a selection is one undo step (the setters coalesce until the
// release); without one it changes the next annotation's style, which has no undo.
LabeledSlider *objLS(AnnotationInspector &in, const char *field, const char *title, double lower,
                     double upper, int width, bool degrees,
                     std::function<void(AnnotationInspector &, double)> apply) {
    auto *s = new LabeledSlider(QString::fromUtf8(title), lower, upper, width);
    s->setObjectName(QString::fromUtf8(field));
    if (degrees)
        s->setFormat([](double v) { return SliderCore::defaultFormat(v) + QStringLiteral("°"); });
    // A range that crosses zero starts at 0, other ranges at their lower end: spread with -40 to
    // 60 shows 0, not -40.
    s->setValue(lower < 0 && upper > 0 ? 0 : lower);
    // The callbacks below live in the slider and may run after the inspector is gone, so they hold
    // it weakly and check it on each call.
    QPointer<AnnotationInspector> weak(&in);
    SliderCore &core = s->core();
    SliderGesture::install(
        core, [weak] { return weak ? weak->canvas() : nullptr; },
        SliderGesture::Step::withSelection);
    core.onChange = [weak, apply](double v) {
        if (!weak)
            return;
        apply(*weak, v);
        weak->focusCanvas();
    };
    return in.rows().add(field, s);
}

// Two half-width controls side by side: 115 + 14 + 115 = 244, the width of the full sliders. The
// stretch takes what is left of the row, and the layout makes both widgets children of the row.
QWidget *objectShadowPair(QWidget *a, QWidget *b) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    h->addWidget(a, 0, Qt::AlignTop);
    h->addWidget(b, 0, Qt::AlignTop);
    h->addStretch(1);
    row->setFixedWidth(InspectorRows::rowWidth);
    return row;
}

} // namespace

void build(AnnotationInspector &in) {
    InspectorRowRegistry &r = in.rows();
    QPointer<AnnotationInspector> weak(&in);
    // Makes a pill and its menu. A picked tag is both the index into names and the argument of
    // mutation, so the two must agree on the order. The inner callbacks copy what they need
    // because they outlive this lambda and build's locals.
    auto pill = [&](const char *name, const char *menuName, const char *title,
                    const QStringList &names, std::function<Mutation(int)> mutation) {
        auto *p = r.add(name, new PulldownPill(QString::fromUtf8(title),
                                               EditorTheme::font(12, QFont::Medium),
                                               EditorTheme::text()));
        QPointer<PulldownPill> weakPill(p);
        QMenu *menu = in.pillMenu(names, [weak, weakPill, names, mutation](int tag) {
            if (!weak)
                return;
            objectShadowEdit(*weak, mutation(tag));
            // A tag outside the list shows the nearest name: with three names, tag 5 shows the
            // third. names must not be empty, since clamp needs an upper bound that is not below
            // the lower one.
            const int shown = std::clamp(tag, 0, int(names.size()) - 1);
            if (weakPill) {
                weakPill->setPillTitle(names[shown]);
                weakPill->setAccessibleName(LE(names[shown]));
            }
            weak->focusCanvas();
        });
        r.add(menuName, menu);
        QPointer<QMenu> weakMenu(menu);
        // p can be captured as a plain pointer because it is sender and context of the connection,
        // which ends with it. The menu has no such tie and is held weakly.
        QObject::connect(p, &QAbstractButton::clicked, p, [weak, p, weakMenu] {
            if (weak && weakMenu)
                weak->popUpMenu(p, weakMenu);
        });
        return p;
    };
    PulldownPill *type =
        pill("shadowTypePill", "shadowTypeMenu", "ドロップ", FramingShadowMenus::typeNames(),
             [](int tag) -> Mutation {
                 // The clamp admits seven tags, so typeOrder needs at least seven entries, in the
                 // same order as typeNames.
                 const auto k = FramingShadowMenus::typeOrder()[std::size_t(std::clamp(tag, 0, 6))];
                 return [k](ShadowSpec &s) { s.type = k; };
             });
    PulldownPill *blend =
        pill("shadowBlendPill", "shadowBlendMenu", "通常", FramingShadowMenus::blendNames(),
             [](int tag) -> Mutation {
                 return [tag](ShadowSpec &s) {
                     // Any tag above 0 means multiply, which requires blendNames to list normal
                     // first.
                     s.blend = tag > 0 ? ShadowSpec::Blend::multiply : ShadowSpec::Blend::normal;
                 };
             });
    PulldownPill *contour =
        pill("shadowContourPill", "shadowContourMenu", "ガウス", FramingShadowMenus::contourNames(),
             [](int tag) -> Mutation {
                 const auto c =
                     FramingShadowMenus::contourOrder()[std::size_t(std::clamp(tag, 0, 2))];
                 return [c](ShadowSpec &s) { s.contour = c; };
             });

    // Adapts a function from value to Mutation to the callback objLS expects. It takes a plain
    // function pointer, so only lambdas without captures fit; the distance slider captures the
    // angle slider and therefore brings its own callback.
    const auto edit = [](Mutation (*make)(double)) {
        return [make](AnnotationInspector &i, double v) { objectShadowEdit(i, make(v)); };
    };
    LabeledSlider *opacity = objLS(in, "shadowOpacityDetailLS", "濃さ", 0, 100, 244, false,
                                   [](AnnotationInspector &i, double v) {
                                       // The slider counts in percent and the setter takes a
                                       // fraction: 35 becomes 0.35.
                                       if (CanvasView *c = i.canvas())
                                           ShadowSetters::setShadowOpacity(c->styles(), v / 100);
                                   });
    LabeledSlider *angle =
        objLS(in, "shadowAngleLS", "角度", 0, 360, 244, true, edit([](double v) -> Mutation {
                  return [v](ShadowSpec &s) { CardShadows::setShadowAngle(s, v); };
              }));
    // One detent per 45 degrees. 0 and 360 are the same direction but opposite ends of the track,
    // so both are listed.
    angle->core().detents = {0, 45, 90, 135, 180, 225, 270, 315, 360};
    angle->core().detentRadius = 5;
    QPointer<LabeledSlider> weakAngle(angle);
    LabeledSlider *distance = objLS(in, "shadowDistanceLS", "距離", 0, 200, 244, false,
                                    [weakAngle](AnnotationInspector &i, double v) {
                                        // The angle slider's value goes along as the fallback
                                        // angle, or NaN once that slider is gone. It is read
                                        // before the mutation is built, so one edit uses the same
                                        // fallback for everything it touches.
                                        const double fallback =
                                            weakAngle ? weakAngle->value() : std::nan("");
                                        objectShadowEdit(i, [v, fallback](ShadowSpec &s) {
                                            CardShadows::setShadowDistance(s, v, fallback);
                                        });
                                    });
    LabeledSlider *blur =
        objLS(in, "shadowBlurLS", "ぼかし", 0, 100, 244, false,
              edit([](double v) -> Mutation { return [v](ShadowSpec &s) { s.blur = v; }; }));
    LabeledSlider *spread =
        objLS(in, "shadowSpreadLS", "広がり", -40, 60, 244, false,
              edit([](double v) -> Mutation { return [v](ShadowSpec &s) { s.spread = v; }; }));
    // Grain and taper are stored as fractions, so 40 on the slider becomes 0.4, whereas blur and
    // spread keep the slider's number.
    LabeledSlider *grain =
        objLS(in, "shadowGrainLS", "粒子", 0, 100, 115, false,
              edit([](double v) -> Mutation { return [v](ShadowSpec &s) { s.grain = v / 100; }; }));
    LabeledSlider *taper =
        objLS(in, "shadowTaperLS", "先細り", 0, 100, 115, false,
              edit([](double v) -> Mutation { return [v](ShadowSpec &s) { s.taper = v / 100; }; }));

    auto *color = r.add("shadowColorWell", new FramingColorWell(QColor(Qt::black), {115, 24}));
    QPointer<FramingColorWell> weakColor(color);
    QPointer<LabeledSlider> weakOpacity(opacity);
    color->onPick = [weak, weakOpacity](const QColor &picked) {
        if (!weak)
            return;
        // The dialog may return a colour in another model such as HSV; it is converted once,
        // before its components are read.
        const QColor c = picked.toRgb();
        // Colour and alpha go into the spec in a single edit. A pick with alpha 0.5 sets opacity
        // to 0.5 and then shows 50 on the opacity slider.
        objectShadowEdit(*weak, [c](ShadowSpec &s) {
            s.color = {c.redF(), c.greenF(), c.blueF()};
            s.opacity = c.alphaF();
        });
        // The opacity slider follows the colour's alpha.
        if (weakOpacity)
            AnnotationInspector::showValue(weakOpacity, c.alphaF() * 100);
    };
    color->onOpen = [weak, weakColor] {
        if (!weak || !weakColor)
            return;
        // Both ways of choosing end here. The well is checked again because it may have gone away
        // while the chooser or the dialog was open.
        auto chosen = [weakColor](const QColor &c) {
            if (weakColor)
                weakColor->choose(c);
        };
        // A chooser supplied by the inspector replaces the system dialog entirely and may answer
        // later through chosen.
        if (auto chooser = weak->colorChooser()) {
            chooser(weakColor->color(), chosen);
            return;
        }
        const QColor c = QColorDialog::getColor(weakColor->color(), weakColor->window(), QString(),
                                                QColorDialog::ShowAlphaChannel);
        // Cancelling the dialog yields an invalid colour, and the shadow then keeps the one it
        // has.
        if (c.isValid())
            chosen(c);
    };
    QAbstractButton *knockout = r.add("shadowKnockoutCheck", in.toggle([weak](bool on) {
        if (!weak)
            return;
        objectShadowEdit(*weak, [on](ShadowSpec &s) { s.knockout = on; });
        weak->focusCanvas();
    }));

    // The less common parameters, laid out as two pairs and a toggle. blend, contour, grain, taper
    // and knockout must already exist, since this column takes them in.
    QWidget *detail = r.add(
        "shadowDetailVC",
        InspectorRows::fullColumn(
            {objectShadowPair(
                 FramingShadowMenus::shadowPillRow(QStringLiteral("ブレンド"), blend, 115), grain),
             objectShadowPair(
                 FramingShadowMenus::shadowPillRow(QStringLiteral("輪郭"), contour, 115), taper),
             InspectorRows::smallToggleRow(QStringLiteral("影のみ表示"), knockout,
                                           QStringLiteral("本体を描かず影だけを残す"))},
            12));
    detail->setFixedWidth(InspectorRows::rowWidth);
    // The column is made the parent, but the widget is never appended to its rows. It stays hidden
    // until the detail row hands it to openColorPopover.
    detail->setParent(in.column());
    detail->hide();
    auto *detailRow =
        r.add("shadowDetailRow", new ColorWellRow(QStringLiteral("詳細"), InspectorRows::rowWidth));
    detailRow->update(LE(QStringLiteral("自動")), std::nullopt, std::nullopt);
    // This row type is made for colours; here it only opens the popover, so it shows a text and no
    // swatch.
    detailRow->swatch()->hide();
    QPointer<ColorWellRow> weakRow(detailRow);
    QPointer<QWidget> weakDetail(detail);
    detailRow->onOpen = [weak, weakRow, weakDetail] {
        if (weak && weakRow && weakDetail)
            weak->openColorPopover(weakDetail, weakRow);
    };

    // The header is appended before the body so that it stands above it and remains visible when
    // the body is folded.
    in.append(in.accordionHeader(QStringLiteral("影")), "rowShadowAdvDivider");
    QWidget *grid =
        r.add("rowShadowAdvGrid",
              InspectorRows::fullColumn({FramingShadowMenus::shadowPillRow(
                                             QStringLiteral("種類"), type, InspectorRows::rowWidth),
                                         InspectorRows::labelRow(QStringLiteral("カラー"), color),
                                         opacity, angle, distance, blur, spread, detailRow},
                                        12));
    // The body folds with the shadow switch; the parameters stay while it is closed.
    in.append(new AccordionBody(grid, InspectorRows::rowWidth, 12, 0, 0), "shadowAdvBody");
}

// Does nothing when no body is registered under this name, as before build has run.
void setBodyExpanded(AnnotationInspector &in, bool on) {
    if (auto *body = in.rows().as<AccordionBody>("shadowAdvBody"))
        body->setExpanded(on, true);
}

} // namespace pictavo::ObjectShadowSection
