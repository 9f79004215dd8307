/*
 * Builds and shows the right-click menu of the timeline. prepareContextMenu turns the point into a
 * target, updates the selection and stores the time and cut under the pointer; buildContextMenu
 * then reads those stored values, so it must run second. Choosing an entry only calls
 * onMenuCommand or onSetTransition, which do the editing.
 */
#include "video/timeline/VideoTimelineView.h"

#include "foundation/Localization.h"
#include "video/model/VideoTransitionType.h"
#include "video/timeline/TimelineShortcuts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cmath>

namespace pictavo {

namespace {

// The default length of a transition chosen at a cut, seconds.
constexpr double defaultTransitionLength = 0.6;

} // namespace

std::optional<VideoTimelineView::ClickTarget> VideoTimelineView::prepareContextMenu(QPointF p) {
    const QRectF vis = visibleRect();
    // The ruler is drawn at the top of the visible part, not of the widget, so the band is
    // measured from there. Both its edges count as ruler.
    if (p.y() >= vis.top() && p.y() <= vis.top() + rulerH)
        return std::nullopt;
    const auto &rs = rows();
    for (int i = 0; i < int(rs.size()); ++i) {
        const Extent e = rowRect(i);
        if (rs[i].annIndex == -1 || p.y() < e.y || p.y() > e.y + e.h)
            continue;
        for (int k = 0; k < int(rs[i].keys.size()); ++k) {
            const double kx = xOf(rs[i].keys[k]);
            // The first key in reach wins, not the nearest. It gets its own callback with a 12 by
            // 12 rectangle around it, and the empty result keeps the ordinary menu from opening.
            if (std::abs(p.x() - kx) < TimelineHitTest::keyReach) {
                setSelectedKey(KeyRef{rs[i].annIndex, k});
                if (onKeyframeContext)
                    onKeyframeContext(rs[i].annIndex, k, QRectF(kx - 6, e.y + e.h / 2 - 6, 12, 12));
                return std::nullopt;
            }
        }
        // Only the first row that contains the point has its keys tested; a miss there goes on to
        // the row's own menu.
        break;
    }
    const TimelineHitTest h = hitTest();
    menuTarget_ = h.clickTarget(p.y());
    menuTime_ = timeAt(p.x());
    // Cuts belong to the base row; -1 for other targets keeps the transition submenu out.
    menuBoundary_ = menuTarget_.kind == ClickTarget::Kind::base ? h.nearestBoundary(p.x()) : -1;
    if (menuTarget_.kind == ClickTarget::Kind::audio) {
        const AudioRow *a = audioRowOf(menuTarget_.index);
        // A row that is already selected is not selected again, so right-clicking it makes no
        // selection call. A row that cannot be found counts as unselected.
        if (!(a && a->selected) && onSelectAudio)
            onSelectAudio(menuTarget_.index);
        setSelectedKey(std::nullopt);
    } else if (menuTarget_.kind == ClickTarget::Kind::ann) {
        const Row *r = rowOf(menuTarget_.index);
        if (!(r && r->selected) && onSelect)
            onSelect(menuTarget_.index);
        setSelectedKey(std::nullopt);
    }
    return menuTarget_;
}

QMenu *VideoTimelineView::buildContextMenu(ClickTarget target) {
    using Kind = ClickTarget::Kind;
    if (target.kind == Kind::empty)
        return nullptr;
    // The view is the parent and so the final owner; contextMenuEvent also has the menu deleted
    // when it closes.
    auto *menu = new QMenu(this);
    const auto command = [&](const char *title, MenuCommand cmd) {
        QAction *a = menu->addAction(LE(QString::fromUtf8(title)));
        // The keys come from the window's one table, which also runs them.
        if (const QKeySequence keys = TimelineShortcuts::menuKeys(cmd); !keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetShortcut); // a hint here; the editor owns the keys
        }
        a->setData(int(cmd));
        // The command and target are copied into the handler because it runs after this method has
        // returned. The time is read from the view only when the entry is chosen.
        connect(a, &QAction::triggered, this, [this, cmd, target] {
            if (onMenuCommand)
                onMenuCommand(cmd, target, menuTime_);
        });
    };
    if (target.kind == Kind::base) {
        command("再生位置で分割", MenuCommand::split);
        command("区間を削除", MenuCommand::removeRange);
        if (menuBoundary_ >= 0) {
            menu->addSeparator();
            QMenu *sub =
                menu->addMenu(LE(QStringLiteral("境界 %d のトランジション"), menuBoundary_ + 1));
            const auto found = boundaryTransitions.find(menuBoundary_);
            const QString current = found != boundaryTransitions.end() ? found->second : QString();
            // Copied so that the handlers keep the cut the menu was built for, even if
            // menuBoundary_ changes later. The title counts from one: boundary 0 is shown as 1.
            const int boundary = menuBoundary_;
            for (VideoTransitionType type : VideoTransitionTypeInfo::allCases()) {
                QAction *a = sub->addAction(LE(VideoTransitionTypeInfo::label(type)));
                const QString badge = VideoTransitionTypeInfo::badge(type);
                a->setCheckable(true);
                // A type with an empty badge is never ticked, so a cut with no stored transition
                // shows no tick at all.
                a->setChecked(!badge.isEmpty() && badge == current);
                a->setData(int(type));
                connect(a, &QAction::triggered, this, [this, boundary, type] {
                    if (onSetTransition)
                        onSetTransition(boundary, int(type), defaultTransitionLength);
                });
            }
        }
        return menu;
    }
    if (target.kind == Kind::ann) {
        command("分割", MenuCommand::split);
        command("区間を削除", MenuCommand::removeRange);
        command("複製", MenuCommand::duplicate);
        command("コピー", MenuCommand::copy);
        menu->addSeparator();
        command("トラック設定…", MenuCommand::settings);
        command("キーフレームをすべて削除", MenuCommand::clearKeyframes);
        menu->addSeparator();
        command("削除", MenuCommand::remove);
        command("リップル削除", MenuCommand::rippleDelete);
        return menu;
    }
    // Kinds not handled above end here, the audio one among them.
    command("複製", MenuCommand::duplicate);
    menu->addSeparator();
    command("トラック設定…", MenuCommand::settings);
    menu->addSeparator();
    command("削除", MenuCommand::remove);
    command("リップル削除", MenuCommand::rippleDelete);
    if (canLinkAudio) {
        const auto [canLink, canUnlink] = canLinkAudio(target);
        menu->addSeparator();
        // Unlinking wins when both answers are true. When both are false the separator ends the
        // menu, and QMenu hides a trailing separator by default.
        if (canUnlink)
            command("映像とのリンクを解除", MenuCommand::unlinkAudio);
        else if (canLink)
            command("映像にリンク…", MenuCommand::linkAudio);
    }
    return menu;
}

void VideoTimelineView::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    const std::optional<ClickTarget> target = prepareContextMenu(event->pos());
    if (!target)
        return;
    QMenu *menu = buildContextMenu(*target);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once while the menu stays open, so the menu cannot be deleted here and
    // relies on WA_DeleteOnClose.
    menu->popup(event->globalPos());
}

} // namespace pictavo
