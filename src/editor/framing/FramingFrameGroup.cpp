// The frame group: window and device frame buttons, the iPad's orientation, the device colour,
// the frame's depth, the 3D light and gloss, and the content's position in a device.
#include "editor/framing/FramingInspector.h"

#include "document/payload/DeviceFrameColor.h"
#include "foundation/Localization.h"
#include "kit/controls/FrameButtons.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/pills/PulldownPill.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <algorithm>

namespace pictavo {

// Fills the frame column that build() set aside under "fgFrameGroup". The controls are registered
// in rows_ by name, and refreshFrameRows later finds them by those same names, so a name changed
// here has to change there too.
void FramingInspector::buildFrameGroup() {
    // The callbacks below can run after the inspector is gone; the QPointer then reads null and
    // they do nothing.
    QPointer<FramingInspector> self(this);
    QWidget *divider = InspectorRows::labeledDivider(QStringLiteral("フレーム"));
    divider->hide();
    std::vector<QAbstractButton *> buttons;
    QWidget *grid = FrameButtons::makeRow(
        [self](int tag) {
            if (self)
                self->framePicked(tag);
        },
        &buttons);
    // The key ends in the button's tag, which is the raw value of its frame style: tag 3 is stored
    // as "frameButton3". refreshFrameRows builds the same key from the style.
    for (QAbstractButton *b : buttons)
        rows_.add("frameButton" + std::to_string(b->property("tag").toLongLong()), b);
    rows_.add("frameButtons", grid);
    IV2Seg *orient = rows_.add("ipadOrientSeg", segments(
                                                    {QStringLiteral("縦"), QStringLiteral("横")},
                                                    [self](int i) {
                                                        if (self)
                                                            self->ipadOrientChanged(i);
                                                    },
                                                    true));
    orient->setToolTip(LE(QStringLiteral("iPad フレームの向き (縦/横)")));
    rows_.add("ipadOrientRow", InspectorRows::labeledSegmentRow(QStringLiteral("向き"), orient));
    auto *pill = rows_.add("frameColorPill", new PulldownPill(QStringLiteral("シルバー"),
                                                              EditorTheme::font(12, QFont::Medium),
                                                              EditorTheme::text()));
    pill->setFixedHeight(26);
    // The menu is made anew on each click, so its finishes and its tick match the frame and colour
    // of that moment. A null menu means there is nothing to choose, and nothing pops up.
    QObject::connect(pill, &QAbstractButton::clicked, pill, [self, pill] {
        if (!self)
            return;
        if (QMenu *menu = self->frameColorMenu())
            self->popUp(pill, menu);
    });
    rows_.add("frameColorRow", InspectorRows::labelRow(QStringLiteral("カラー"), pill));
    // slider() looks the name up in the FramingSliders table and gives null for an unknown one.
    // The light, gloss and pan pointers are used directly below, so their names must stay in that
    // table.
    LabeledSlider *depth = slider("depthLS");
    LabeledSlider *light = slider("brightLS");
    LabeledSlider *gloss = slider("roughLS");
    LabeledSlider *pan = slider("panLS");
    if (CanvasView *c = canvas()) {
        // The canvas keeps fractions and the sliders show percentages: a brightness of 0.5 becomes
        // 50. The pan is centred on 0.5, so 0.5 shows as 0, 0.75 as 50 and 0 as -100.
        light->setValue(c->lightBrightness * 100);
        gloss->setValue(c->glossiness * 100);
        pan->setValue((c->document().framing.bgPanX - 0.5) * 200);
    }
    columnRows("fgFrameGroup", {divider, grid, rows_.get("ipadOrientRow"),
                                rows_.get("frameColorRow"), depth, light, gloss, pan});
    // Runs after the rows have joined the column: setVisible(true) on a row with no parent would
    // open it as a window of its own.
    refreshFrameRows();
}

void FramingInspector::framePicked(int tag) {
    // pick() wraps the change in one undo step and drops that step when the document ends up the
    // same.
    pick([&](CanvasView &c) {
        // A tag that matches no style counts as no frame.
        FrameStyle style = FrameStyleInfo::fromRaw(tag).value_or(FrameStyle::none);
        // Pressing the current frame's button removes the frame.
        if (style == c.document().framing.bgFrame)
            style = FrameStyle::none;
        c.setBgFrame(style);
    });
    // The new frame may have other finishes or none, so the colour row, the orientation row and
    // the checked button are set again.
    refreshFrameRows();
}

void FramingInspector::ipadOrientChanged(int segment) {
    pick([&](CanvasView &c) { c.setBgIpadLandscape(segment == 1); });
}

QMenu *FramingInspector::frameColorMenu() {
    CanvasView *c = canvas();
    if (!c)
        return nullptr;
    const CanvasFraming &f = c->document().framing;
    // The finishes belong to the frame, so a frame without a table, or with an empty one, has no
    // menu.
    const std::vector<DeviceFrameColor> *colors = DeviceFrameColors::table(f.bgFrame);
    if (!colors || colors->empty())
        return nullptr;
    // The stored index can lie past the end of this frame's table: 7 with four finishes ticks the
    // last one, index 3. The empty check above keeps the upper bound from falling below the lower
    // one.
    const std::int64_t current =
        std::clamp<std::int64_t>(f.bgFrameColor, 0, std::int64_t(colors->size()) - 1);
    QPointer<FramingInspector> self(this);
    auto *menu = new QMenu(section_);
    // The menu frees itself when it closes, or goes with the section if that is destroyed first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (std::size_t i = 0; i < colors->size(); ++i) {
        const DeviceFrameColor &finish = (*colors)[i];
        QAction *a = menu->addAction(FrameButtons::finishIcon(finish), LE(finish.name));
        a->setData(int(i));
        a->setCheckable(true);
        a->setChecked(std::int64_t(i) == current);
        QObject::connect(a, &QAction::triggered, menu, [self, i] {
            if (self)
                self->frameColorPicked(int(i));
        });
    }
    return menu;
}

