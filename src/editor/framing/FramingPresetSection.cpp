/*
 * Builds the preset section from PresetStore and turns clicks, drags and inline renames into calls
 * on its FramingPresetCommands. The commands report back through hooks: a changed list rebuilds
 * the cards and then refreshes the bar, a changed selection refreshes the bar and the cards' marks
 * only. Since a rebuild replaces the cards, renames and reorders that start in a card are queued
 * and run after the card's own handler has returned. Callbacks hold the section through a QPointer
 * and do nothing once it is gone.
 */
#include "editor/framing/FramingPresetSection.h"

#include "canvas/CanvasView.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingApply.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetBarView.h"
#include "editor/framing/FramingPresetSheet.h"
#include "editor/framing/FramingPresetThumbs.h"
#include "editor/framing/FramingSummaryChips.h"
#include "editor/framing/PresetSelectionRing.h"
#include "foundation/Localization.h"
#include "kit/presets/ClickThroughView.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/PresetThumb.h"
#include "kit/rows/InspectorRows.h"
#include "kit/rows/RetireLayoutItems.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// Null for a null card or one without a ring. The ring is found by object name, which makeCard
// does not set, so the ring itself has to carry it.
PresetSelectionRing *presetRingOf(const PresetCardView *card) {
    return card ? card->findChild<PresetSelectionRing *>(QStringLiteral("presetSelectionRing"),
                                                         Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Built-in presets are stored under their Japanese names and shown in the user's language; a
// preset the user named shows as named.
QString presetDisplayName(const QString &name) {
    return PresetStore::isBuiltin(name) ? LE(name) : name;
}

// The colour is set through the palette rather than a style sheet. The label has no parent yet;
// the layout it is added to gives it one.
QLabel *presetLabel(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

} // namespace

// The commands keep the inspector by plain reference while the section keeps a QPointer to it,
// which is why the card callbacks test inspector_ before they touch commands_.
FramingPresetSection::FramingPresetSection(FramingInspector &inspector, bool withGrid,
                                           QWidget *parent)
    : QWidget(parent), inspector_(&inspector) {
    setObjectName(QStringLiteral("fgPresetSection"));
    QPointer<FramingPresetSection> self(this);
    FramingPresetCommands::Hooks hooks;
    // The order matters: freshly built cards carry no marks until updatePresetBar sets them.
    hooks.presetsChanged = [self] {
        if (self) {
            self->rebuildPresetGrid();
            self->updatePresetBar();
        }
    };
    hooks.selectionChanged = [self] {
        if (self)
            self->updatePresetBar();
    };
    hooks.endRenames = [self] {
        if (self)
            self->endRenames();
    };
    hooks.focusCanvas = [self] {
        // Both the inspector and its canvas may be missing, in which case the focus stays where it
        // is.
        if (self && self->inspector_)
            if (CanvasView *c = self->inspector_->canvas())
                c->setFocus(Qt::OtherFocusReason);
    };
    commands_ = std::make_unique<FramingPresetCommands>(inspector, std::move(hooks));

    countLabel_ = presetLabel(QString(), EditorTheme::mono(), EditorTheme::textFaint());
    QWidget *header =
        InspectorRows::sectionHeaderRow(QStringLiteral("額装プリセット"), countLabel_);
    header->setFixedWidth(InspectorRows::panelWidth);

    grid_ = new QWidget;
    gridStack_ = new QVBoxLayout(grid_);
    gridStack_->setContentsMargins(0, 0, 0, 0);
    gridStack_->setSpacing(8);
    gridStack_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->setFixedWidth(InspectorRows::panelWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(buildStatusBar());
    column->addWidget(grid_);
    column->addWidget(buildSaveTile());
    setFixedWidth(InspectorRows::panelWidth);

    // Without the grid, cards_ is empty and the refresh below still fills in the count and the
    // status bar from the store.
    if (withGrid)
        rebuildPresetGrid();
    // Comes last because it uses commands_, countLabel_ and statusBar_, all created above.
    updatePresetBar();
}

// The sheet is a child of the window, not of this section, and it was given a reference to
// *commands_. It has to go here, before the members are destroyed.
FramingPresetSection::~FramingPresetSection() {
    if (sheet_)
        delete sheet_.data();
}

QWidget *FramingPresetSection::buildStatusBar() {
    statusBar_ = new FramingPresetBarView;
    QPointer<FramingPresetSection> self(this);
    statusBar_->onUpdate = [self] {
        if (self)
            self->updatePresetPressed();
    };
    // Discarding goes ahead without a question, unlike the update; it leaves an undo step.
    statusBar_->onDiscard = [self] {
        if (self)
            self->discardPresetChanges();
    };
    return statusBar_;
}

// These accessors are defined here because the header only forward-declares FramingPresetBarView,
// and reaching its parts needs the full type. They are usable from the constructor on, once
// buildStatusBar has run.
QWidget *FramingPresetSection::statusBar() const {
    return statusBar_;
}
QLabel *FramingPresetSection::statusKicker() const {
    return statusBar_->kicker();
}
QLabel *FramingPresetSection::statusName() const {
    return statusBar_->name();
}
QLabel *FramingPresetSection::statusStar() const {
    return statusBar_->star();
}
QWidget *FramingPresetSection::defaultChip() const {
    return statusBar_->defaultChip();
}
QPushButton *FramingPresetSection::updateButton() const {
    return statusBar_->updateButton();
}
QPushButton *FramingPresetSection::discardButton() const {
    return statusBar_->discardButton();
}

QWidget *FramingPresetSection::buildSaveTile() {
    saveTile_ = new ClickThroughView;
    saveTile_->setObjectName(QStringLiteral("presetSaveTile"));
    // Lets a plain widget paint the border and background of its style sheet; the id selector
    // keeps that style off the labels inside.
    saveTile_->setAttribute(Qt::WA_StyledBackground);
    saveTile_->setStyleSheet(QStringLiteral(
        "#presetSaveTile { border: 1px solid rgba(255, 255, 255, 56); border-radius: 9px;"
        " background: rgba(255, 255, 255, 5); }"));
    saveTile_->setFixedSize(InspectorRows::panelWidth, 38);
    saveTile_->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(saveTile_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Together with the stretch at the end, this keeps the plus sign and the title centred in the
    // tile.
    row->addStretch(1);
    auto *plus =
        presetLabel(QStringLiteral("\uFF0B"), EditorTheme::font(15), EditorTheme::accent());
    auto *title = presetLabel(LE(QStringLiteral("現在の設定を保存")),
                              EditorTheme::font(12, QFont::DemiBold), EditorTheme::accent());
    // The labels let the mouse through, so a click on the text reaches the tile and its onClick.
    for (QLabel *l : {plus, title})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(plus, 0, Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    QPointer<FramingPresetSection> self(this);
    saveTile_->onClick = [self] {
        if (self)
            self->showNewPresetDialog();
    };
    return saveTile_;
}

// Without a canvas the document counts as not blank. The counter rises only when the picture was
// really drawn: five cards with three pictures from the cache add two.
QImage FramingPresetSection::thumbnailFor(const FramingPreset &preset) {
    const CanvasView *canvas = inspector_ ? inspector_->canvas() : nullptr;
    const bool blank = canvas && canvas->document().image().isBlankCanvas;
    bool drawn = false;
    QImage image = FramingPresetThumbs::picture(preset, blank, &drawn);
    if (drawn)
        ++thumbnailsRendered_;
    return image;
}

PresetCardView *FramingPresetSection::makeCard(const FramingPreset &preset) {
    auto *card = new PresetCardView(preset.name);
    // Two cards and the 8 pixel gap between them make a row 268 pixels wide.
    card->setFixedSize(130, 86);
    card->setThumbnail(thumbnailFor(preset));
    // Tells updatePresetBar that this card already has its picture and needs no second lookup.
    card->setProperty("hasThumbnail", true);
    // Owned by the card as its child; updatePresetBar finds it again through presetRingOf to size
    // it and to show or hide it.
    new PresetSelectionRing(card);
    QPointer<FramingPresetSection> self(this);
    // Copied into the callbacks, so they keep the stored name even after the card is gone. A
    // renamed preset gets a new card with new callbacks.
    const QString name = preset.name;
    card->onApply = [self, name] {
        if (self && self->inspector_)
            self->commands_->applyPresetByName(name);
    };
    card->onMenu = [self, name](QWidget *anchor) {
        if (self && self->inspector_)
            self->showCardMenu(name, anchor);
    };
    card->onCommitRename = [self, name](const QString &newName) {
        if (!self || !self->inspector_)
            return;
        // The grid is rebuilt by the rename: the card that reported it goes after its report.
        QMetaObject::invokeMethod(
            self,
            [self, name, newName] {
                // Checked again because the inspector can go away between posting the call and
                // running it.
                if (self && self->inspector_)
                    self->commands_->renamePreset(name, newName);
            },
            Qt::QueuedConnection);
    };
    card->onReorder = [self](const QString &dragged, const QString &target) {
        if (!self || !self->inspector_)
            return;
        // Queued for the same reason as the rename: reordering rebuilds the grid, and the dragged
        // and target cards must first finish handling the drop.
        QMetaObject::invokeMethod(
            self,
            [self, dragged, target] {
                if (self && self->inspector_)
                    self->commands_->reorderPreset(dragged, target);
            },
            Qt::QueuedConnection);
    };
    return card;
}

// Retires the old rows and forgets their cards together, so cards_ holds no pointer to a retired
// card. Pointers obtained from cards() or card() before this call must not be used afterwards, and
// the marks need an updatePresetBar to follow.
void FramingPresetSection::rebuildPresetGrid() {
    retireLayoutItems(gridStack_);
    cards_.clear();
    const std::vector<FramingPreset> presets = PresetStore::all();
    QHBoxLayout *row = nullptr;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        PresetCardView *card = makeCard(presets[i]);
        cards_.push_back(card);
        // Even indexes open a new row. Five presets open rows at 0, 2 and 4, giving 2, 2 and 1
        // cards; index 0 always opens one, so row is set before its first use.
        if (i % 2 == 0) {
            auto *rowView = new QWidget;
            row = new QHBoxLayout(rowView);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            gridStack_->addWidget(rowView);
        }
        row->addWidget(card, 0, Qt::AlignTop);
    }
    // The grid is sized before the section, whose own size depends on it.
    grid_->adjustSize();
    adjustSize();
}

void FramingPresetSection::updatePresetBar() {
    const PresetState s = commands_->state();
    const bool modified = s.selection() == PresetState::Selection::modified;
    const std::vector<FramingPreset> presets = PresetStore::all();
    const std::optional<QString> defaultName = PresetStore::defaultName();
    PresetBarState bar =
        FramingPresetBar::decide(s.current, modified, defaultName, std::int64_t(presets.size()));
    // Only the shown text is translated. The state, the default name and the card marks below keep
    // comparing stored names.
    if (s.current)
        bar.name = presetDisplayName(*s.current);
    countLabel_->setText(bar.countText);
    statusBar_->show(bar);
    for (PresetCardView *card : cards_) {
        const QString name = card->presetName();
        if (!card->property("hasThumbnail").toBool()) {
            std::optional<FramingPreset> p = PresetStore::find(name);
            if (p) {
                card->setThumbnail(FramingPresetThumbs::picture(*p, false));
                card->setProperty("hasThumbnail", true);
            }
        }
        // Computed afresh for each card, so a card that was current before loses its ring and
        // dirty mark in the same pass that gives them to the new one.
        const PresetCardMarks marks =
            FramingPresetBar::cardMarks(name, s.current, modified, defaultName);
        card->setDirty(!marks.dirtyLabelHidden);
        card->setDefaultBadgeVisible(!marks.pinBadgeHidden);
        if (PresetSelectionRing *ring = presetRingOf(card)) {
            // The ring is in no layout, so it is fitted to the card here and raised above the
            // card's other children. A border width above zero simply means it is shown.
            ring->setGeometry(card->rect());
            ring->setVisible(marks.borderWidth > 0);
            ring->raise();
        }
    }
}

// Committing a rename only queues the store change, so the grid is not rebuilt while this loop
// walks cards_.
void FramingPresetSection::endRenames() {
    for (PresetCardView *card : cards_)
        if (card->isRenaming())
            card->endRename(true);
}

// Compares with samePresetName, as the commands do, and returns null when no card matches or the
// grid has not been built.
PresetCardView *FramingPresetSection::card(const QString &name) const {
    for (PresetCardView *c : cards_)
        if (samePresetName(c->presetName(), name))
            return c;
    return nullptr;
}

// Counts what the layouts really hold rather than computing it from the number of presets; three
// cards give 2 and 1.
std::vector<int> FramingPresetSection::gridRows() const {
    std::vector<int> rows;
    for (int i = 0; i < gridStack_->count(); ++i)
        if (QWidget *row = gridStack_->itemAt(i)->widget())
            rows.push_back(row->layout() ? row->layout()->count() : 0);
    return rows;
}

void FramingPresetSection::showNewPresetDialog() {
    // Open renames are committed first, even if there turns out to be no canvas to save from.
    endRenames();
    CanvasView *canvas = inspector_ ? inspector_->canvas() : nullptr;
    if (!canvas)
        return;
    // At most one sheet is open: an earlier one is dismissed before sheet_ points to the new one.
    if (sheet_)
        sheet_->dismissPresetDialog();
    // The sheet is modal to the editor window: the preview and the chips stay true until it
    // closes.
    const QImage preview = PresetThumb::render(FramingApply(*canvas).currentFraming(QString()),
                                               QSizeF(544, 250.24), false);
    sheet_ = new FramingPresetSheet(*commands_, preview, framingSummaryChips(*canvas), window());
    sheet_->present();
}

bool FramingPresetSection::cardSelected(const PresetCardView *card) {
    const PresetSelectionRing *ring = presetRingOf(card);
    // Asks for the ring's own hidden flag, not isVisible(), which would also be false for a
    // selected card whenever the section or its window is not on screen.
    return ring && !ring->isHidden();
}

} // namespace pictavo
