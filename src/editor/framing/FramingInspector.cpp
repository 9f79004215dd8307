#include "editor/framing/FramingInspector.h"

#include "document/ColorAdjustment.h"
#include "editor/framing/FramingColorWell.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/framing/FramingSliders.h"
#include "editor/state/EditorState.h"
#include "foundation/Localization.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/stores/ConfirmDeletion.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorRows.h"
#include "kit/rows/InspectorSwitch.h"
#include "kit/slider/LabeledSlider.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

FramingInspector::FramingInspector(Hooks hooks, EditorState &state, Defaults &defaults,
                                   QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)), state_(state), defaults_(defaults) {}

FramingInspector::~FramingInspector() {
    panel_.reset();
    // The colour chip's stand-in is nobody's child unless a card still holds it.
    if (colorHolder_ && !colorHolder_->parentWidget())
        delete colorHolder_.data();
    for (std::uint64_t token : observers_)
        NotificationCenter::shared().removeObserver(token);
    if (meshPicker_)
        meshPicker_->onClose = nullptr;
    if (gradientPicker_)
        gradientPicker_->onClose = nullptr;
}

CanvasView *FramingInspector::canvas() const {
    return hooks_.canvas ? hooks_.canvas() : nullptr;
}

int FramingInspector::outlineEditTarget() const {
    return int(state_.inspector.outlineEditTarget);
}

CanvasView::Outline FramingInspector::editedOutline() const {
    return outlineEditTarget() == 2 ? CanvasView::Outline::second : CanvasView::Outline::first;
}

// --- Bookkeeping

void FramingInspector::markFramingEdited() {
    if (hooks_.setUserEditedFraming)
        hooks_.setUserEditedFraming();
    if (state_.currentPresetName && !state_.presetModified) {
        state_.presetModified = true;
        if (hooks_.updatePresetBar)
            hooks_.updatePresetBar();
    }
    if (hooks_.refreshEditedMark)
        hooks_.refreshEditedMark();
}

void FramingInspector::syncControls() {
    if (hooks_.syncBackgroundControls)
        hooks_.syncBackgroundControls();
}

void FramingInspector::pick(const std::function<void(CanvasView &)> &change, bool sync) {
    CanvasView *c = canvas();
    if (!c)
        return;
    c->recordUndo();
    change(*c);
    if (sync)
        syncControls();
    markFramingEdited();
    c->discardUndoIfUnchanged();
}

// --- Control helpers

LabeledSlider *FramingInspector::slider(std::string_view field) {
    const FramingSliders::Row *row = FramingSliders::find(field);
    if (!row)
        return nullptr;
    LabeledSlider *s = FramingSliders::make(*row);
    wireSlider(s, field);
    return rows_.add(field, s);
}

void FramingInspector::wireSlider(LabeledSlider *s, std::string_view field) {
    const FramingSliders::Row *row = FramingSliders::find(field);
    QPointer<FramingInspector> self(this);
    SliderCore &core = s->core();
    if (row->undo != FramingSliders::Undo::none) {
        // One gesture (a drag, a typed value) is one undo step, dropped when it changed nothing.
        core.onBegin = [self] {
            if (CanvasView *c = self ? self->canvas() : nullptr)
                c->recordUndo();
        };
        core.onEnd = [self, row] {
            CanvasView *c = self ? self->canvas() : nullptr;
            if (!c)
                return;
            if (row->undo == FramingSliders::Undo::crop)
                self->cropEnded();
            c->discardUndoIfUnchanged();
        };
    }
    core.onChange = [self, row](double v) {
        CanvasView *c = self ? self->canvas() : nullptr;
        if (!c)
            return;
        row->apply(*self, *c, v);
        if (row->undo != FramingSliders::Undo::none)
            self->markFramingEdited();
    };
}

void FramingInspector::popUp(QWidget *pill, QMenu *menu) {
    if (!pill || !menu)
        return;
    if (hooks_.popUpMenu) {
        hooks_.popUpMenu(pill, menu);
        return;
    }
    menu->setMinimumWidth(pill->width());
    menu->popup(pill->mapToGlobal(QPoint(0, pill->height() + 4)));
}

QMenu *FramingInspector::pillMenu(const QStringList &items, std::function<void(int)> picked,
                                  bool localise) {
    return InspectorRows::pillMenu(section_, items, std::move(picked), localise);
}

IV2Seg *FramingInspector::segments(const QStringList &labels, std::function<void(int)> action,
                                   bool localise) {
    auto *seg = new IV2Seg;
    seg->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        seg->setLabel(localise ? LE(labels[i]) : labels[i], i);
    seg->setTrackingMode(IV2Seg::Tracking::selectOne);
    seg->setSelectedSegment(0);
    seg->onAction = [seg, action] {
        if (action)
            action(seg->selectedSegment());
    };
    return seg;
}

