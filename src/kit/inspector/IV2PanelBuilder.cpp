/*
 * Turns a layout description into the widgets of an inspector panel, and does so again after each
 * change of selection or pins. rebuild gathers the wanted widgets from top to bottom, and arrange
 * hands them to the stack in one step. Widgets are reused through keyed maps: structure_ for
 * headers and the preset section, kept_ for cards, keptChips_ for chips. The rows belong to the
 * owner and only travel between cards, sections, the panel and a hidden parking widget. Pins and
 * preset expansion live in the store, while the chosen chip is remembered per context in the
 * builder.
 */
#include "kit/inspector/IV2PanelBuilder.h"

#include "foundation/Localization.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2Chip.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2EditorCard.h"
#include "kit/inspector/IV2StackLayout.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/theme/EditorTheme.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The tint of every chip icon the kit draws.
const QColor chipIconTint = Qt::white;

// Takes a row out of wherever it sits, onto `parking` (a hidden child of the panel: moving a
// widget within its window is cheap, while taking it out of the window walks the window's whole
// focus chain), or out of any parent.
void detachRow(QWidget *w, QWidget *parking) {
    if (!w)
        return;
    if (QWidget *p = w->parentWidget()) {
        // Leaves the layout first, while the parent is still known. A parked row skips the move,
        // and a row without a parent is left as it is.
        if (p->layout())
            p->layout()->removeWidget(w);
        if (p != parking)
            w->setParent(parking);
    }
}

bool allHidden(const std::vector<QWidget *> &rows) {
    // An empty list counts as all hidden, so a header above no rows is hidden too.
    return std::all_of(rows.begin(), rows.end(),
                       [](QWidget *r) { return IV2Group::isRowHidden(r); });
}

void forEachRow(const IV2Layout &l, const std::function<void(QWidget *)> &fn) {
    // Null entries are passed on as well, so `fn` has to cope with them.
    for (const auto *list : {&l.variantRows, &l.presetRows, &l.footerRows})
        for (QWidget *w : *list)
            fn(w);
    for (const auto *groups : {&l.mainGroups, &l.chipGroups})
        for (const IV2Group &g : *groups)
            for (QWidget *w : g.rows)
                fn(w);
}

// arrange compares with this key to find the one piece of structure that holds the owner's rows.
const QString presetBodyKey = QStringLiteral("presetBody");

QString countText(int n) {
    return LE(QStringLiteral("%d件"), n);
}

} // namespace

IV2PanelBuilder::IV2PanelBuilder(QWidget *container, double width, Defaults &defaults)
    : container_(container), width_(width), store_(defaults) {
    // A widget can have only one layout, so an existing one must go before the stack is installed.
    // Its widgets remain children of the container.
    delete container->layout();
    stack_ = new IV2StackLayout(container);
    parking_ = new QWidget(container);
    parking_->hide();
    // The default icon source, which pays no heed to the weight. The owner may replace or clear
    // it; the callers check that it is set.
    symbolIcon = [](const QString &name, double pointSize, QFont::Weight) {
        // Drawn once per name and size: a rebuild asks again for every chip.
        static std::map<std::pair<QString, double>, QIcon> drawn;
        const auto key = std::make_pair(name, pointSize);
        auto it = drawn.find(key);
        if (it == drawn.end())
            it = drawn.emplace(key, KitIcons::icon(name, pointSize, chipIconTint)).first;
        return it->second;
    };
}

void IV2PanelBuilder::prepareChipIcons(const std::vector<QString> &icons) {
    // Uses the point size keptChip asks for and the tint the default symbolIcon draws with.
    KitIcons::prepare(icons, chipIconPoints, chipIconTint);
}

