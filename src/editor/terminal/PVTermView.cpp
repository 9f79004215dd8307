/*
 * Connects the base view's bell, notification and output callbacks to the pane's hooks and adds
 * link, menu and resize behaviour. A Ctrl+click finds the link under the pointer, openPaneLink
 * turns it into a URL or an existing path, and linkOpener passes that on together with
 * confirmLink. Finished output slices reach noteOutput, which weighs them against lastKeyAt, a
 * time the pane's key filter writes from the same clock.
 */
#include "editor/terminal/PVTermView.h"

#include "editor/terminal/PaneLinkTarget.h"
#include "foundation/Localization.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/LinkPolicy.h"
#include "terminal/view/ProcessBinding.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

#include <chrono>

namespace pictavo {

// A steady clock does not jump when the system time is set, so differences between two readings
// hold. Its starting point is arbitrary: compare readings only with each other.
double PVTermView::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PVTermView::PVTermView(QWidget *parent) : term::TerminalView(parent) {
    clock = &PVTermView::monotonicSeconds;
    setScrollerStyle(ScrollerStyle::overlay);
    scroller()->hide();
    binding().onBell = [this] {
        QApplication::beep();
        if (onBell)
            onBell();
    };
    binding().onNotify = [this](const std::string &title, const std::string &body) {
        if (onNotify)
            onNotify(QString::fromStdString(title), QString::fromStdString(body));
    };
    binding().onSliceEnded = [this](const term::FeedSlice::Outcome &) { noteOutput(); };
    confirmLink = [this](const QUrl &url) {
        const QString what = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
        return QMessageBox::question(
                   this, QStringLiteral("Pictavo"),
                   LE(QStringLiteral("%@ はプログラムを実行できる項目です。開きますか？"), what)) ==
               QMessageBox::Yes;
    };
    linkOpener = [this](const std::string &link) {
        term::LinkPolicy::open(link, QDir::homePath().toStdString(), confirmLink);
    };
}

void PVTermView::noteOutput() {
    const double now = clock();
    // With a key at 10.0, output at 10.4 or exactly 11.0 changes nothing, while output at 11.5 is
    // recorded. Before the first key lastKeyAt is minus infinity, so the difference is infinite
    // and output counts.
    if (now - lastKeyAt > 1.0)
        lastOutputAt = now;
}

void PVTermView::openPaneLink(const std::string &link) {
    const auto target =
        PaneLinkTarget::resolve(link, QDir::homePath().toStdString(), &PaneLinkTarget::pathKind);
    if (target && linkOpener)
        linkOpener(*target);
}

QMenu *PVTermView::makeContextMenu() {
    auto *menu = new QMenu(this);
    menu->addAction(L10n::shared().string("menu.copy"), this, [this] { copy(); });
    menu->addAction(L10n::shared().string("menu.paste"), this, [this] { paste(); });
    menu->addSeparator();
    menu->addAction(L10n::shared().string("menu.selectAll"), this, [this] { selectAll(); });
    return menu;
}

void PVTermView::mousePressEvent(QMouseEvent *event) {
    // The modifiers must equal Ctrl alone; Ctrl+Shift+click, for one, goes to the base view.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ControlModifier) {
        const term::Position at = calculateMouseHit(event->position()).grid;
        auto &terminal = binding().terminal();
        // Only the lookup holds the host's state lock. The link is opened after the release,
        // because linkOpener may show a modal question.
        const auto link = binding().host().stateLock().withLock([&] {
            return terminal.link(term::LinkLookupLocation::inBuffer(at),
                                 term::LinkLookupMode::explicitAndImplicit);
        });
        if (link) {
            openPaneLink(*link);
            event->accept();
            return;
        }
    }
    term::TerminalView::mousePressEvent(event);
}

void PVTermView::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = makeContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes; otherwise each use
    // would leave another child menu on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PVTermView::resizeEvent(QResizeEvent *event) {
    term::TerminalView::resizeEvent(event);
    // Hidden again after the base class has handled the resize, in case its layout shows the
    // scroll bar.
    scroller()->hide();
}

void PVTermView::hideEvent(QHideEvent *event) {
    // A composition left open while the view is away would be committed into another program.
    if (hasMarkedText())
        unmarkText();
    term::TerminalView::hideEvent(event);
}

} // namespace pictavo
