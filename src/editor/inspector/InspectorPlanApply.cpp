/*
 * Writes a ControlPlan to the live widgets, changing those whose state differs and counting the
 * changes. apply() goes through the plan one kind of setting at a time, looks each name up in the
 * row registry and hands the widget to a step that casts it to the types it knows. A name without
 * a widget is skipped, and so is a widget whose type does not fit the setting. Where comparing the
 * widget's own state is not enough, a dynamic property such as planWell or endCode remembers what
 * was last applied.
 */
#include "editor/inspector/InspectorPlanApply.h"

#include "editor/inspector/InspectorIcons.h"
#include "editor/inspector/InspectorRowRegistry.h"
#include "foundation/Localization.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/choosers/CapsuleSegmentedControl.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorColorWell.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <cmath>

namespace pictavo::InspectorPlanApply {

namespace {

// The tolerance grows with b but never falls below 1e-9: for b = 200 it is 2e-7, for b = 0.5 it is
// 1e-9. This keeps rounding noise from counting as a change.
bool sameValue(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// The tab and segment types share no common interface here, so each is tried in turn with its own
// getter and setter. Returns 1 for a change, and 0 when the index already matches or the type is
// none of these.
int applySelected(QWidget *w, int index) {
    if (auto *bubble = dynamic_cast<BubbleTabPanel *>(w)) {
        if (bubble->selectedIndex() == index)
            return 0;
        bubble->select(index, false);
    } else if (auto *seg = dynamic_cast<IV2Seg *>(w)) {
        if (seg->selectedSegment() == index)
            return 0;
        seg->setSelectedSegment(index);
    } else if (auto *bar = dynamic_cast<InspectorTabBar *>(w)) {
        if (bar->selected() == index)
            return 0;
        bar->select(index);
    } else if (auto *capsule = dynamic_cast<CapsuleSegmentedControl *>(w)) {
        if (capsule->selectedIndex() == index)
            return 0;
        capsule->select(index);
    } else if (auto *tabs = dynamic_cast<FramingFillTabs *>(w)) {
        if (tabs->tabBar()->selected() == index)
            return 0;
        tabs->select(index);
    } else {
        return 0;
    }
    return 1;
}

int applyEnabled(QWidget *w, bool on) {
    // A slider row keeps its own enabled flag, so it is handled before the general section path.
    if (auto *slider = dynamic_cast<LabeledSlider *>(w)) {
        if (slider->isRowEnabled() == on)
            return 0;
        slider->setRowEnabled(on);
        return 1;
    }
    // A section's state is its enabled flag plus the opacity kept in sectionAlpha, and both must
    // agree with the wanted state. An enabled widget with an alpha of 0.4 is still written when on
    // is true; one that has no alpha yet is judged by the flag alone.
    const QVariant alpha = w->property("sectionAlpha");
    if (w->isEnabled() == on && (!alpha.isValid() || (alpha.toDouble() == 1.0) == on))
        return 0;
    InspectorRows::setSectionEnabled(w, on);
    return 1;
}

int applyTitle(QWidget *w, const QString &source) {
    // Comparison needs the localised text, since that is what the widgets show. The well is given
    // this text, while the pill and the divider are given the source string.
    const QString text = LE(source);
    if (auto *well = dynamic_cast<ColorWellRow *>(w)) {
        if (well->titleText() == text)
            return 0;
        well->setLabel(text);
        return 1;
    }
    if (auto *pill = dynamic_cast<PulldownPill *>(w)) {
        if (pill->pillTitle() == text)
            return 0;
        pill->setPillTitle(source);
        return 1;
    }
    // A divider: the first label of its row, or an accordion header's title.
    const auto labels = w->findChildren<QLabel *>();
    // A widget without any label cannot be compared, so it is relabelled and counted as a write.
    if (!labels.isEmpty() && labels.front()->text() == text)
        return 0;
    InspectorRows::relabelDivider(w, source);
    return 1;
}

int applySwatch(SwatchColorControl *s, const ControlPlan::SwatchShow &show) {
    using Kind = ControlPlan::SwatchShow::Kind;
    switch (show.kind) {
    case Kind::cleared:
        // A control that has never been set also has no colour and no gradient. planCleared tells
        // it apart: unset reads as false, so the first clear goes through and later ones are
        // skipped.
        if (!s->color && !s->gradientIndex && !s->customGradientSelected &&
            s->property("planCleared").toBool())
            return 0;
        s->clearSelection();
        s->setProperty("planCleared", true);
        return 1;
    case Kind::color:
        if (s->color == show.color && !s->gradientIndex && !s->customGradientSelected &&
            !s->property("planCleared").toBool())
            return 0;
        s->setColor(show.color);
        s->setProperty("planCleared", false);
        return 1;
    case Kind::gradient:
        if (s->gradientIndex == show.gradientIndex &&
            s->customGradientSelected == show.customGradient && !s->color &&
            !s->property("planCleared").toBool())
            return 0;
        // The fields are set directly here, so the old colour has to be dropped by hand, and
        // refresh() must follow once they are all in place.
        s->color.reset();
        s->gradientIndex = show.gradientIndex;
        s->customGradientSelected = show.customGradient;
        s->setProperty("planCleared", false);
        s->refresh();
        return 1;
    }
    return 0;
}

// Marks the button whose tag matches as current and unmarks the others; buttons without a tag are
// not touched. With tag 4, button 4 is marked and a previously marked button 2 is cleared. An
// empty tag clears them all.
int applyBorders(QWidget *w, const std::optional<long long> &tag) {
    int writes = 0;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        const QVariant t = b->property("tag");
        if (!t.isValid())
            continue;
        const bool current = tag && t.toLongLong() == *tag;
        // A swatch of the paint grids draws its own ring; a checkable button (the frame styles)
        // shows the current one as checked.
        auto *swatch = dynamic_cast<FramingSwatchButton *>(b);
        if (swatch || b->isCheckable()) {
            if ((swatch ? swatch->isCurrent() : b->isChecked()) == current)
                continue;
            if (swatch)
                swatch->setCurrent(current);
            else
                b->setChecked(current);
            ++writes;
            continue;
        }
        const int border = current ? 3 : 0;
        // A missing property also reads as 0, so validity is checked too: a button's first pass
        // stores the 0 explicitly.
        if (b->property("selectionBorder").toInt() == border &&
            b->property("selectionBorder").isValid())
            continue;
        b->setProperty("selectionBorder", border);
        b->update();
        ++writes;
    }
    return writes;
}

int applyShapeSegments(BubbleTabPanel *panel, const ControlPlan::ShapeSegments &seg) {
    int writes = 0;
    if (panel->segmentCount() != seg.count) {
        // Listed in the order of the shape codes, so tip i belongs to shapeKindIcon(i). A count of
        // 3 takes the first three tips and the icons 0 to 2.
        static const QStringList tips = {QStringLiteral("丸"), QStringLiteral("四角"),
                                         QStringLiteral("バルーン"),
                                         QStringLiteral("四角バルーン")};
        std::vector<QPixmap> images;
        for (int i = 0; i < seg.count; ++i)
            images.push_back(InspectorIcons::pixmap(InspectorIcons::shapeKindIcon(i)));
        panel->setSegments(images, tips.mid(0, seg.count));
        ++writes;
    }
    // Read again because setSegments() may just have changed it. The zero case is split off since
    // std::clamp needs a lower bound no greater than the upper, and cells - 1 would be -1. With
    // three cells, a selected 3 becomes 2.
    const int cells = panel->segmentCount();
    const int index = cells == 0 ? 0 : std::clamp(seg.selected, 0, cells - 1);
    if (panel->selectedIndex() != index) {
        panel->select(index, false);
        ++writes;
    }
    return writes;
}

int applyEndChip(QWidget *w, int code, bool mirrored) {
    auto *chip = dynamic_cast<QAbstractButton *>(w);
    // The code is stored plus one, because a chip without the property reads 0: code 0 on a new
    // chip compares 0 with 1 and gets its icon. mirrored is not stored, as each of the two chips
    // is passed the same value on each call.
    if (!chip || chip->property("endCode").toInt() == code + 1)
        return 0;
    chip->setIcon(QIcon(InspectorIcons::pixmap(InspectorIcons::lineEndIcon(code, mirrored))));
    chip->setIconSize(InspectorIcons::lineEndSize.toSize());
    chip->setProperty("endCode", code + 1);
    return 1;
}

} // namespace

int apply(const ControlPlan &plan, const InspectorRowRegistry &rows) {
    int writes = 0;
    auto each = [&rows](const auto &map, auto &&f) {
        for (const auto &[name, value] : map)
            if (QWidget *w = rows.get(name)) {
                // Keeps the widget from emitting its own signals while the plan is written, so
                // handlers connected to it do not take the write for a user's edit.
                const QSignalBlocker block(w);
                f(w, value);
            }
    };
    each(plan.shown, [&](QWidget *w, bool on) {
        // Hidden by its owner, as the card builder reads it: a row it parked out of the panel
        // is hidden without being hidden by us.
        const bool ownerHidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (ownerHidden == !on)
            return;
        w->setHidden(!on);
        ++writes;
    });
    each(plan.enabled, [&](QWidget *w, bool on) { writes += applyEnabled(w, on); });
    // Maxima are applied before the values below, so each value is set against the new range.
    each(plan.maxima, [&](QWidget *w, const ControlPlan::SliderMax &m) {
        auto *s = dynamic_cast<LabeledSlider *>(w);
        if (!s)
            return;
        SliderCore &core = s->core();
        if (m.allowOverflow && !core.allowOverflow) {
            core.allowOverflow = true;
            ++writes;
        }
        // The target is held at least 0.01 above the lower bound: with a lower bound of 0 and a
        // maximum of 0, a slider already at 0.01 is left as it is. Differences up to 0.01 do not
        // count as a change.
        if (std::abs(core.sliderMax() - std::max(m.max, core.lower() + 0.01)) > 0.01) {
            core.setDynamicMax(m.max, false);
            ++writes;
        }
    });
    each(plan.values, [&](QWidget *w, double v) {
        auto *s = dynamic_cast<LabeledSlider *>(w);
        // Both readings must match, because a slider with overflow can hold a number beyond its
        // track. With a value of 100 and an overflow value of 150, a planned 100 is still written.
        if (!s || (sameValue(s->value(), v) && sameValue(s->core().overflowValue(), v)))
            return;
        s->setValue(v);
        ++writes;
    });
    each(plan.selected, [&](QWidget *w, int i) { writes += applySelected(w, i); });
    each(plan.titles, [&](QWidget *w, const QString &t) { writes += applyTitle(w, t); });
    each(plan.checked, [&](QWidget *w, bool on) {
        auto *b = dynamic_cast<QAbstractButton *>(w);
        if (!b || b->isChecked() == on)
            return;
        b->setChecked(on);
        ++writes;
    });
    each(plan.expanded, [&](QWidget *w, bool on) {
        auto *body = dynamic_cast<AccordionBody *>(w);
        if (!body || body->expanded() == on)
            return;
        body->setExpanded(on, false);
        ++writes;
    });
    // The colours are optionals, so an empty one is compared like any other and can clear a well.
    each(plan.colors, [&](QWidget *w, const std::optional<QColor> &c) {
        if (auto *well = dynamic_cast<InspectorColorWell *>(w)) {
            if (well->color() == c)
                return;
            well->setColor(c);
            ++writes;
        }
    });
    each(plan.wells, [&](QWidget *w, const ControlPlan::WellShow &show) {
        auto *well = dynamic_cast<ColorWellRow *>(w);
        if (!well)
            return;
        const QVariant shown = well->property("planWell");
        // Mode and colour with alpha, as in mode|#ff336699, or mode| without a colour. The bar
        // makes the key non-empty in either case, so a well that has no planWell yet never matches
        // and gets its first update.
        const QString key = show.mode + QLatin1Char('|') +
                            (show.color ? show.color->name(QColor::HexArgb) : QString());
        if (shown.toString() == key)
            return;
        well->update(LE(show.mode), show.color, std::nullopt);
        well->setProperty("planWell", key);
        ++writes;
    });
    each(plan.swatches, [&](QWidget *w, const ControlPlan::SwatchShow &show) {
        if (auto *s = dynamic_cast<SwatchColorControl *>(w))
            writes += applySwatch(s, show);
    });
    each(plan.borderedTag,
         [&](QWidget *w, const std::optional<long long> &tag) { writes += applyBorders(w, tag); });
    each(plan.curves, [&](QWidget *w, const std::vector<QPointF> &pts) {
        auto *curve = dynamic_cast<ToneCurveView *>(w);
        if (!curve)
            return;
        // Converted to the view's own point type first, so the comparison is exact and covers the
        // number of points as well as their positions.
        ToneCurveModel::Points points;
        for (const QPointF &p : pts)
            points.push_back({p.x(), p.y()});
        if (curve->points() == points)
            return;
        curve->setPoints(points);
        ++writes;
    });
    each(plan.shapeSegments, [&](QWidget *w, const ControlPlan::ShapeSegments &seg) {
        if (auto *panel = dynamic_cast<BubbleTabPanel *>(w))
            writes += applyShapeSegments(panel, seg);
    });
    each(plan.pillFromMenu, [&](QWidget *w, const std::pair<std::string, int> &item) {
        auto *pill = dynamic_cast<PulldownPill *>(w);
        // The menu is itself found through the registry, by the name in the plan. The pill takes
        // the text of the action at that index; a missing menu or an index outside its actions
        // leaves the pill as it was.
        auto *menu = dynamic_cast<QMenu *>(rows.get(item.first));
        if (!pill || !menu || item.second < 0 || item.second >= menu->actions().size())
            return;
        const QString text = menu->actions().at(item.second)->text();
        if (pill->pillTitle() == text)
            return;
        pill->setText(text);
        // Set together with the text, so assistive tools read out the same entry the pill shows.
        pill->setAccessibleName(text);
        ++writes;
    });
    each(plan.menuItemEnabled, [&](QWidget *w, const std::pair<int, bool> &item) {
        auto *menu = dynamic_cast<QMenu *>(w);
        if (!menu || item.first >= menu->actions().size())
            return;
        QAction *a = menu->actions().at(item.first);
        if (a->isEnabled() == item.second)
            return;
        a->setEnabled(item.second);
        ++writes;
    });
    // The two chips have fixed names and one shared plan entry, so they are looked up directly.
    // The end chip is mirrored so that its picture points to the right.
    if (plan.endChips) {
        if (QWidget *w = rows.get("endStartChip"))
            writes += applyEndChip(w, plan.endChips->first, false);
        if (QWidget *w = rows.get("endEndChip"))
            writes += applyEndChip(w, plan.endChips->second, true);
    }
    if (plan.colorTabDots)
        if (auto *bar = dynamic_cast<InspectorTabBar *>(rows.get("inspectorTabBar"))) {
            const QVariant had = bar->property("planDots");
            QStringList key;
            for (const QColor &c : *plan.colorTabDots)
                key << c.name(QColor::HexArgb);
            // An absent property and an empty list both read as an empty string list. The validity
            // check makes sure that a first plan without dots is still written once.
            if (had.toStringList() != key || !had.isValid()) {
                bar->setDots(1, *plan.colorTabDots);
                bar->setProperty("planDots", key);
                ++writes;
            }
        }
    // Zero means the widgets already matched the plan; the mode controller adds this to
    // lastWrites.
    return writes;
}

} // namespace pictavo::InspectorPlanApply