IV2PanelBuilder::~IV2PanelBuilder() {
    // A container already gone took the structure and every row placed in it along: the
    // layout's row pointers are stale then.
    if (!container_)
        return;
    // The rows outlive the builder and its structure: take them out before the structure goes.
    detachRowsFromStructure();
    // Kept cards may still hold rows of earlier layouts, which the walk over layout_ does not
    // reach.
    for (const auto &[key, kept] : kept_)
        if (kept)
            for (QWidget *row : keptRows(kept))
                detachRow(row, parking_);
    if (parking_)
        for (QWidget *row : parking_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            row->setParent(nullptr);
}

void IV2PanelBuilder::detachRowsFromStructure() {
    QSet<QWidget *> structure;
    for (const auto &[key, made] : structure_)
        if (made)
            structure.insert(made);
    forEachRow(layout_, [&](QWidget *row) {
        // A row may sit several levels deep, so the whole chain of parents is searched. The row is
        // parked at the first match.
        for (QWidget *p = row ? row->parentWidget() : nullptr; p; p = p->parentWidget())
            if (structure.contains(p)) {
                detachRow(row, parking_);
                return;
            }
    });
}

IV2ChipGrid *IV2PanelBuilder::chipGrid() const {
    return chipGrid_.data();
}

IV2EditorCard *IV2PanelBuilder::editorCard() const {
    return editorCard_.data();
}

std::vector<std::string> IV2PanelBuilder::pins() const {
    // The stored order is also the order of the pinned cards, from top to bottom.
    return store_.pins(context_.toStdString());
}

bool IV2PanelBuilder::isPinned(const QString &id) const {
    const auto list = pins();
    return std::find(list.begin(), list.end(), id.toStdString()) != list.end();
}

// Collects sliders depth first, the root itself before its children, at any nesting depth.
std::vector<LabeledSlider *> IV2PanelBuilder::sliders(QWidget *root) {
    std::vector<LabeledSlider *> out;
    if (!root)
        return out;
    if (auto *s = dynamic_cast<LabeledSlider *>(root))
        out.push_back(s);
    for (QObject *child : root->children())
        if (auto *w = qobject_cast<QWidget *>(child)) {
            const auto more = sliders(w);
            out.insert(out.end(), more.begin(), more.end());
        }
    return out;
}

QWidget *IV2PanelBuilder::keptStructure(const QString &key,
                                        const std::function<QWidget *()> &make) {
    QPointer<QWidget> &slot = structure_[key];
    // The slot is empty for a new key, and also when the widget was destroyed elsewhere, as the
    // pointer then clears itself. Both cases make a new one.
    if (!slot)
        slot = make();
    // Marks the key as wanted by this rebuild; arrange removes every entry left unmarked.
    structureUsed_.insert(key);
    return slot.data();
}

void IV2PanelBuilder::rebuild(const IV2Layout &layout, const QString &context) {
    const IV2Layout next = layout; // `layout` may be our own currentLayout
    layout_ = next;
    context_ = context;
    // These hold pointers only. The cards themselves stay in kept_ and are found again below when
    // their keys match.
    mainCards_.clear();
    pinnedCards_.clear();
    editorCard_ = nullptr;
    presetHeader_ = nullptr;
    presetBody_ = nullptr;
    structureUsed_.clear();
    // The callbacks below belong to widgets that can outlive the builder, so they hold a guarded
    // pointer and do nothing once it is gone.
    const QPointer<IV2PanelBuilder> self(this);

    // The panel's new arrangement is gathered first and given to the stack in one step: what
    // stays in place is neither moved, hidden nor shown again, so a rebuild that changes one card
    // lays out and repaints only around that card.
    std::vector<std::pair<QWidget *, std::optional<int>>> placed;
    const auto place = [&placed](QWidget *w, std::optional<int> spacingAfter = std::nullopt) {
        placed.emplace_back(w, spacingAfter);
    };
    // An owner's row placed straight in the panel: taken out of any card or section first.
    const auto placeRow = [&](QWidget *row) {
        if (!row)
            return;
        // A row already in the panel is left alone, because parking it would hide it for no
        // reason.
        if (row->parentWidget() != container_)
            detachRow(row, parking_);
        place(row);
    };

    {
        // What this rebuild shows, announced before anything is placed or measured.
        std::vector<QWidget *> shown = layout_.variantRows;
        if (store_.expanded(context_.toStdString()) || !layout_.collapsiblePresets)
            shown.insert(shown.end(), layout_.presetRows.begin(), layout_.presetRows.end());
        for (const IV2Group &g : layout_.mainGroups)
            shown.insert(shown.end(), g.rows.begin(), g.rows.end());
        for (const std::string &id : pins())
            if (const IV2Group *g = layout_.chipGroup(QString::fromStdString(id)))
                shown.insert(shown.end(), g->rows.begin(), g->rows.end());
        if (const std::optional<QString> open = selectedChipID())
            if (const IV2Group *g = layout_.chipGroup(*open))
                shown.insert(shown.end(), g->rows.begin(), g->rows.end());
        shown.insert(shown.end(), layout_.footerRows.begin(), layout_.footerRows.end());
        announceShown(shown);
    }

    for (QWidget *row : layout_.variantRows)
        placeRow(row);

    // The accordion needs the flag, a title and at least one row. If one is missing, the rows go
    // straight into the panel, below a plain title if there is one.
    const bool collapsible =
        layout_.collapsiblePresets && layout_.presetTitle && !layout_.presetRows.empty();
    if (collapsible) {
        const QString title = *layout_.presetTitle;
        // The title is part of the key, so a new title makes a new header. The callback is set
        // only once, when the header is made.
        auto *header = static_cast<AccordionHeaderView *>(
            keptStructure(QStringLiteral("presetAccordion") + QChar(0x1f) + title, [&] {
                auto *h = new AccordionHeaderView(title, width_, 12, container_);
                h->onToggle = [self] {
                    if (self)
                        self->togglePresets();
                };
                return h;
            }));
        // This key has no title in it: one body serves successive layouts, and setSectionRows
        // exchanges its rows.
        QWidget *body = keptStructure(presetBodyKey, [&] {
            auto *b = new QWidget(container_);
            b->setFixedWidth(int(std::lround(width_)));
            auto *col = new QVBoxLayout(b);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(10);
            col->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            return b;
        });
        setSectionRows(body, layout_.presetRows);
        presetHeader_ = header;
        presetBody_ = body;
        place(header);
        place(body);
        // Comes after the two assignments above, as it works on presetHeader_ and presetBody_.
        updatePresetDisclosure();
    } else if (!layout_.presetRows.empty()) {
        if (layout_.presetTitle) {
            const QString title = *layout_.presetTitle;
            const bool counted = bool(layout_.presetCount);
            // Whether a count is shown is part of the key, because the count label exists only in
            // rows made with one.
            QWidget *titleRow = keptStructure(QStringLiteral("presetTitle") + QChar(0x1f) + title +
                                                  QChar(0x1f) + QString::number(int(counted)),
                                              [&] { return makePresetTitleRow(title, counted); });
            if (auto *count = titleRow->findChild<QLabel *>(QStringLiteral("presetCount")))
                count->setText(countText(layout_.presetCount()));
            titleRow->setVisible(!allHidden(layout_.presetRows));
            presetHeader_ = titleRow;
            place(titleRow, 7);
        }
        for (QWidget *row : layout_.presetRows)
            placeRow(row);
    }

    for (const IV2Group &g : layout_.mainGroups) {
        IV2Card *card = keptMainCard(g);
        // A card without visible rows is hidden but still placed, so refreshBadges can show it
        // later without a rebuild.
        card->setVisible(g.hasVisibleRows());
        mainCards_.emplace_back(g, card);
        place(card);
    }

    std::vector<QString> shownPins;
    for (const std::string &id : pins()) {
        const QString qid = QString::fromStdString(id);
        const IV2Group *g = layout_.chipGroup(qid);
        // A stored pin is passed over when this layout lacks its group or all the group's rows are
        // hidden. It stays in the store and shows again when the group does.
        if (g && g->hasVisibleRows())
            shownPins.push_back(qid);
    }
    if (!shownPins.empty()) {
        place(keptStructure(QStringLiteral("pinHeader"), [this] { return makePinHeader(); }), 6);
        for (std::size_t i = 0; i < shownPins.size(); ++i) {
            const QString id = shownPins[i];
            const IV2Group *g = layout_.chipGroup(id);
            // Counted among the shown pins: of three, the first can move down only, the second
            // both ways and the third up only. A single pin can move neither way.
            IV2EditorCard *card = keptEditorCard(*g, true, i > 0, i + 1 < shownPins.size());
            card->show();
            card->onPin = [self, id] {
                if (self)
                    self->togglePin(id);
            };
            card->onMove = [self, id](int step) {
                if (self)
                    self->movePin(id, step);
            };
            // Assigned on every rebuild, since a reused card would otherwise keep the previous
            // layout's function. The key covers only whether there is a reset, not which one.
            card->onReset = g->reset;
            pinnedCards_.push_back(card);
            place(card);
        }
    }

    // Read once here, so the highlighted chip and the card below the grid agree.
    const std::optional<QString> selected = selectedChipID();
    if (!chipGrid_)
        chipGrid_ = new IV2ChipGrid(width_, layout_.chipColumns, container_);
    IV2ChipGrid *grid = chipGrid_;
    // A new column count empties the grid; setChips further down fills it again.
    grid->setColumns(layout_.chipColumns);
    std::vector<IV2Chip *> chips;
    for (const IV2Group &g : layout_.chipGroups) {
        if (!g.hasVisibleRows() || isPinned(g.id))
            continue;
        IV2Chip *chip = keptChip(g, grid);
        const bool isSelected = selected && g.id == *selected;
        const bool dot = g.dot && g.dot();
        const bool kf = keyframeBadge(g);
        // Only a chip whose state changed is restyled (and repainted); a new chip was styled
        // unselected and without a dot when it was made.
        if (chip->isSelectedChip != isSelected || chip->showDot != dot) {
            chip->isSelectedChip = isSelected;
            chip->showDot = dot;
            chip->updateStyle();
        }
        chip->dot()->setVisible(chip->showDot);
        // updateStyle does not touch the keyframe badge, so it is shown or hidden here, whether or
        // not the chip was restyled.
        chip->showKF = kf;
        chip->kfDiamond()->setVisible(chip->showKF);
        chips.push_back(chip);
    }
    grid->setVisible(!chips.empty());
    // Chips of groups no longer offered (pinned, emptied, renamed) go; the grid has hidden them.
    for (auto it = keptChips_.begin(); it != keptChips_.end();) {
        if (it->second && std::find(chips.begin(), chips.end(), it->second) != chips.end()) {
            ++it;
            continue;
        }
        if (it->second) {
            it->second->hide();
            // Deferred, because the grid's own list still points at this chip until setChips below
            // replaces it.
            it->second->deleteLater();
        }
        it = keptChips_.erase(it);
    }
    grid->setChips(std::move(chips));
    place(grid);

    if (selected) {
        // Never null here, as selectedChipID picks only ids from the same chipGroups.
        const IV2Group *g = layout_.chipGroup(*selected);
        // An unpinned card has no arrows, so both move flags are false and onMove is left unset.
        IV2EditorCard *card = keptEditorCard(*g, false, false, false);
        card->show();
        const QString id = g->id;
        card->onPin = [self, id] {
            if (self)
                self->togglePin(id);
        };
        card->onReset = g->reset;
        editorCard_ = card;
        place(card);
    }

    for (QWidget *row : layout_.footerRows)
        placeRow(row);

    // Everything before this only gathered and prepared widgets; the stack changes here. The
    // callback after it therefore sees the finished panel.
    arrange(placed);
    if (onAfterRebuild)
        onAfterRebuild();
}

// Makes the section hold exactly these rows in this order. Null rows are skipped, and when nothing
// differs no row is moved or hidden.
void IV2PanelBuilder::setSectionRows(QWidget *section, const std::vector<QWidget *> &rows) {
    QLayout *col = section->layout();
    std::vector<QWidget *> arranged, wanted;
    for (int i = 0; i < col->count(); ++i)
        if (QWidget *w = col->itemAt(i)->widget())
            arranged.push_back(w);
    for (QWidget *row : rows)
        if (row)
            wanted.push_back(row);
    if (arranged == wanted)
        return;
    // Walks the copied list, since detachRow removes items from the layout itself. Rows no longer
    // wanted end up parked, not deleted.
    for (QWidget *w : arranged)
        detachRow(w, parking_);
    for (QWidget *row : wanted) {
        // The row may still sit in a card or another section and has to leave that layout first.
        detachRow(row, parking_);
        static_cast<QVBoxLayout *>(col)->addWidget(row, 0, Qt::AlignLeft);
    }
}

QWidget *IV2PanelBuilder::makePresetTitleRow(const QString &title, bool counted) {
    auto *row = new QWidget(container_);
    row->setFixedWidth(int(std::lround(width_)));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(IV2::groupLabel(title));
    h->addStretch(1);
    if (counted) {
        // Its text follows the layout's count on every rebuild.
        auto *count = new QLabel;
        // rebuild finds the label by this name to update its text.
        count->setObjectName(QStringLiteral("presetCount"));
        count->setFont(EditorTheme::font(10));
        IV2::setTextColour(count, IV2::textTertiary());
        h->addWidget(count);
    }
    return row;
}

QWidget *IV2PanelBuilder::makePinHeader() {
    auto *pinHeader = new QWidget(container_);
    auto *h = new QHBoxLayout(pinHeader);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto *pinImage = new QLabel;
    if (symbolIcon) {
        const QIcon icon = symbolIcon(QStringLiteral("pin"), 9, QFont::DemiBold);
        // With no icon source, or a null icon, the image label stays blank and the text still
        // shows.
        if (!icon.isNull())
            pinImage->setPixmap(IV2::tinted(icon.pixmap(QSize(10, 10)), IV2::brand400()));
    }
    h->addWidget(pinImage);
    auto *label = new QLabel(LE(QStringLiteral("ピン留め — 本命に常設")));
    QFont f = IV2::groupLabelFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
    label->setFont(f);
    IV2::setTextColour(label, IV2::brand400());
    h->addWidget(label);
    h->addStretch(1);
    return pinHeader;
}

void IV2PanelBuilder::arrange(const std::vector<std::pair<QWidget *, std::optional<int>>> &placed) {
    // What the panel showed and this layout does not: kept cards wait hidden with their rows,
    // the owner's rows are parked; structure is dealt with below.
    QSet<QWidget *> now;
    // A set of what is wanted now, against which the widgets shown so far are checked.
    for (const auto &[w, spacing] : placed)
        now.insert(w);
    for (QWidget *w : stack_->arrangedWidgets()) {
        if (now.contains(w) || w == chipGrid_ || isStructure(w))
            continue;
        // A kept card is only hidden and holds on to its rows, so returning to the same layout
        // needs no moving of rows. Whatever else reaches this point is treated as an owner's row.
        if (isKept(w))
            w->hide();
        else
            detachRow(w, parking_);
    }
    stack_->setWidgets(placed);
    // Structure this rebuild did not use goes; the rows in it are parked first. The click that
    // asked for this rebuild may still be running inside it, hence deleteLater.
    for (auto it = structure_.begin(); it != structure_.end();) {
        if (structureUsed_.count(it->first)) {
            ++it;
            continue;
        }
        if (QWidget *w = it->second) {
            // Only the preset section holds rows; the other structure holds its own labels.
            if (it->first == presetBodyKey)
                while (QLayoutItem *item = w->layout()->itemAt(0)) {
                    // detachRow takes the row's item out of the layout, so the loop moves on to
                    // the next one. An item without a widget must be taken out by hand, or the
                    // loop would never end.
                    if (QWidget *row = item->widget())
                        detachRow(row, parking_);
                    else
                        delete w->layout()->takeAt(0);
                }
            w->hide();
            w->deleteLater();
        }
        it = structure_.erase(it);
    }
}

bool IV2PanelBuilder::isStructure(QWidget *w) const {
    return std::any_of(structure_.begin(), structure_.end(),
                       [w](const auto &entry) { return entry.second == w; });
}

namespace {

// A card's key: what it shows. Two layouts with the same key share the card.
QString iv2CardKey(const QString &kind, const IV2Group &g) {
    // Kind, id, title, note and the address of each row in order, joined by a separator. Adding,
    // dropping or reordering a row therefore leads to another card. The kind keeps a main card and
    // an editor card of the same group apart.
    QString key = kind + QChar(0x1f) + g.id + QChar(0x1f) + g.title + QChar(0x1f) +
                  g.headerNote.value_or(QString());
    for (QWidget *row : g.rows)
        key += QChar(0x1f) + QString::number(quintptr(row), 16);
    return key;
}

// The card's column holds exactly these rows after its header.
bool iv2RowsInPlace(const std::vector<QWidget *> &arranged, QWidget *header,
                    const std::vector<QWidget *> &rows) {
    std::vector<QWidget *> want;
    if (header)
        want.push_back(header);
    for (QWidget *row : rows)
        if (row)
            want.push_back(row);
    // Order counts: the same rows in another order are not in place. Null rows are left out, as
    // cards do not hold them.
    return arranged == want;
}

} // namespace

std::vector<QWidget *> IV2PanelBuilder::keptRows(QWidget *kept) {
    IV2Card *card = dynamic_cast<IV2Card *>(kept);
    // An editor card wraps a plain card and is not one itself, so its rows are read from the card
    // inside. Any other widget gives an empty list.
    if (auto *editor = dynamic_cast<IV2EditorCard *>(kept))
        card = editor->card();
    std::vector<QWidget *> rows;
    if (!card)
        return rows;
    const std::vector<QWidget *> arranged = card->arranged();
    // The first widget of a card is its header (an editor card's always has one).
    const bool header = card->headerRow() || dynamic_cast<IV2EditorCard *>(kept);
    // A column of header, a, b gives a, b; a card without a header gives its whole column.
    rows.assign(arranged.begin() + (header && !arranged.empty() ? 1 : 0), arranged.end());
    return rows;
}

bool IV2PanelBuilder::isKept(QWidget *w) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [w](const auto &entry) { return entry.second == w; });
}

