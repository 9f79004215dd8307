// The canvas card: size mode, padding or fixed size, ratio, and the background's colour row with
// its fill chooser (meshes, colours, linear gradients, pictures).
#include "editor/framing/FramingInspector.h"
#include "kit/rows/RetireLayoutItems.h"

#include "document/paint/GradientStore.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"
#include "document/paint/MeshStore.h"
#include "editor/framing/FramingColor.h"
#include "editor/framing/FramingFills.h"
#include "editor/inspector/SwatchBuilders.h"
#include "foundation/Localization.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorRows.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/swatches/FramingSwatchButton.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

// The order here has to match the ratio titles and tooltips in buildCanvasCard, because
// ratioPicked uses the pressed segment's position as an index into this list. Segment 3, "16:9",
// gives 16.0 / 9, about 1.78. The leading 0 stands for no ratio, the automatic choice.
const std::vector<double> &framingRatioValues() {
    static const std::vector<double> values{0, 1, 4.0 / 3, 16.0 / 9, 3.0 / 2, 9.0 / 16};
    return values;
}

namespace {

// A mesh counts as current when the background shows that saved mesh itself.
bool framingMeshCurrent(const CanvasFraming &f, long long index) {
    // A background showing its own bgMeshSpec matches no saved mesh, even when bgGradient still
    // holds the index of one.
    return f.bgKind == BGKind::gradient && !f.bgMeshSpec && f.bgGradient == index;
}

} // namespace

// Widgets are registered in rows_ by name, and the handlers find them again by that name, so
// renaming one here means changing its lookups too. sizeTabSelected, for instance, looks for
// "sizePanelContainer".
void FramingInspector::buildCanvasCard() {
    // The callbacks hold a guarded pointer and test it, because the widgets may still call back
    // once the inspector is gone.
    QPointer<FramingInspector> self(this);
    // Size: the mode tabs over padding or the fixed size, and the ratio below either.
    auto *sizeTabs = rows_.add(
        "sizeTabBar", new InspectorTabBar({QStringLiteral("余白"), QStringLiteral("サイズ指定")},
                                          InspectorRows::rowWidth, false));
    sizeTabs->onSelect = [self](int i) {
        if (self)
            self->sizeTabSelected(i);
    };
    LabeledSlider *padding = slider("paddingLS");
    auto *sizePanel = rows_.add(
        "sizePanel", InspectorRows::fullColumn({slider("widthLS"), slider("heightLS")}, 12));
    QStringList ratioTitles{LE(QStringLiteral("自動")), QStringLiteral("1:1"),
                            QStringLiteral("4:3"),      QStringLiteral("16:9"),
                            QStringLiteral("3:2"),      QStringLiteral("9:16")};
    IV2Seg *ratio = rows_.add("ratioSeg", segments(
                                              ratioTitles,
                                              [self](int i) {
                                                  if (self)
                                                      self->ratioPicked(i);
                                              },
                                              false));
    ratio->setFixedSize(InspectorRows::rowWidth, 26);
    InspectorRows::setSegmentTooltips(ratio, {"自動", "正方形", "4:3", "16:9", "3:2", "縦長 9:16"});
    QWidget *footer =
        InspectorRows::fullColumn({InspectorRows::sectionHeader(QStringLiteral("比率")), ratio});
    // Panel 0 is the padding and panel 1 the fixed size, the same order as the tabs above. The
    // ratio goes in as the footer, so it belongs to neither panel.
    auto *container =
        rows_.add("sizePanelContainer",
                  new TabPanelContainer({padding, sizePanel}, InspectorRows::rowWidth, footer, 14));
    container->show(0);
    rows_.add("sizeStack", InspectorRows::fullColumn({sizeTabs, container}, 12));
    // The well shows now; the chooser it opens is made at its first need.
    fillWell("bgWell", "bgFillTabs");
}

