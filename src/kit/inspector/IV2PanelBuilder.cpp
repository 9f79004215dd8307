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

// Takes a row out of wherever it sits, onto `parking` (a hidden child of the panel: moving a
// widget within its window is cheap, while taking it out of the window walks the window's whole
// focus chain), or out of any parent.
void detachRow(QWidget *w, QWidget *parking) {
    if (!w)
        return;
    if (QWidget *p = w->parentWidget()) {
        if (p->layout())
            p->layout()->removeWidget(w);
        if (p != parking)
            w->setParent(parking);
    }
}

bool allHidden(const std::vector<QWidget *> &rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](QWidget *r) { return IV2Group::isRowHidden(r); });
}

void forEachRow(const IV2Layout &l, const std::function<void(QWidget *)> &fn) {
    for (const auto *list : {&l.variantRows, &l.presetRows, &l.footerRows})
        for (QWidget *w : *list)
            fn(w);
    for (const auto *groups : {&l.mainGroups, &l.chipGroups})
        for (const IV2Group &g : *groups)
            for (QWidget *w : g.rows)
                fn(w);
}

QString countText(int n) {
    return LE(QStringLiteral("%d件"), n);
}

} // namespace

IV2PanelBuilder::IV2PanelBuilder(QWidget *container, double width, Defaults &defaults)
    : container_(container), width_(width), store_(defaults) {
    delete container->layout();
    stack_ = new IV2StackLayout(container);
    parking_ = new QWidget(container);
    parking_->hide();
    symbolIcon = [](const QString &name, double pointSize, QFont::Weight) {
        // Drawn once per name and size: a rebuild asks again for every chip.
        static std::map<std::pair<QString, double>, QIcon> drawn;
        const auto key = std::make_pair(name, pointSize);
        auto it = drawn.find(key);
        if (it == drawn.end())
            it = drawn.emplace(key, KitIcons::icon(name, pointSize, Qt::white)).first;
        return it->second;
    };
}