IV2Chip *IV2PanelBuilder::keptChip(const IV2Group &g, IV2ChipGrid *grid) {
    // The title as shown: a change of language makes new chips.
    const QString key = g.id + QChar(0x1f) + LE(g.title) + QChar(0x1f) + g.icon;
    // A chip destroyed along with its grid clears the slot, and the next request makes a new chip.
    QPointer<IV2Chip> &slot = keptChips_[key];
    if (!slot) {
        QIcon icon;
        if (symbolIcon)
            icon = symbolIcon(g.icon, chipIconPoints, QFont::Medium);
        slot = new IV2Chip(g.id, g.title, icon, grid);
        // Set once: the click that rebuilds runs inside this function, which must outlive it.
        slot->onClick = [self = QPointer<IV2PanelBuilder>(this), id = g.id] {
            if (self)
                self->selectChipID(id);
        };
    }
    return slot.data();
}

IV2Card *IV2PanelBuilder::keptMainCard(const IV2Group &g) {
    QPointer<QWidget> &slot = kept_[iv2CardKey(QStringLiteral("main"), g)];
    auto *card = dynamic_cast<IV2Card *>(slot.data());
    if (!card) {
        card = new IV2Card(g.title, g.headerNote, width_, 10, 12, 12, container_);
        slot = card;
    }
    // Rows another card took meanwhile come back; a card whose rows are all in place is kept
    // as it is.
    if (!iv2RowsInPlace(card->arranged(), card->headerRow(), g.rows)) {
        // All rows are parked before the card takes them, so none is still listed in another
        // card's layout.
        for (QWidget *row : g.rows)
            detachRow(row, parking_);
        card->setRows(g.rows);
    }
    return card;
}