// Makes the chooser registered as "bgFillTabs", the name that buildCanvasCard gave the background
// well to look up when it is clicked.
void FramingInspector::buildBackgroundFills() {
    QPointer<FramingInspector> self(this);
    SwatchColorControl::Options solid;
    solid.width = InspectorRows::rowWidth;
    solid.transparentFirst = true;
    solid.onPick = [self](const QColor &c) {
        if (self)
            self->bgColorPicked(c);
    };
    // The control's "auto" choice serves as the transparent background here, so it takes its own
    // handler and passes no colour.
    solid.onAuto = [self] {
        if (self)
            self->bgTransparentPicked();
    };
    auto *solidControl = rows_.add("bgSolidControl", new SwatchColorControl(solid));
    SwatchColorControl *gradControl = gradientControl(false);
    QWidget *gradPanel =
        InspectorRows::fullColumn({InspectorRows::sectionHeader(QStringLiteral("グラデーション")),
                                   gradControl, slider("bgGradAngleLS")},
                                  14);
    QWidget *art = buildMeshGrid(true);
    QWidget *imagePanel = InspectorRows::fullColumn({buildPictureGrid(true), slider("blurLS")}, 14);
    auto *tabs = rows_.add("bgFillTabs", new FramingFillTabs(art, solidControl, gradPanel,
                                                             imagePanel, InspectorRows::rowWidth,
                                                             slider("brightnessLS"), nullptr));
    tabs->select(1);
}

// One builder serves the background and the outline: forInset is copied into each callback and
// picks both the handler and the registered name. A custom gradient opens the picker without an
// index, so saving adds a new one, while editing passes the index and overwrites that one.
SwatchColorControl *FramingInspector::gradientControl(bool forInset) {
    QPointer<FramingInspector> self(this);
    SwatchColorControl::Options grad;
    grad.width = InspectorRows::rowWidth;
    grad.solidsHidden = true;
    grad.largeGradients = true;
    // The count is taken once, when the control is built. After a later save,
    // openFramingGradientPicker calls rebuildGradients on the control.
    grad.gradientCount = int(GradientStore::all().size());
    grad.onPickGradient = [self, forInset](long long i) {
        if (!self)
            return;
        if (forInset)
            self->insetGradientPicked(i);
        else
            self->bgGradientPicked(i);
    };
    grad.onPickCustomGradient = [self, forInset] {
        if (self)
            self->openFramingGradientPicker(forInset, std::nullopt);
    };
    grad.onEditGradient = [self, forInset](long long i) {
        if (self)
            self->openFramingGradientPicker(forInset, i);
    };
    return rows_.add(forInset ? "insetGradControl" : "bgGradControl", new SwatchColorControl(grad));
}

// The well keeps only the chooser's name and looks it up at each click, so the well can be built
// and shown before its chooser exists. A click does nothing when the inspector, the well, the
// popover hook or the chooser is absent.
ColorWellRow *FramingInspector::fillWell(std::string_view name, std::string content) {
    auto *well =
        rows_.add(name, new ColorWellRow(QStringLiteral("カラー"), InspectorRows::rowWidth));
    QPointer<FramingInspector> self(this);
    QPointer<ColorWellRow> weakWell(well);
    well->onOpen = [self, weakWell, content = std::move(content)] {
        if (!self || !weakWell || !self->hooks_.openColorPopover)
            return;
        if (QWidget *chooser = self->rows().get(content))
            self->hooks_.openColorPopover(chooser, weakWell);
    };
    return well;
}

QWidget *FramingInspector::swatchHolder(std::string_view name) {
    auto *holder = new QWidget;
    // rebuildBgMeshes casts this layout to QVBoxLayout without a check, so a holder it fills must
    // keep this layout type.
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The control sync rings the swatch in use by the name of the holder's swatch array.
    static constexpr std::pair<std::string_view, std::string_view> swatchArrays[] = {
        {"gradientRowsStack", "gradientButtons"},
        {"insetArtGrid", "insetArtButtons"},
        {"insetImageGrid", "insetImageButtons"},
        {"wallpaperHolder", "wallpaperButtons"},
    };
    // A holder listed in the table is registered twice, as the same widget: "gradientRowsStack" is
    // also found as "gradientButtons". A name that is not in the table gets only its own entry.
    for (const auto &[holderName, array] : swatchArrays)
        if (holderName == name)
            rows_.add(array, holder);
    return rows_.add(name, holder);
}

