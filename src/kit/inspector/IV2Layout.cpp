/*
 * Answers what a panel asks of its layout: a null row counts as hidden, and a group without rows
 * has no visible ones.
 */
#include "kit/inspector/IV2Layout.h"

#include <algorithm>

namespace pictavo {

bool IV2Group::isRowHidden(const QWidget *row) {
    return !row || (row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

bool IV2Group::hasVisibleRows() const {
    return std::any_of(rows.begin(), rows.end(), [](QWidget *r) { return !isRowHidden(r); });
}

const IV2Group *IV2Layout::chipGroup(const QString &id) const {
    for (const IV2Group &g : chipGroups)
        if (g.id == id)
            return &g;
    return nullptr;
}

} // namespace pictavo