QAbstractButton *FramingInspector::toggle(std::function<void(bool)> action) {
    auto *sw = new InspectorSwitch;
    QObject::connect(sw, &QAbstractButton::clicked, sw, [sw, action] {
        if (action)
            action(sw->isChecked());
    });
    return sw;
}

bool FramingInspector::confirm(const QString &question) {
    if (hooks_.confirmDeletion)
        return hooks_.confirmDeletion(question);
    return confirmDeletion(question);
}

FramingColorWell *FramingInspector::colorWell(std::string_view name, const QColor &initial,
                                              QSize size,
                                              std::function<void(const QColor &)> picked) {
    auto *well = rows_.add(name, new FramingColorWell(initial, size));
    well->onPick = std::move(picked);
    QPointer<FramingInspector> self(this);
    QPointer<FramingColorWell> weakWell(well);
    well->onOpen = [self, weakWell] {
        if (!self || !weakWell)
            return;
        auto chosen = [weakWell](const QColor &c) {
            if (weakWell)
                weakWell->choose(c);
        };
        if (self->hooks_.pickColor) {
            self->hooks_.pickColor(weakWell->color(), chosen);
            return;
        }
        const QColor c = QColorDialog::getColor(weakWell->color(), weakWell->window(), QString(),
                                                QColorDialog::ShowAlphaChannel);
        if (c.isValid())
            chosen(c);
    };
    return well;
}

// --- The section

namespace {

// The section's container. Its rows live inside it while the panel builder arranges them, so the
// builder goes first, while the rows still exist, whichever of the two is destroyed first.
class FramingSectionView : public QWidget {
public:
    std::function<void()> beforeChildrenGo;
    ~FramingSectionView() override {
        if (beforeChildrenGo)
            beforeChildrenGo();
    }
};

} // namespace

QWidget *FramingInspector::build() {
    if (section_)
        return section_;
    auto *view = new FramingSectionView;
    QPointer<FramingInspector> guard(this);
    view->beforeChildrenGo = [guard] {
        if (guard)
            guard->panel_.reset();
    };
    section_ = view;
    section_->setObjectName(QStringLiteral("globalSection"));
    // The canvas card shows at once; each chip group shows one at a time, so their contents wait
    // for the panel to show them (or for the first need of any row).
    buildCanvasCard();
    later([this] { buildBackgroundFills(); });
    laterColumn("fgOutlineSection", 12, &FramingInspector::buildOutlineGroup);
    laterColumn("fgCropSection", 12, &FramingInspector::buildCrop);
    laterColumn("fgPlaceSection", 12, &FramingInspector::buildPlace);
    laterColumn("fgCornerContent", 12, &FramingInspector::buildCornerGroup);
    laterColumn("fgRotationContent", 12, &FramingInspector::buildRotationGroup);
    rows_.add("fgOpacityRow", slider("bgOpacityLS"));
    laterColumn("fgShadowContent", 0, &FramingInspector::buildShadowGroup);
    laterColumn("fgHtSection", 0, &FramingInspector::buildHalftoneGroup);
    laterColumn("fgFrameGroup", 12, &FramingInspector::buildFrameGroup);
    // The presets section ends the global section; the bar follows every framing edit. Its grid
    // of cards waits until the section opens.
    QPointer<FramingPresetSection> presets =
        rows_.add("fgPresetSection", new FramingPresetSection(*this, false));
    pending_.push_back({presets.data(), [presets] {
                            if (!presets)
                                return;
                            presets->rebuildPresetGrid();
                            presets->updatePresetBar();
                        }});
    hooks_.updatePresetBar = [presets, outer = hooks_.updatePresetBar] {
        if (presets)
            presets->updatePresetBar();
        if (outer)
            outer();
    };
    parkPopoverContents();
    panel_ = std::make_unique<IV2PanelBuilder>(section_, 268, defaults_);
    QPointer<FramingInspector> self(this);
    panel_->beforeRowsShown = [self](const std::vector<QWidget *> &rows) {
        if (self)
            self->fillRows(rows);
    };
    panel_->onChipSelected = [self] {
        if (self && self->hooks_.scrollToBottom)
            self->hooks_.scrollToBottom();
    };
    // The desktop picture's refresh clock.
    auto *clock = new QTimer(section_);
    clock->setInterval(1000);
    QObject::connect(clock, &QTimer::timeout, section_, [self] {
        if (self)
            self->advanceDesktopClock(1);
    });
    clock->start();
    // Saved meshes changed elsewhere: the swatches follow.
    observers_.push_back(NotificationCenter::shared().addObserver("PictavoMeshesChanged",
                                                                  [self](const Notification &) {
                                                                      if (!self)
                                                                          return;
                                                                      self->rebuildBgMeshes();
                                                                      self->rebuildArtGrids();
                                                                  }));
    // Without a hold nothing waits.
    buildOnNeed();
    return section_;
}

