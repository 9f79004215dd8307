/*
 * Keeps one row widget per file id and lays the rows out by hand in a fixed-width column. A
 * rebuild asks row for each file to show, then keepOnly drops the ids that left the listing, and
 * arrange places what is shown and hides the rest. A replaced or dropped row is hidden at once but
 * deleted later through the event loop.
 */
#include "editor/sidebars/CloudFileList.h"

#include "editor/sidebars/SidebarFrame.h"
#include "kit/rows/RetireLayoutItems.h"

#include <unordered_set>

namespace pictavo {

CloudFileList::CloudFileList(QWidget *parent) : QWidget(parent) {
    keepAcrossRebuilds(this);
    setFixedSize(SidebarFrame::rowWidth, 0);
}

void CloudFileList::discard(CloudFileRowView *row) {
    if (!row)
        return;
    // A rebuild may run inside the row's own click: it goes once that has returned.
    row->hide();
    row->deleteLater();
}

CloudFileRowView *CloudFileList::row(const std::string &id, const QString &url, const QString &name,
                                     const QString &meta, const QString &icon, bool video) {
    // A new id gets a null slot here, and a QPointer turns null when its row is deleted elsewhere;
    // both cases build a row.
    QPointer<CloudFileRowView> &slot = kept_[id];
    if (slot && slot->shows(url, name, meta, icon, video))
        return slot;
    discard(slot);
    slot = new CloudFileRowView(QString::fromStdString(id), url, name, meta, icon, video, this);
    slot->setFixedWidth(SidebarFrame::rowWidth);
    ++built_;
    return slot;
}

void CloudFileList::arrange(const std::vector<CloudFileRowView *> &shown) {
    std::unordered_set<const CloudFileRowView *> showing(shown.begin(), shown.end());
    for (auto &[id, row] : kept_)
        if (row && !showing.count(row) && !row->isHidden())
            row->hide();
    int y = 0;
    for (CloudFileRowView *row : shown) {
        row->setGeometry(0, y, SidebarFrame::rowWidth, CloudFileRowView::rowHeight);
        if (row->isHidden())
            row->show();
        y += CloudFileRowView::rowHeight;
    }
    // The height follows the count, so no rows give height 0.
    setFixedSize(SidebarFrame::rowWidth, y);
}

void CloudFileList::keepOnly(const std::set<std::string> &listed) {
    std::erase_if(kept_, [&](auto &entry) {
        // An entry whose row is already gone is erased even if its file is still listed.
        if (entry.second && listed.count(entry.first))
            return false;
        discard(entry.second);
        return true;
    });
}

void CloudFileList::clear() {
    keepOnly({});
}

} // namespace pictavo