MeshGradientPickerController *FramingInspector::meshPicker() const {
    return meshPicker_;
}

GradientPickerController *FramingInspector::gradientPicker() const {
    return gradientPicker_;
}

// --- Size and ratio

void FramingInspector::sizeTabSelected(int index) {
    // The tab's position is the mode: 1 is the fixed size, anything else is padding. The canvas
    // and the visible panel change together so they cannot disagree.
    pick([&](CanvasView &c) {
        c.setBgSizeMode(index == 1);
        if (auto *container = rows_.as<TabPanelContainer>("sizePanelContainer"))
            container->show(index == 1 ? 1 : 0);
    });
}

// An index outside the list, including a negative one, falls back to 0 and so to no ratio.
void FramingInspector::ratioPicked(int index) {
    const double ratio = index >= 0 && index < int(framingRatioValues().size())
                             ? framingRatioValues()[std::size_t(index)]
                             : 0;
    setRatio(ratio);
}

void FramingInspector::setRatio(double ratio, std::optional<QSizeF> ownShape) {
    pick([&](CanvasView &c) {
        // The ratio is set first because the test below reads it back from the live framing: the
        // content's shape matters only once the canvas has no ratio.
        c.setBgRatio(ratio);
        // No ratio leaves a fixed canvas at the size it has; asked for the content's own
        // shape, the canvas keeps its width and takes the height of that shape.
        const CanvasFraming &f = c.document().framing;
        // Both sides must be above zero, which also rules out a division by zero below. In padding
        // mode the step is skipped, as there is no fixed size to change.
        if (ownShape && !(f.bgRatio > 0) && f.bgSizeMode && ownShape->width() > 0 &&
            ownShape->height() > 0) {
            // The width comes from the stored fixed size, or from the current layout when none is
            // stored. With a width of 1200 and content of 1920 by 1080, the height becomes 1200 *
            // 1080 / 1920 = 675. It is rounded and kept at 1 or more, so very flat content cannot
            // give a height of 0.
            const double width =
                f.bgCanvasSize ? f.bgCanvasSize->width() : c.document().layout().canvas.width();
            c.setBgFixedSize(
                std::nullopt,
                std::max(std::round(width * ownShape->height() / ownShape->width()), 1.0));
        }
    });
    // A paused video shows its frame in the new shape at once.
    if (hooks_.isVideoMode && hooks_.isVideoMode() && hooks_.seekVideo)
        hooks_.seekVideo();
}

void FramingInspector::widthTyped(double v) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // Only the width is passed; the canvas settles the height. The height is then read back from
    // the framing and shown in the other slider, or 0 when no fixed size is stored.
    c->setBgFixedSize(v, std::nullopt);
    const auto &size = c->document().framing.bgCanvasSize;
    if (auto *h = rows_.slider("heightLS"))
        h->setValue(size ? std::round(size->height()) : 0);
}

void FramingInspector::heightTyped(double v) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // The mirror of widthTyped: the height goes in, and the width slider shows what the canvas
    // ended up with.
    c->setBgFixedSize(std::nullopt, v);
    const auto &size = c->document().framing.bgCanvasSize;
    if (auto *w = rows_.slider("widthLS"))
        w->setValue(size ? std::round(size->width()) : 0);
}

// --- Background fills

void FramingInspector::bgColorPicked(const QColor &color) {
    pick([&](CanvasView &c) {
        // In the fill handlers this call comes before the new fill is set, so it still sees the
        // card with its old background.
        FramingFills::bumpFramingIfBare(c);
        c.setBgColor(FramingColor::fromQColor(color));
    });
}

void FramingInspector::bgTransparentPicked() {
    pick([&](CanvasView &c) {
        // Text being typed is committed before the framing is changed. bgKind is written directly
        // and not through a canvas setter, so the relayout has to be requested here as well.
        c.document().commitTextField();
        c.document().framing.bgKind = BGKind::transparent;
        c.refreshCard(CardRefresh::relayout);
    });
}

