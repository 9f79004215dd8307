// The card's shadow group: the switch, type, colour, the sliders of the first shadow and the
// detail popover (blend, grain, contour, taper), with their handlers.
#include "editor/framing/FramingInspector.h"

#include "editor/framing/FramingColorWell.h"
#include "editor/framing/FramingShadowMenus.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace pictavo {

QWidget *FramingShadowMenus::shadowPillRow(const QString &title, PulldownPill *pill, int width) {
    // Fixes the size on the pill itself, replacing any size it had before.
    pill->setFixedSize(width, 26);
    return InspectorRows::fullColumn({InspectorRows::sectionHeader(title), pill}, 8);
}

namespace {

// Two half-width controls side by side, top-aligned.
QWidget *framingDecorRow2(QWidget *a, QWidget *b) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    h->addWidget(a, 0, Qt::AlignTop);
    h->addWidget(b, 0, Qt::AlignTop);
    // The stretch takes the width left over, so both controls keep their own widths at the left.
    h->addStretch(1);
    row->setFixedWidth(InspectorRows::rowWidth);
    return row;
}

} // namespace

// Registers the group's controls in rows_ by name; the handlers below find them again by the same
// strings. The names passed to slider() are the field names of FramingSliders::table(), so a
// renamed row has to be renamed here as well.
void FramingInspector::buildShadowGroup() {
    // The callbacks below can be called after the inspector is gone. This pointer then reads as
    // null, and each callback tests it before use.
    QPointer<FramingInspector> self(this);
    // Captures by reference because it runs only inside this function. The callbacks it creates
    // live longer, so they copy the member pointer and the guarded pointers.
    auto pill = [&](const char *name, const char *title, const QStringList &items,
                    void (FramingInspector::*picked)(int)) {
        auto *p = rows_.add(name, new PulldownPill(QString::fromUtf8(title),
                                                   EditorTheme::font(12, QFont::Medium),
                                                   EditorTheme::text()));
        QMenu *menu = pillMenu(
            items,
            [self, picked](int tag) {
                if (self)
                    ((*self).*picked)(tag);
            },
            true);
        // The "Menu" suffix is what shadowMenu() relies on: "fgShadowTypePill" has its menu under
        // "fgShadowTypePillMenu".
        rows_.add(std::string(name) + "Menu", menu);
        QPointer<QMenu> weakMenu(menu);
        // The pill is both sender and context, so the connection ends with it and the plain
        // pointer p stays valid inside the callback.
        QObject::connect(p, &QAbstractButton::clicked, p, [self, p, weakMenu] {
            if (self && weakMenu)
                self->popUp(p, weakMenu);
        });
        return p;
    };
    // The starting title of each pill is the first entry of its menu, the one with tag 0.
    PulldownPill *type = pill("fgShadowTypePill", "ドロップ", FramingShadowMenus::typeNames(),
                              &FramingInspector::fgShadowTypePicked);
    PulldownPill *blend = pill("fgShadowBlendPill", "通常", FramingShadowMenus::blendNames(),
                               &FramingInspector::fgShadowBlendPicked);
    PulldownPill *contour =
        pill("fgShadowContourPill", "ガウス", FramingShadowMenus::contourNames(),
             &FramingInspector::fgShadowContourPicked);
    FramingColorWell *color =
        colorWell("fgShadowColorWell", QColor(Qt::black), QSize(115, 24), [self](const QColor &c) {
            if (self)
                self->fgShadowColorChanged(c);
        });
    QAbstractButton *on = rows_.add("fgShadowOnToggle", toggle([self](bool v) {
                                        if (self)
                                            self->fgShadowsOnToggled(v);
                                    }));

    // The detail column is kept out of the accordion's body below; it is shown through a popover
    // hook when the detail row is opened.
    QWidget *detail = rows_.add(
        "fgShadowDetailVC",
        InspectorRows::fullColumn({framingDecorRow2(FramingShadowMenus::shadowPillRow(
                                                        QStringLiteral("ブレンド"), blend, 115),
                                                    slider("fgShadowGrainLS")),
                                   framingDecorRow2(FramingShadowMenus::shadowPillRow(
                                                        QStringLiteral("輪郭"), contour, 115),
                                                    slider("fgShadowTaperLS"))},
                                  12));
    detail->setFixedWidth(InspectorRows::rowWidth);
    auto *detailRow = rows_.add("fgShadowDetailRow",
                                new ColorWellRow(QStringLiteral("詳細"), InspectorRows::rowWidth));
    // The colour row serves here as a plain row that opens something: it shows a text, gets no
    // colour, and its swatch is hidden.
    detailRow->update(LE(QStringLiteral("自動")), std::nullopt, std::nullopt);
    detailRow->swatch()->hide();
    QPointer<ColorWellRow> weakRow(detailRow);
    QPointer<QWidget> weakDetail(detail);
    // The row stores this callback itself, so it refers to the row and the detail column through
    // guarded pointers too.
    detailRow->onOpen = [self, weakRow, weakDetail] {
        if (!self || !weakRow || !weakDetail)
            return;
        // The detail hook has priority and the colour popover's hook stands in for it; with
        // neither set, opening the row does nothing.
        if (self->hooks_.openDetailPopover)
            self->hooks_.openDetailPopover(weakDetail, weakRow);
        else if (self->hooks_.openColorPopover)
            self->hooks_.openColorPopover(weakDetail, weakRow);
    };

    QWidget *body = InspectorRows::fullColumn(
        {FramingShadowMenus::shadowPillRow(QStringLiteral("種類"), type, InspectorRows::rowWidth),
         InspectorRows::labelRow(QStringLiteral("カラー"), color), slider("fgShadowOpacityLS"),
         slider("fgShadowAngleLS"), slider("fgShadowDistLS"), slider("fgShadowBlurLS"),
         slider("fgShadowSpreadLS"), detailRow},
        12);
    // fgShadowsOnToggled() looks this body up by its name to expand or collapse it.
    auto *accordion =
        rows_.add("fgShadowBody", new AccordionBody(body, InspectorRows::rowWidth, 12, 0, 0));
    columnRows("fgShadowContent",
               {InspectorRows::smallToggleRow(QStringLiteral("有効"), on,
                                              QStringLiteral("影の一括 ON/OFF (パラメータは保持)")),
                accordion});
}

