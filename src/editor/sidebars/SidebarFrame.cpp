/*
 * Builds the mode pill and the hover-delete wrapper, and carries mode and search changes into the
 * HistorySidebar. A click on the pill goes through setMode(), which updates the sidebar and the
 * browse state in HistoryStore and then reloads.
 */
#include "editor/sidebars/SidebarFrame.h"

#include "document/library/HistoryStore.h"
#include "editor/sidebars/HistorySidebar.h"
#include "foundation/Localization.h"
#include "kit/pills/DeleteBadge.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/SegmentedPill.h"

#include <QGridLayout>
#include <QPointer>
#include <QToolButton>

namespace pictavo {

SidebarFrame::SidebarFrame(HistorySidebar &sidebar) : sidebar_(sidebar) {}

DSSegmentedPill *SidebarFrame::headerRow() {
    const auto &hooks = HistorySidebar::hooks();
    const bool team = hooks.accountHasTeam && hooks.accountHasTeam();
    auto *pill = new DSSegmentedPill;
    QStringList labels{LE("ローカル"), LE("クラウド")};
    QStringList symbols{QStringLiteral("folder"), QStringLiteral("icloud")};
    if (team) {
        labels << LE("チーム");
        symbols << QStringLiteral("person.2");
    }
    pill->setLabels(labels);
    pill->setSymbols(symbols);
    const SidebarMode mode = sidebar_.mode();
    // Team mode on an account without a team has no third segment, so the cloud segment is marked.
    pill->setSelected(mode == SidebarMode::history ? 0
                      : mode == SidebarMode::cloud || !team ? 1
                                                             : 2);
    pill->setFixedSize(rowWidth, headerHeight);
    QPointer<HistorySidebar> owner(&sidebar_);
    // `team` is captured as it was when the segments were made, so an index keeps its meaning if
    // the account changes later.
    pill->onChange = [owner, team](int index) {
        if (!owner)
            return;
        const SidebarMode chosen = index <= 0   ? SidebarMode::history
                                   : index == 1 || !team ? SidebarMode::cloud
                                                         : SidebarMode::team;
        owner->frame().setMode(chosen);
    };
    return pill;
}

void SidebarFrame::setMode(SidebarMode mode) {
    const SidebarMode old = sidebar_.mode();
    // The personal and team spaces share one cached listing. Going between local and personal
    // cloud keeps it.
    if (mode != old && (mode == SidebarMode::team || old == SidebarMode::team))
        sidebar_.forgetCloudListing();
    sidebar_.setModeValue(mode);
    // Both values are set before the fetch and the reload below, so these start with the new mode
    // in place.
    HistoryStore::setCloudBrowseActive(mode != SidebarMode::history);
    HistoryStore::setCloudBrowseSpace(mode == SidebarMode::team ? CloudFilesSpace::team
                                                                 : CloudFilesSpace::personal);
    sidebar_.markStale();
    // Choosing the current mode again, or the local side, fetches nothing from the cloud but still
    // reloads.
    if (mode != SidebarMode::history && mode != old) {
        const auto &hooks = HistorySidebar::hooks();
        if (hooks.subscribeCloudState)
            hooks.subscribeCloudState(sidebar_);
        sidebar_.refreshCloudFiles();
    }
    sidebar_.reload();
}

void SidebarFrame::searchChanged(const QString &text) {
    sidebar_.setQuery(text.trimmed());
    sidebar_.markStale();
    sidebar_.reload();
}

HoverDeleteView *SidebarFrame::wrapDeletable(QWidget *row, int w, int h, int tag,
                                             std::function<void(int)> action) {
    auto *wrapper = new HoverDeleteView;
    auto *grid = new QGridLayout(wrapper);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(row, 0, 0);
    QToolButton *badge = wrapper->deleteButton();
    DeleteBadge::configure(badge, 14, QStringLiteral("削除"));
    badge->setParent(wrapper);
    badge->setFixedSize(badgeSide, badgeSide);
    badge->move(badgeInset, badgeInset);
    // The wrapper is the context object, so the connection ends with it. An empty action is
    // allowed and makes the badge do nothing.
    QObject::connect(badge, &QToolButton::clicked, wrapper, [action = std::move(action), tag] {
        if (action)
            action(tag);
    });
    wrapper->setFixedSize(w, h);
    // The badge is placed by hand outside the grid, over the row that fills the wrapper, so it has
    // to be raised to be seen and clicked.
    badge->raise();
    badge->hide();
    return wrapper;
}

} // namespace pictavo
