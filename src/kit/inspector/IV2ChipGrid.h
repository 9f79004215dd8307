#pragma once

#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace pictavo {

class IV2Chip;

// Lays chips out in rows of a fixed number of columns (at least 1), 5 points apart; the last row
// may hold fewer.
class IV2ChipGrid : public QWidget {
public:
    IV2ChipGrid(double width, int columns, QWidget *parent = nullptr);

    int columns() const { return columns_; }
    // A change of column count lays the chips out anew on the next setChips.
    void setColumns(int columns);
    const std::vector<IV2Chip *> &chips() const { return chips_; }
    // Replaces the chips (taking them over) and lays them out anew; the same chips in the same
    // order leave the rows as they are. Chips left out stay children of the grid, hidden, for
    // their owner to show again or delete.
    void setChips(std::vector<IV2Chip *> chips);
    // Chips per row, top to bottom.
    std::vector<int> rowSizes() const;
    static double chipWidth(double width, int columns);

private:
    QVBoxLayout *stack_;
    double width_;
    int columns_;
    std::vector<IV2Chip *> chips_;
    std::vector<QWidget *> rows_;
};

} // namespace pictavo