void FramingInspector::bgGradientPicked(long long index) {
    pick([&](CanvasView &c) {
        FramingFills::bumpFramingIfBare(c);
        c.setBgLinearGradient(index);
    });
}

// A single press selects the mesh, or turns the background off when that mesh is already showing.
// A double press never turns it off: it makes the mesh current if needed and opens the editor on
// it.
void FramingInspector::bgMeshPressed(long long index, int clickCount) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // Read before anything is changed, since both branches depend on what the background showed
    // when the press arrived.
    const bool current = framingMeshCurrent(c->document().framing, index);
    if (clickCount == 2) {
        if (!current)
            pick([&](CanvasView &cv) {
                FramingFills::bumpFramingIfBare(cv);
                cv.setBgGradient(index);
            });
        // Passing the index makes a save in the editor overwrite this mesh and not append another.
        presentMeshEditor(index, MeshTarget::background);
        return;
    }
    pick([&](CanvasView &cv) {
        if (current) {
            // The current mesh toggles the background off.
            cv.document().commitTextField();
            cv.document().framing.bgKind = BGKind::none;
            cv.refreshCard(CardRefresh::relayout);
        } else {
            FramingFills::bumpFramingIfBare(cv);
            cv.setBgGradient(index);
        }
    });
}

// The index is a position in MeshStore::all(). Declining the question leaves the store untouched.
void FramingInspector::deleteBgMesh(long long index) {
    if (confirm(LE(QStringLiteral("このグラデーションを削除しますか？"))))
        MeshStore::remove(index);
}

// The background holder is filled at once, while the outline's holder is returned empty.
QWidget *FramingInspector::buildMeshGrid(bool background) {
    QWidget *holder = swatchHolder(background ? "gradientRowsStack" : "insetArtGrid");
    if (background)
        rebuildBgMeshes();
    return holder;
}

// Makes one cell for each saved mesh, in store order, and a plus cell at the end. It does nothing
// until swatchHolder has registered the holder, so it can be called at any time.
void FramingInspector::rebuildBgMeshes() {
    QWidget *holder = rows_.get("gradientRowsStack");
    if (!holder)
        return;
    auto *stack = static_cast<QVBoxLayout *>(holder->layout());
    // The old cells have to leave the layout first, otherwise the new rows would be added below
    // them.
    retireLayoutItems(stack);
    QPointer<FramingInspector> self(this);
    std::vector<QWidget *> cells;
    const std::vector<MeshSpec> meshes = MeshStore::all();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // Each swatch draws from its own copy, because the list of meshes is local and is gone by
        // the time the swatch paints.
        const MeshSpec spec = meshes[i];
        auto *swatch =
            new FramingSwatchButton(QSizeF(44, 30), 7, [spec](QPainter &p, const QRectF &r) {
                MeshGradients::draw(p, spec, r);
            });
        // The cell's tag, object name and callbacks all identify the mesh by its store position.
        // They are right only as long as the store keeps the order this grid was built from.
        swatch->tag = (long long)i;
        swatch->setProperty("tag", (long long)i); // ringed by the control sync
        swatch->setObjectName(QStringLiteral("bgMesh%1").arg(i));
        swatch->onPress = [self, i](int clicks) {
            if (self)
                self->bgMeshPressed((long long)i, clicks);
        };
        cells.push_back(SwatchBuilders::gradientDeletable(swatch, (long long)i, [self](long long at) {
            if (self)
                self->deleteBgMesh(at);
        }));
    }
    auto *add = new FramingSwatchButton(QSizeF(44, 30), 6, FramingSwatchButton::dashedPlus(6, 5));
    add->setToolTip(LE(QStringLiteral("カスタムメッシュを作成")));
    // No index is passed, so saving from this cell appends a new mesh.
    add->onPress = [self](int) {
        if (self)
            self->presentMeshEditor(std::nullopt, MeshTarget::background);
    };
    cells.push_back(add);
    InspectorRows::appendPresetRows(cells, stack);
}