IV2EditorCard *IV2PanelBuilder::keptEditorCard(const IV2Group &g, bool pinned, bool canMoveUp,
                                               bool canMoveDown) {
    // The card fixes these four choices when it is made, so each combination needs its own. A
    // single pinned group with a reset gives "editor1001"; unpinned, the same group gives
    // "editor0001", a different card.
    const QString kind = QStringLiteral("editor%1%2%3%4")
                             .arg(int(pinned))
                             .arg(int(canMoveUp))
                             .arg(int(canMoveDown))
                             .arg(int(bool(g.reset)));
    QPointer<QWidget> &slot = kept_[iv2CardKey(kind, g)];
    auto *card = dynamic_cast<IV2EditorCard *>(slot.data());
    if (!card) {
        card = new IV2EditorCard(g.id, g.title, width_, pinned, canMoveUp, canMoveDown,
                                 bool(g.reset), container_);
        slot = card;
    }
    const std::vector<QWidget *> arranged = card->card()->arranged();
    // An editor card's first widget is its header, which is compared with itself so that only the
    // rows matter. They are out of place after pinning, for example, when the unpinned card still
    // holds them.
    if (!iv2RowsInPlace(arranged, arranged.empty() ? nullptr : arranged.front(), g.rows)) {
        for (QWidget *row : g.rows)
            detachRow(row, parking_);
        card->setRows(g.rows);
    }
    return card;
}