// The type, blend, contour and colour handlers all change the shadow through here, each touching
// just its own fields of the spec.
void FramingInspector::fgShadowMutate(const std::function<void(ShadowSpec &)> &mutate) {
    pick([&](CanvasView &c) { c.setBgShadowFull(mutate); });
}

void FramingInspector::fgShadowTypePicked(int tag) {
    // The tag is a position in the menu and indexes both typeOrder() and typeNames(), so the two
    // lists have to stay parallel. Tag 3 gives K::cast and "投影"; a tag of 9 is held at 6, K::hard.
    // An eighth type would need this limit raised too.
    const int i = std::clamp(tag, 0, 6);
    fgShadowMutate(
        [i](ShadowSpec &s) { s.type = FramingShadowMenus::typeOrder()[std::size_t(i)]; });
    if (auto *p = rows_.as<PulldownPill>("fgShadowTypePill"))
        p->setPillTitle(FramingShadowMenus::typeNames()[i]);
}

void FramingInspector::fgShadowBlendPicked(int tag) {
    fgShadowMutate([tag](ShadowSpec &s) {
        // Any tag above 0 means multiply, and 0 or less means normal; the title below uses the
        // same test, so pill and spec agree.
        s.blend = tag > 0 ? ShadowSpec::Blend::multiply : ShadowSpec::Blend::normal;
    });
    if (auto *p = rows_.as<PulldownPill>("fgShadowBlendPill"))
        p->setPillTitle(FramingShadowMenus::blendNames()[tag > 0 ? 1 : 0]);
}

void FramingInspector::fgShadowContourPicked(int tag) {
    // As with the types, one index serves both lists. The value is read from contourOrder() and
    // not cast from the tag, because the menu has its own order.
    const int i = std::clamp(tag, 0, 2);
    fgShadowMutate(
        [i](ShadowSpec &s) { s.contour = FramingShadowMenus::contourOrder()[std::size_t(i)]; });
    if (auto *p = rows_.as<PulldownPill>("fgShadowContourPill"))
        p->setPillTitle(FramingShadowMenus::contourNames()[i]);
}

void FramingInspector::fgShadowColorChanged(const QColor &color) {
    const QColor c = color.toRgb();
    fgShadowMutate([c](ShadowSpec &s) {
        s.color = {c.redF(), c.greenF(), c.blueF()};
        // The colour's alpha becomes the shadow's opacity, the same field the opacity slider
        // writes: a half-transparent pick gives about 0.5, like the slider at 50.
        s.opacity = c.alphaF();
    });
}

void FramingInspector::fgShadowsOnToggled(bool on) {
    // Goes straight to the on/off setter and not through fgShadowMutate(), so no field of the spec
    // is written here. The body then opens or closes to match.
    pick([&](CanvasView &c) { c.setBgShadowsOn(on, true); }, false);
    if (auto *body = rows_.as<AccordionBody>("fgShadowBody"))
        body->setExpanded(on, true);
}

QMenu *FramingInspector::shadowMenu(const char *pill) const {
    return rows_.as<QMenu>(std::string(pill) + "Menu");
}

} // namespace pictavo