// Opens the mesh editor for the background, an outline or an annotation's paint, replacing one
// that is already open. Changes are applied live through onChange, and onSave writes the store and
// then points the target at the saved mesh.
void FramingInspector::presentMeshEditor(std::optional<long long> editingIndex, MeshTarget target) {
    CanvasView *c = canvas();
    if (!c)
        return;
    if (meshPicker_) {
        // The old picker's onClose is dropped before closing. It sets meshPicker_ to null, and if
        // it ran late it would clear the pointer to the new picker set further down.
        meshPicker_->onClose = nullptr;
        meshPicker_->close();
        meshPicker_ = nullptr;
    }
    const CanvasFraming &f = c->document().framing;
    MeshSpec start;
    // The starting mesh is the saved one being edited, else the target's own custom spec, else the
    // saved mesh its index names. A negative index is raised to 0, so -1 starts from the first
    // mesh.
    if (editingIndex) {
        start = MeshGradients::spec(*editingIndex);
    } else if (target == MeshTarget::background) {
        start = f.bgMeshSpec ? *f.bgMeshSpec
                             : MeshGradients::spec(std::max<std::int64_t>(0, f.bgGradient));
    } else if (target != MeshTarget::inset) {
        start = objectMeshStart(*c, target);
    } else {
        const bool second = outlineEditTarget() == 2;
        const auto &spec = second ? f.bgInset2MeshSpec : f.bgInsetMeshSpec;
        const std::int64_t index = second ? f.bgInset2Mesh : f.bgInsetMesh;
        start = spec ? *spec : MeshGradients::spec(std::max<std::int64_t>(0, index));
    }
    // Cleared for each opening, so the first change made in this editor records a new undo step.
    bgMeshRecorded_ = false;
    if (target == MeshTarget::background)
        FramingFills::bumpFramingIfBare(*c);
    auto *picker = new MeshGradientPickerController(start);
    QPointer<FramingInspector> self(this);
    picker->onChange = [self, target](const MeshSpec &spec) {
        CanvasView *cv = self ? self->canvas() : nullptr;
        if (!cv)
            return;
        if (target != MeshTarget::background && target != MeshTarget::inset) {
            // The annotations' paint: one step for the whole opening, taken here while the
            // style setters hold theirs back; the next annotation's style keeps no history.
            if (!cv->document().selection().empty() && !self->bgMeshRecorded_) {
                // Undo is recorded before the change is applied, so it holds the state from before
                // the edit. Thirty changes during one opening record it once.
                cv->recordUndo();
                self->bgMeshRecorded_ = true;
            }
            // coalescingEdit is true only while the style is applied. The rollback restores its
            // earlier value when the scope is left, including through the return below.
            const QScopedValueRollback coalescing(cv->document().coalescingEdit, true);
            // During editing the spec is passed without an index. onSave does the reverse, so the
            // paint then refers to the saved mesh.
            self->objectMeshApply(*cv, target, spec, std::nullopt);
            return;
        }
        // Everything done in one opening of the editor is one undo step.
        if (!self->bgMeshRecorded_) {
            cv->recordUndo();
            self->bgMeshRecorded_ = true;
        }
        if (target == MeshTarget::background)
            cv->setBgMesh(spec);
        else
            cv->setBgInsetMeshSpec(self->editedOutline(), spec);
        self->syncControls();
        self->markFramingEdited();
    };
    // The store is written before the inspector and the canvas are checked, so the mesh is saved
    // even when there is nothing left to apply it to.
    picker->onSave = [self, target, editingIndex](const MeshSpec &spec) {
        long long index = 0;
        if (editingIndex) {
            MeshStore::update(*editingIndex, spec);
            index = *editingIndex;
        } else {
            // A new mesh goes to the end and its index is the new size minus one: with three
            // meshes saved, the fourth gets index 3.
            std::vector<MeshSpec> all = MeshStore::all();
            all.push_back(spec);
            MeshStore::save(all);
            index = (long long)all.size() - 1;
        }
        CanvasView *cv = self ? self->canvas() : nullptr;
        if (!cv)
            return;
        if (target != MeshTarget::background && target != MeshTarget::inset) {
            self->objectMeshApply(*cv, target, std::nullopt, index);
            return;
        }
        // Live changes set a custom spec; after saving, the target is set by index to the stored
        // mesh.
        if (target == MeshTarget::background)
            cv->setBgGradient(index);
        else
            cv->setBgInsetMesh(self->editedOutline(), index);
        self->syncControls();
        self->markFramingEdited();
    };
    picker->onClose = [self] {
        if (self)
            self->meshPicker_ = nullptr;
    };
    meshPicker_ = picker;
    if (hooks_.presentPicker)
        hooks_.presentPicker(picker);
    else
        picker->presentAttached();
}