std::optional<QString> IV2PanelBuilder::selectedChipID() const {
    std::vector<QString> candidates;
    for (const IV2Group &g : layout_.chipGroups)
        if (g.hasVisibleRows() && !isPinned(g.id))
            candidates.push_back(g.id);
    if (candidates.empty())
        return std::nullopt;
    // The remembered chip counts only while it is offered, that is, unpinned and with visible
    // rows. Otherwise the first candidate is used without being stored, so the earlier choice
    // returns once its group is offered again.
    if (const auto it = chipSelection_.find(context_); it != chipSelection_.end())
        if (std::find(candidates.begin(), candidates.end(), it->second) != candidates.end())
            return it->second;
    return candidates.front();
}

bool IV2PanelBuilder::keyframeBadge(const IV2Group &g) const {
    // The group's own function decides alone, even when it says false. Only groups without one are
    // searched for sliders with a keyed parameter.
    if (g.kf)
        return g.kf();
    if (!keyedParamsProvider)
        return false;
    const std::set<QString> keys = keyedParamsProvider();
    // Saves walking the widget tree of every row when nothing is keyed.
    if (keys.empty())
        return false;
    for (QWidget *row : g.rows)
        for (LabeledSlider *s : sliders(row))
            if (s->animKey && keys.count(*s->animKey))
                return true;
    return false;
}

