#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// One group of inspector rows. The rows are the owner's views: a layout only refers to them and
// the builder moves them between its containers, never creating, copying or destroying them.
struct IV2Group {
    QString id;    // stable within one layout; lookups take the first group with an id
    QString title; // untranslated; localised wherever it is shown
    QString icon;  // symbol name of the chip's icon
    std::vector<QWidget *> rows;
    std::function<bool()> dot;   // the group has an effect (chip dot badge)
    std::function<bool()> kf;    // a parameter carries keyframes (chip diamond badge)
    std::function<void()> reset; // restores the group; offers the card's reset link
    std::optional<QString> headerNote;

    // At least one row is not hidden by its owner.
    bool hasVisibleRows() const;
    // Hidden by its owner: taking a row out of a container (which hides it until a layout
    // shows it again) does not count.
    static bool isRowHidden(const QWidget *row);
};

// What an inspector panel holds: variant rows, a preset section, main cards, chip groups (one
// open at a time, some pinned) and footer rows.
struct IV2Layout {
    std::vector<QWidget *> variantRows;
    std::vector<QWidget *> presetRows;
    bool collapsiblePresets = false;
    std::optional<QString> presetSummary;
    int chipColumns = 4;
    std::optional<QString> presetTitle;
    std::function<int()> presetCount;
    std::vector<IV2Group> mainGroups;
    std::vector<IV2Group> chipGroups;
    std::vector<QWidget *> footerRows;

    // The first chip group with the id, or null.
    const IV2Group *chipGroup(const QString &id) const;
};

} // namespace pictavo