IV2PanelBuilder::~IV2PanelBuilder() {
    // A container already gone took the structure and every row placed in it along: the
    // layout's row pointers are stale then.
    if (!container_)
        return;
    // The rows outlive the builder and its structure: take them out before the structure goes.
    detachRowsFromStructure();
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
    for (const auto &made : made_)
        if (made)
            structure.insert(made);
    forEachRow(layout_, [&](QWidget *row) {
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
    return store_.pins(context_.toStdString());
}

bool IV2PanelBuilder::isPinned(const QString &id) const {
    const auto list = pins();
    return std::find(list.begin(), list.end(), id.toStdString()) != list.end();
}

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

void IV2PanelBuilder::append(QWidget *w, std::optional<int> spacingAfter) {
    stack_->addWidget(w);
    if (spacingAfter)
        stack_->setCustomSpacing(w, *spacingAfter);
}

void IV2PanelBuilder::clearPanel() {
    // Rows sitting in the structure about to go are taken out first, so they survive it.
    detachRowsFromStructure();
    while (QLayoutItem *item = stack_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            const bool structure = std::any_of(made_.begin(), made_.end(),
                                               [w](const QPointer<QWidget> &m) { return m == w; });
            if (w == chipGrid_) {
                // kept for the next rebuild, in place until then
            } else if (structure) {
                // The click that asked for this rebuild may still be running inside it.
                w->hide();
                w->deleteLater();
            } else if (isKept(w)) {
                w->hide(); // with its rows, until a layout with the same card comes back
            } else {
                detachRow(w, parking_);
            }
        }
        delete item;
    }
    made_.clear();
    mainCards_.clear();
    pinnedCards_.clear();
    editorCard_ = nullptr;
    presetHeader_ = nullptr;
    presetBody_ = nullptr;
}

void IV2PanelBuilder::rebuild(const IV2Layout &layout, const QString &context) {
    // Rows of the old layout may sit in the structure too: clear with the old layout in view.
    clearPanel();
    const IV2Layout next = layout; // `layout` may be our own currentLayout
    layout_ = next;
    context_ = context;
    const QPointer<IV2PanelBuilder> self(this);
    const auto made = [this](QWidget *w) {
        made_.emplace_back(w);
        return w;
    };

    for (QWidget *row : layout_.variantRows) {
        detachRow(row, parking_);
        append(row);
    }

    const bool collapsible =
        layout_.collapsiblePresets && layout_.presetTitle && !layout_.presetRows.empty();
    if (collapsible) {
        auto *header = new AccordionHeaderView(*layout_.presetTitle, width_, 12, container_);
        auto *body = new QWidget(container_);
        body->setFixedWidth(int(std::lround(width_)));
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        for (QWidget *row : layout_.presetRows) {
            detachRow(row, parking_);
            col->addWidget(row, 0, Qt::AlignLeft);
        }
        header->onToggle = [self] {
            if (self)
                self->togglePresets();
        };
        presetHeader_ = made(header);
        presetBody_ = made(body);
        append(header);
        append(body);
        updatePresetDisclosure();
    } else if (!layout_.presetRows.empty()) {
        if (layout_.presetTitle) {
            auto *titleRow = new QWidget(container_);
            titleRow->setFixedWidth(int(std::lround(width_)));
            auto *h = new QHBoxLayout(titleRow);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(IV2::groupLabel(*layout_.presetTitle));
            h->addStretch(1);
            if (layout_.presetCount) {
                auto *count = new QLabel(countText(layout_.presetCount()));
                count->setFont(EditorTheme::font(10));
                IV2::setTextColour(count, IV2::textTertiary());
                h->addWidget(count);
            }
            titleRow->setVisible(!allHidden(layout_.presetRows));
            presetHeader_ = made(titleRow);
            append(titleRow, 7);
        }
        for (QWidget *row : layout_.presetRows) {
            detachRow(row, parking_);
            append(row);
        }
    }

    for (const IV2Group &g : layout_.mainGroups) {
        IV2Card *card = keptMainCard(g);
        card->setVisible(g.hasVisibleRows());
        mainCards_.emplace_back(g, card);
        append(card);
    }

    std::vector<QString> shownPins;
    for (const std::string &id : pins()) {
        const QString qid = QString::fromStdString(id);
        const IV2Group *g = layout_.chipGroup(qid);
        if (g && g->hasVisibleRows())
            shownPins.push_back(qid);
    }
    if (!shownPins.empty()) {
        auto *pinHeader = new QWidget(container_);
        auto *h = new QHBoxLayout(pinHeader);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto *pinImage = new QLabel;
        if (symbolIcon) {
            const QIcon icon = symbolIcon(QStringLiteral("pin"), 9, QFont::DemiBold);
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
        append(made(pinHeader), 6);
        for (std::size_t i = 0; i < shownPins.size(); ++i) {
            const QString id = shownPins[i];
            const IV2Group *g = layout_.chipGroup(id);
            IV2EditorCard *card =
                keptEditorCard(*g, true, i > 0, i + 1 < shownPins.size());
            card->show();
            card->onPin = [self, id] {
                if (self)
                    self->togglePin(id);
            };
            card->onMove = [self, id](int step) {
                if (self)
                    self->movePin(id, step);
            };
            card->onReset = g->reset;
            pinnedCards_.push_back(card);
            append(card);
        }
    }

    const std::optional<QString> selected = selectedChipID();
    if (!chipGrid_)
        chipGrid_ = new IV2ChipGrid(width_, layout_.chipColumns, container_);
    IV2ChipGrid *grid = chipGrid_;
    grid->setColumns(layout_.chipColumns);
    std::vector<IV2Chip *> chips;
    for (const IV2Group &g : layout_.chipGroups) {
        if (!g.hasVisibleRows() || isPinned(g.id))
            continue;
        IV2Chip *chip = keptChip(g, grid);
        chip->isSelectedChip = selected && g.id == *selected;
        chip->showDot = g.dot && g.dot();
        chip->updateStyle();
        chip->dot()->setVisible(chip->showDot);
        chip->showKF = keyframeBadge(g);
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
            it->second->deleteLater();
        }
        it = keptChips_.erase(it);
    }
    grid->setChips(std::move(chips));
    append(grid);

    if (selected) {
        const IV2Group *g = layout_.chipGroup(*selected);
        IV2EditorCard *card = keptEditorCard(*g, false, false, false);
        card->show();
        const QString id = g->id;
        card->onPin = [self, id] {
            if (self)
                self->togglePin(id);
        };
        card->onReset = g->reset;
        editorCard_ = card;
        append(card);
    }

    for (QWidget *row : layout_.footerRows) {
        detachRow(row, parking_);
        append(row);
    }
    if (onAfterRebuild)
        onAfterRebuild();
}

namespace {

// A card's key: what it shows. Two layouts with the same key share the card.
QString iv2CardKey(const QString &kind, const IV2Group &g) {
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
    return arranged == want;
}

} // namespace

std::vector<QWidget *> IV2PanelBuilder::keptRows(QWidget *kept) {
    IV2Card *card = dynamic_cast<IV2Card *>(kept);
    if (auto *editor = dynamic_cast<IV2EditorCard *>(kept))
        card = editor->card();
    std::vector<QWidget *> rows;
    if (!card)
        return rows;
    const std::vector<QWidget *> arranged = card->arranged();
    // The first widget of a card is its header (an editor card's always has one).
    const bool header = card->headerRow() || dynamic_cast<IV2EditorCard *>(kept);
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
    QPointer<IV2Chip> &slot = keptChips_[key];
    if (!slot) {
        QIcon icon;
        if (symbolIcon)
            icon = symbolIcon(g.icon, 12, QFont::Medium);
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
        for (QWidget *row : g.rows)
            detachRow(row, parking_);
        card->setRows(g.rows);
    }
    return card;
}

IV2EditorCard *IV2PanelBuilder::keptEditorCard(const IV2Group &g, bool pinned, bool canMoveUp,
                                               bool canMoveDown) {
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
    if (const auto it = chipSelection_.find(context_); it != chipSelection_.end())
        if (std::find(candidates.begin(), candidates.end(), it->second) != candidates.end())
            return it->second;
    return candidates.front();
}

bool IV2PanelBuilder::keyframeBadge(const IV2Group &g) const {
    if (g.kf)
        return g.kf();
    if (!keyedParamsProvider)
        return false;
    const std::set<QString> keys = keyedParamsProvider();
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
    if (!header || !presetBody_)
        return;
    const bool hidden = allHidden(layout_.presetRows);
    const bool expanded = store_.expanded(context_.toStdString());
    header->setVisible(!hidden);
    presetBody_->setVisible(expanded && !hidden);
    header->setOpen(expanded);
    header->chevron()->setOpen(expanded, false);
    QString summary;
    if (layout_.presetSummary)
        summary = LE(*layout_.presetSummary);
    else if (layout_.presetCount)
        summary = countText(layout_.presetCount());
    header->setSummary(expanded ? QString() : summary);
}

void IV2PanelBuilder::togglePresets() {
    if (!layout_.collapsiblePresets)
        return;
    store_.toggleExpanded(context_.toStdString());
    updatePresetDisclosure();
    if (onAfterRebuild)
        onAfterRebuild();
}

void IV2PanelBuilder::selectChipID(const QString id) {
    QWidget *focus = QApplication::focusWidget();
    const bool chipHadFocus = container_ && container_->window() && focus &&
                              focus->window() == container_->window() &&
                              dynamic_cast<IV2Chip *>(focus);
    chipSelection_[context_] = id;
    const QPointer<IV2PanelBuilder> self(this);
    rebuild(layout_, context_);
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

bool IV2PanelBuilder::selectChip(const QString &idOrTitle) {
    for (const IV2Group &g : layout_.chipGroups)
        if (g.id == idOrTitle || g.title == idOrTitle) {
            selectChipID(g.id);
            return true;
        }
    return false;
}

void IV2PanelBuilder::togglePin(const QString &id) {
    store_.togglePin(context_.toStdString(), id.toStdString());
    rebuild(layout_, context_);
}

void IV2PanelBuilder::movePin(const QString &id, int step) {
    if (store_.movePin(context_.toStdString(), id.toStdString(), step))
        rebuild(layout_, context_);
}

void IV2PanelBuilder::refreshBadges() {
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