void IV2PanelBuilder::updatePresetDisclosure() {
    auto *header = dynamic_cast<AccordionHeaderView *>(presetHeader_.data());
    // presetHeader_ can also be the plain title row, for which the cast gives null. There is
    // nothing to open or close in that case.
    if (!header || !presetBody_)
        return;
    const bool hidden = allHidden(layout_.presetRows);
    const bool expanded = store_.expanded(context_.toStdString());
    header->setVisible(!hidden);
    presetBody_->setVisible(expanded && !hidden);
    header->setOpen(expanded);
    header->chevron()->setOpen(expanded, false);
    // The layout's own summary comes before the count, and it appears only while the section is
    // closed.
    QString summary;
    if (layout_.presetSummary)
        summary = LE(*layout_.presetSummary);
    else if (layout_.presetCount)
        summary = countText(layout_.presetCount());
    header->setSummary(expanded ? QString() : summary);
}

void IV2PanelBuilder::announceShown(const std::vector<QWidget *> &rows) {
    if (beforeRowsShown && !rows.empty())
        beforeRowsShown(rows);
}

void IV2PanelBuilder::togglePresets() {
    // Changes only visibility, since header and body are already placed; no rebuild runs.
    // onAfterRebuild is called all the same, so its receiver must not expect new widgets.
    if (!layout_.collapsiblePresets)
        return;
    store_.toggleExpanded(context_.toStdString());
    // Asked again after the toggle: rows are announced only when opening, and before they become
    // visible.
    if (store_.expanded(context_.toStdString()))
        announceShown(layout_.presetRows);
    updatePresetDisclosure();
    if (onAfterRebuild)
        onAfterRebuild();
}

