#pragma once

#include "editor/state/EditorState.h"

#include <QString>
#include <functional>

class QWidget;

namespace pictavo {

class DSSegmentedPill;
class HistorySidebar;
class HoverDeleteView;

// What both sides of the editor's sidebar share: the mode, the pill that switches it, the search
// text, and the hover-delete wrapper of deletable rows. One per editor window; main thread.
class SidebarFrame {
public:
    static constexpr int rowWidth = 268;
    static constexpr int headerHeight = 34;
    static constexpr int badgeSide = 18;
    static constexpr int badgeInset = 4;

    explicit SidebarFrame(HistorySidebar &sidebar);

    // The mode pill, built afresh by every rendering: two segments, three while the account
    // has a team.
    DSSegmentedPill *headerRow();
    // Switches the sidebar; a change to or from the team space forgets the cached cloud
    // listing, and every switch renders the library afresh.
    void setMode(SidebarMode mode);
    // The search field's text, trimmed, becomes the query; the listing starts again at its
    // first page.
    void searchChanged(const QString &text);
    // `row` inside a view whose delete badge (18 × 18, 4 from the leading and top edges) shows
    // while the pointer is over it and calls `action` with `tag`.
    static HoverDeleteView *wrapDeletable(QWidget *row, int w, int h, int tag,
                                          std::function<void(int)> action);
    // The control server's switch: the personal cloud space, or back to the library.
    void debugSetSidebarMode(bool cloud) { setMode(cloud ? SidebarMode::cloud : SidebarMode::history); }

private:
    HistorySidebar &sidebar_;
};

} // namespace pictavo
