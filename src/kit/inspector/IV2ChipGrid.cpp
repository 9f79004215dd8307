/*
 * Arranges chips in a vertical stack of row widgets, each with its own horizontal layout. setChips
 * rebuilds all rows whenever the list or the row count differs, moving the chips that stay from
 * old rows to new ones. setColumns only empties the grid, so a call to setChips must follow before
 * anything shows again.
 */
#include "kit/inspector/IV2ChipGrid.h"

#include "kit/inspector/IV2Chip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

IV2ChipGrid::IV2ChipGrid(double width, int columns, QWidget *parent)
    : QWidget(parent), width_(width), columns_(std::max(columns, 1)) {
    setFixedWidth(int(std::lround(width)));
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(5);
    stack_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

double IV2ChipGrid::chipWidth(double width, int columns) {
    columns = std::max(columns, 1);
    // The gaps are taken off before dividing: 268 wide with 4 columns gives (268 - 15) / 4 =
    // 63.25, which setChips rounds down to 63 so that a full row never exceeds the grid.
    return (width - (columns - 1) * 5.0) / columns;
}

void IV2ChipGrid::setColumns(int columns) {
    columns = std::max(columns, 1);
    if (columns == columns_)
        return;
    columns_ = columns;
    setChips({}); // the rows go; the next setChips lays the chips out in the new columns
}

void IV2ChipGrid::setChips(std::vector<IV2Chip *> chips) {
    // The division rounds up: 9 chips in 4 columns need (9 + 3) / 4 = 3 rows.
    if (chips == chips_ && rows_.size() == (chips_.size() + std::size_t(columns_) - 1) /
                                               std::size_t(columns_))
        return;
    // A chip sits in a row that is about to go: the ones left out move onto the grid first.
    for (IV2Chip *chip : chips_)
        if (std::find(chips.begin(), chips.end(), chip) == chips.end()) {
            chip->hide();
            chip->setParent(this);
        }
    for (QWidget *row : rows_) {
        stack_->removeWidget(row);
        row->setParent(nullptr);
        // Deferred, because chips that stay are still children of the old row here; addWidget
        // below moves them to a new row before this one is destroyed.
        row->deleteLater();
    }
    rows_.clear();
    chips_ = std::move(chips);
    const int w = int(std::floor(chipWidth(width_, columns_)));
    for (std::size_t at = 0; at < chips_.size(); at += std::size_t(columns_)) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(5);
        h->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (std::size_t k = at; k < std::min(chips_.size(), at + std::size_t(columns_)); ++k) {
            chips_[k]->setFixedWidth(w);
            h->addWidget(chips_[k], 0, Qt::AlignTop);
            // Moving a chip to another parent hides it, so it has to be shown again.
            chips_[k]->show();
        }
        stack_->addWidget(row, 0, Qt::AlignLeft);
        rows_.push_back(row);
    }
}

std::vector<int> IV2ChipGrid::rowSizes() const {
    std::vector<int> sizes;
    for (QWidget *row : rows_)
        sizes.push_back(row->layout()->count());
    return sizes;
}

} // namespace pictavo