// The id is a copy on purpose: selectChip passes a string inside layout_, which rebuild assigns
// anew, and the id is compared again afterwards.
void IV2PanelBuilder::selectChipID(const QString id) {
    QWidget *focus = QApplication::focusWidget();
    // Noted before the rebuild, during which a chip that is moved or replaced loses focus. Focus
    // in another window, or on something other than a chip, is not touched.
    const bool chipHadFocus = container_ && container_->window() && focus &&
                              focus->window() == container_->window() &&
                              qobject_cast<IV2Chip *>(focus);
    // Must be stored before the rebuild, which reads it through selectedChipID.
    chipSelection_[context_] = id;
    const QPointer<IV2PanelBuilder> self(this);
    rebuild(layout_, context_);
    // A callback run by rebuild may have destroyed the builder, so no member may be used before
    // this check.
    if (!self)
        return;
    if (chipHadFocus && chipGrid_)
        for (IV2Chip *chip : chipGrid_->chips())
            if (chip->groupID() == id) {
                chip->setFocus(Qt::OtherFocusReason);

                break;
            }
    if (onChipSelected)
        onChipSelected();
}

// Accepts an id or the untranslated title and takes the first group that matches either. True
// means that a group was found, not that it is open: for a pinned group the choice is remembered,
// but another chip's card shows.
bool IV2PanelBuilder::selectChip(const QString &idOrTitle) {
    for (const IV2Group &g : layout_.chipGroups)
        if (g.id == idOrTitle || g.title == idOrTitle) {
            selectChipID(g.id);
            return true;
        }
    return false;
}