void FramingInspector::openFramingGradientPicker(bool forInset,
                                                 std::optional<long long> editingIndex) {
    CanvasView *c = canvas();
    if (!c)
        return;
    // As in presentMeshEditor, the old picker loses its onClose before it is closed, so it cannot
    // clear the pointer to its successor.
    if (gradientPicker_) {
        gradientPicker_->onClose = nullptr;
        gradientPicker_->close();
        gradientPicker_ = nullptr;
    }
    const CanvasFraming &f = c->document().framing;
    // A copy, not a reference: the stops often come from the framing itself, which applyStops
    // writes to before the picker is given them.
    std::vector<GradientStop> stops;
    if (editingIndex) {
        stops = LinearGradients::spec(*editingIndex).stops;
    } else if (forInset) {
        const bool second = outlineEditTarget() == 2;
        const auto &own = second ? f.bgInset2Stops : f.bgInsetStops;
        const std::int64_t index = second ? f.bgInset2Gradient : f.bgInsetGradient;
        // A gradient needs at least two stops. With fewer of its own, the outline starts from the
        // saved gradient its index names, and a negative index counts as 0.
        stops =
            own.size() > 1 ? own : LinearGradients::spec(std::max<std::int64_t>(0, index)).stops;
    } else {
        stops = f.bgLinearStops.size() > 1 ? f.bgLinearStops
                                           : LinearGradients::spec(f.bgLinearGradient).stops;
    }
    // Opening the picker makes the fill custom stops at once, as one undo step.
    QPointer<FramingInspector> self(this);
    // The lambda uses self without a test, so callers must know that the inspector exists. The
    // call below runs inside the inspector, and onChange returns first when it is gone.
    auto applyStops = [self, forInset](CanvasView &cv, std::vector<GradientStop> s) {
        if (forInset)
            cv.setBgInsetGradientStops(self->editedOutline(), std::move(s));
        else
            cv.setBgLinearGradientStops(std::move(s));
    };
    // Recorded before the stops are written, so undo returns to the fill from before the opening.
    // onChange makes no recording of its own.
    c->recordUndo();
    applyStops(*c, stops);
    syncControls();
    markFramingEdited();
    auto *picker = new GradientPickerController(stops);
    picker->onChange = [self, applyStops](const GradientSpec &spec) {
        CanvasView *cv = self ? self->canvas() : nullptr;
        if (!cv)
            return;
        applyStops(*cv, spec.stops);
        self->syncControls();
        self->markFramingEdited();
    };
    // Saving touches only the store and the lists of gradients. The fill needs no update, as
    // onChange has already given it these stops.
    picker->onSave = [self, editingIndex](const GradientSpec &spec) {
        if (editingIndex) {
            GradientStore::update(*editingIndex, spec);
        } else {
            std::vector<GradientSpec> all = GradientStore::all();
            all.push_back(spec);
            GradientStore::save(all);
        }
        if (!self)
            return;
        // Both controls list the same store, so both are rebuilt. One that has not been built yet
        // is skipped.
        for (const char *name : {"bgGradControl", "insetGradControl"})
            if (auto *control = self->rows_.as<SwatchColorControl>(name))
                control->rebuildGradients();
    };
    picker->onClose = [self] {
        if (self)
            self->gradientPicker_ = nullptr;
    };
    gradientPicker_ = picker;
    if (hooks_.presentPicker)
        hooks_.presentPicker(picker);
    else
        picker->presentAttached();
}

} // namespace pictavo