QWidget *FramingInspector::laterColumn(std::string_view name, int spacing,
                                       void (FramingInspector::*build)()) {
    QWidget *column = rows_.add(name, InspectorRows::fullColumn({}, spacing));
    pending_.push_back({column, [this, build] { (this->*build)(); }});
    return column;
}

void FramingInspector::columnRows(std::string_view name, const std::vector<QWidget *> &views) {
    QWidget *column = rows_.get(name);
    if (!column || !column->layout())
        return;
    for (QWidget *v : views)
        if (v)
            column->layout()->addWidget(v);
}

void FramingInspector::later(std::function<void()> fill) {
    pending_.push_back({nullptr, std::move(fill)});
}

void FramingInspector::fillRows(const std::vector<QWidget *> &rows) {
    bool filled = false;
    for (QWidget *row : rows)
        for (auto it = pending_.begin(); row && it != pending_.end(); ++it)
            if (it->row == row) {
                // Out of the list first: a builder that asks for rows() does not come back here.
                const std::function<void()> fill = std::move(it->fill);
                pending_.erase(it);
                fill();
                filled = true;
                break;
            }
    if (!filled)
        return;
    parkPopoverContents();
    // The controls just made show the card as it is.
    syncControls();
}

void FramingInspector::completeBuild() {
    if (!section_ || pending_.empty())
        return;
    while (!pending_.empty()) {
        const std::function<void()> fill = std::move(pending_.front().fill);
        pending_.erase(pending_.begin());
        fill();
    }
    parkPopoverContents();
    if (frameGridsWanted_) {
        frameGridsWanted_ = false;
        rebuildFrameGrids();
    }
    syncControls();
}

void FramingInspector::parkPopoverContents() {
    // The popovers' contents wait hidden in the section until a well opens them; the groups
    // are placed by the panel builder.
    for (const char *name : {"bgFillTabs", "insetFillTabs", "fgShadowDetailVC"})
        if (QWidget *w = rows_.get(name); w && !w->parentWidget()) {
            w->setParent(section_);
            w->hide();
        }
}

void FramingInspector::refreshPanel() {
    applyBlankCanvasVisibility();
    if (panel_)
        panel_->rebuild(layout(), QStringLiteral("global"));
}

void FramingInspector::applyBlankCanvasVisibility() {
    CanvasView *c = canvas();
    const bool blank = c && c->document().image().isBlankCanvas;
    // A blank canvas has no screenshot to crop, outline, shade, tilt or frame: those groups and
    // the size tabs go (their chips with them); presets, size and background colour stay.
    for (const char *name : {"fgCropSection", "fgOutlineSection", "fgRotationContent",
                             "fgShadowContent", "fgCornerContent", "fgHtSection", "fgOpacityRow",
                             "fgFrameGroup", "fgPlaceSection", "sizeTabBar"}) {
        QWidget *w = rows_.get(name);
        if (!w)
            continue;
        if (blank) {
            w->hide();
        } else if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            // Back for a document with a screenshot. A group outside any container only loses
            // its hidden mark: showing it would open it as a window of its own.
            if (w->parentWidget())
                w->show();
            else
                w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    }
}

namespace {

// The icon of each chip of the panel, in the grid's order.
constexpr std::pair<std::string_view, const char *> chipIcons[] = {
    {"crop", "crop"},
    {"frame", "macbook.and.iphone"},
    {"place", "align.horizontal.center"},
    {"radius", "square.on.square.intersection.dashed"},
    {"outline", "square.dashed"},
    {"shadow", "shadow"},
    {"rotate", "rotate.3d"},
    {"halftone", "circle.grid.3x3"},
    {"opacity", "circle.dashed"},
    {"coloradj", "slider.horizontal.3"},
};

const char *chipIcon(std::string_view id) {
    for (const auto &[chip, icon] : chipIcons)
        if (chip == id)
            return icon;
    return "";
}

bool framingCropped(const CanvasFraming &f) {
    return f.bgCropTop > 0.001 || f.bgCropBottom > 0.001 || f.bgCropLeft > 0.001 ||
           f.bgCropRight > 0.001;
}

} // namespace