void IV2PanelBuilder::togglePin(const QString &id) {
    // The store changes first, because rebuild reads the pins from it.
    store_.togglePin(context_.toStdString(), id.toStdString());
    rebuild(layout_, context_);
}

void IV2PanelBuilder::movePin(const QString &id, int step) {
    // When the store reports no change, the panel is left as it is.
    if (store_.movePin(context_.toStdString(), id.toStdString(), step))
        rebuild(layout_, context_);
}

void IV2PanelBuilder::refreshBadges() {
    // Updates badges and visibility on the existing widgets. Chips are neither added nor removed
    // here, so a group that gains its first visible row gets its chip at the next rebuild.
    if (chipGrid_)
        for (IV2Chip *chip : chipGrid_->chips())
            if (const IV2Group *g = layout_.chipGroup(chip->groupID())) {
                chip->showDot = g->dot && g->dot();
                chip->dot()->setVisible(chip->showDot);
                chip->showKF = keyframeBadge(*g);
                chip->kfDiamond()->setVisible(chip->showKF);
            }
    for (auto &[group, card] : mainCards_)
        card->setVisible(group.hasVisibleRows());
    // Covers both kinds of header. The call below then sets the rest of the accordion and does
    // nothing for a plain title row.
    if (presetHeader_)
        presetHeader_->setVisible(!allHidden(layout_.presetRows));
    updatePresetDisclosure();
}

nlohmann::json IV2PanelBuilder::debugDump() const {
    using json = nlohmann::json;
    json mainIDs = json::array(), main = json::array(), chips = json::array();
    for (const IV2Group &g : layout_.mainGroups)
        if (g.hasVisibleRows()) {
            mainIDs.push_back(g.id.toStdString());
            main.push_back(g.title.toStdString());
        }
    for (const IV2Group &g : layout_.chipGroups)
        if (g.hasVisibleRows() && !isPinned(g.id))
            chips.push_back({{"id", g.id.toStdString()},
                             {"title", g.title.toStdString()},
                             {"selected", editorCard_ && editorCard_->groupID() == g.id},
                             {"dot", g.dot ? g.dot() : false}});
    // presetsExpanded is judged relative to the container, so it holds while the panel itself is
    // off screen, and it is true when there is no collapsible section. The pinned list is the
    // stored one and can name groups that are not shown.
    return {{"context", context_.toStdString()},
            {"presetsExpanded", presetBody_ ? presetBody_->isVisibleTo(container_) : true},
            {"presetDisclosure", layout_.collapsiblePresets},
            {"mainIDs", mainIDs},
            {"main", main},
            {"pinned", pins()},
            {"chips", chips},
            {"editor", editorCard_ ? editorCard_->groupID().toStdString() : std::string()}};
}

} // namespace pictavo