void FramingInspector::frameColorPicked(int tag) {
    pick([&](CanvasView &c) {
        // The field is written straight into the document, so the canvas has to be told to
        // refresh. Only the lower bound is held here; the readers clamp the upper one to their
        // table.
        c.document().framing.bgFrameColor = std::max(tag, 0);
        c.refresh();
    });
    refreshFrameRows();
}

// Brings the group's rows in line with the document's frame. Rows that are not registered yet are
// skipped, so it can run before the group is built.
void FramingInspector::refreshFrameRows() {
    CanvasView *c = canvas();
    if (!c)
        return;
    const CanvasFraming &f = c->document().framing;
    if (QWidget *row = rows_.get("ipadOrientRow"))
        row->setVisible(f.bgFrame == FrameStyle::ipad);
    const std::vector<DeviceFrameColor> *colors = DeviceFrameColors::table(f.bgFrame);
    if (QWidget *row = rows_.get("frameColorRow"))
        row->setVisible(colors && !colors->empty());
    // Uses the same clamp as frameColorMenu, so the pill names the finish that the menu ticks.
    // Without finishes the old title stays, hidden with its row.
    if (colors && !colors->empty())
        if (auto *pill = rows_.as<PulldownPill>("frameColorPill"))
            pill->setPillTitle((*colors)[std::size_t(std::clamp<std::int64_t>(
                                             f.bgFrameColor, 0, std::int64_t(colors->size()) - 1))]
                                   .name);
    // Goes through the styles rather than the buttons, so a style that has no button is passed
    // over.
    for (FrameStyle s : FrameStyleInfo::allCases())
        if (auto *b = rows_.as<QAbstractButton>("frameButton" +
                                                std::to_string(FrameStyleInfo::rawValue(s))))
            b->setChecked(s == f.bgFrame);
}

} // namespace pictavo