IV2Layout FramingInspector::layout() {
    QPointer<FramingInspector> self(this);
    // A dot reads the canvas when the panel asks; false once the inspector or canvas is gone.
    auto dot = [self](std::function<bool(const CanvasFraming &)> test) {
        return std::function<bool()>([self, test] {
            CanvasView *c = self ? self->canvas() : nullptr;
            return c && test(c->document().framing);
        });
    };
    auto group = [this](const char *id, const char *title, const char *icon,
                        std::vector<std::string_view> names, std::function<bool()> dotFn) {
        IV2Group g;
        g.id = QString::fromUtf8(id);
        g.title = QString::fromUtf8(title);
        g.icon = QString::fromUtf8(icon);
        for (std::string_view n : names)
            if (QWidget *w = rows_.get(n))
                g.rows.push_back(w);
        g.dot = std::move(dotFn);
        return g;
    };
    auto chip = [&group](const char *id, const char *title, std::vector<std::string_view> names,
                         std::function<bool()> dotFn) {
        return group(id, title, chipIcon(id), std::move(names), std::move(dotFn));
    };
    IV2Layout l;
    if (QWidget *presets = rows_.get("fgPresetSection"))
        l.presetRows = {presets};
    l.collapsiblePresets = true;
    l.presetSummary = state_.currentPresetName.value_or(LE(QStringLiteral("カスタム")));
    l.chipColumns = 3;
    l.presetTitle = QStringLiteral("プリセット");
    l.mainGroups.push_back(group("canvas", "キャンバス", "photo", {"sizeStack", "bgWell"}, {}));
    l.chipGroups.push_back(chip("crop", "クロップ", {"fgCropSection"},
                                dot([](const CanvasFraming &f) { return framingCropped(f); })));
    l.chipGroups.push_back(
        chip("frame", "フレーム", {"fgFrameGroup"},
             dot([](const CanvasFraming &f) { return f.bgFrame != FrameStyle::none; })));
    l.chipGroups.push_back(chip("place", "配置", {"fgPlaceSection"}, {}));
    l.chipGroups.push_back(chip("radius", "角丸", {"fgCornerContent"},
                                dot([](const CanvasFraming &f) { return f.bgCorner > 0.5; })));
    l.chipGroups.push_back(chip("outline", "アウトライン", {"fgOutlineSection"}, {}));
    l.chipGroups.push_back(chip("shadow", "影", {"fgShadowContent"},
                                dot([](const CanvasFraming &f) { return f.bgShadowsOn; })));
    l.chipGroups.push_back(
        chip("rotate", "回転", {"fgRotationContent"}, dot([](const CanvasFraming &f) {
                 return std::abs(f.bgRotation) > 0.001 || std::abs(f.bgYaw) > 0.001 ||
                        std::abs(f.bgPitch) > 0.001;
             })));
    l.chipGroups.push_back(chip("halftone", "ハーフトーン", {"fgHtSection"}, {}));
    l.chipGroups.push_back(chip("opacity", "不透明度", {"fgOpacityRow"}, {}));
    // The colour adjustment applies to the base picture: gone while a video hides it, and
    // never dotted in video mode, whose clips carry their own.
    const std::optional<bool> baseHidden =
        hooks_.videoBaseHidden ? hooks_.videoBaseHidden() : std::nullopt;
    if (!baseHidden.value_or(false)) {
        IV2Group color = chip("coloradj", "色補正", {}, {});
        if (QWidget *section = hooks_.colorSection ? hooks_.colorSection() : nullptr)
            color.rows.push_back(section);
        else if (QWidget *holder = colorPlaceHolder())
            color.rows.push_back(holder);
        const bool videoTrack = baseHidden.has_value();
        color.dot = dot([videoTrack](const CanvasFraming &f) {
            return !videoTrack && !f.imageColor.isNeutral();
        });
        l.chipGroups.push_back(std::move(color));
    }
    return l;
}

QWidget *FramingInspector::colorPlaceHolder() {
    // The colour rows are the annotation inspector's, made after the window's first frame: the
    // chip stands in the grid from the first show, so that its arrival does not add a row of
    // chips and move every section below the grid.
    if (!hooks_.colorSection)
        return nullptr;
    if (!colorHolder_)
        colorHolder_ = InspectorRows::fullColumn({}, 0);
    return colorHolder_;
}

std::vector<QString> FramingInspector::chipIconNames() {
    std::vector<QString> names;
    for (const auto &[chip, icon] : chipIcons)
        names.push_back(QString::fromLatin1(icon));
    return names;
}

nlohmann::ordered_json FramingInspectorDump::json(const FramingInspector &inspector) {
    return FramingSliders::dump(inspector.rows());
}

} // namespace pictavo
