/*
 * Connects one editor window to the terminal sessions kept in the shared registry, moving a
 * session's widget in and out of this window's host. Sessions are found by content key, and mount
 * refuses one whose key is not the window's current key. When a picked session belongs to another
 * document, it waits in a process-wide pending slot while the window switches, and refreshMount,
 * panelOpened or a delayed follow-up collects it. Window state, focus and other editors are
 * reached only through the callbacks in window_. After the document changes, sync must run so that
 * the old document's pane leaves the host.
 */
#include "editor/terminal/EditorTerminal.h"

#include "editor/state/EditorClock.h"
#include "editor/state/EditorState.h"
#include "editor/terminal/PaneTerminalSession.h"
#include "editor/terminal/TerminalPane.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "kit/hosting/FillView.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/theme/EditorTheme.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {
// One slot is shared by all editors, so a newer request replaces an older one. The weak pointer
// means that waiting here does not keep a session alive.
std::weak_ptr<TerminalSession> &pendingSlot() {
    static std::weak_ptr<TerminalSession> slot;
    return slot;
}

// The busy badge on the terminal's rail button: an orange dot.
class TerminalActivityDot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x95, 0x00));
        p.drawEllipse(QRectF(rect()));
    }
};

TerminalSessionRegistry &sessions() {
    return TerminalSessionRegistry::shared();
}

} // namespace

// Returns a reference to the stored function, so assigning to the result replaces the factory for
// the whole process. An empty function is allowed: forCurrentContent then returns null.
std::function<std::shared_ptr<TerminalSession>()> &EditorTerminal::sessionFactory() {
    static std::function<std::shared_ptr<TerminalSession>()> factory = [] {
        return std::make_shared<PaneTerminalSession>(new TerminalPane);
    };
    return factory;
}

std::shared_ptr<TerminalSession> EditorTerminal::pending() {
    return pendingSlot().lock();
}

void EditorTerminal::request(const std::shared_ptr<TerminalSession> &session) {
    pendingSlot() = session;
    std::weak_ptr<TerminalSession> weak = session;
    EditorClock::after(pendingLapseSeconds, nullptr, [weak] {
        auto held = pendingSlot().lock();
        // The timer clears the slot only if it still holds the session it was started for. If A is
        // requested and B replaces it five seconds later, A's timer finds B and leaves it waiting.
        if (held && held == weak.lock())
            pendingSlot().reset();
    });
}

// The host is created without a parent. host_ is a QPointer and turns null if the widget is
// deleted elsewhere, which is why later code tests it before use.
EditorTerminal::EditorTerminal(Window window) : window_(std::move(window)) {
    auto *host = new FillView;
    host->fill = EditorTheme::panelBg();
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    host_ = host;
}

// Calling detach earlier is fine: mounted_ is then already empty, and only the registry is told
// again to forget the editor.
EditorTerminal::~EditorTerminal() {
    detach();
}

void EditorTerminal::detach() {
    if (mounted_) {
        if (QWidget *v = mounted_->view(); v && host_ && v->parentWidget() == host_) {
            v->hide();
            v->setParent(nullptr);
        }
        // Another editor may have become the session's host in the meantime, so only this editor's
        // own claim is withdrawn.
        if (mounted_->hostEditor() == window_.editor)
            mounted_->setHostEditor(nullptr);
        mounted_.reset();
    }
    sessions().forgetEditor(window_.editor);
}

std::shared_ptr<TerminalSession> EditorTerminal::forCurrentContent(bool create) {
    const std::string key = window_.contentKey();
    if (auto found = sessions().sessionFor(key))
        return found;
    if (!create || !sessionFactory())
        return nullptr;
    auto made = sessionFactory()();
    if (!made)
        return nullptr;
    // The key and home editor are set before the session is added, so registry lookups by key can
    // find it from the start.
    made->setRegistryKey(key);
    made->setHomeEditor(window_.editor);
    sessions().add(made);
    return made;
}

// Holding mounted_ is not enough, because a mount in another editor moves the view to its own host
// and changes the session's host editor.
bool EditorTerminal::isMountedHere() const {
    return mounted_ && mounted_->view() && host_ && mounted_->view()->parentWidget() == host_ &&
           mounted_->hostEditor() == window_.editor;
}

void EditorTerminal::unmountCurrent() {
    if (!mounted_)
        return;
    if (mounted_->hostEditor() == window_.editor)
        mounted_->setHostEditor(nullptr);
    if (QWidget *v = mounted_->view(); v && v->parentWidget() == host_) {
        v->hide();
        // Without a parent, the pane is not deleted along with the host's children.
        v->setParent(nullptr);
    }
    mounted_.reset();
}

void EditorTerminal::mount(const std::shared_ptr<TerminalSession> &session) {
    if (!session || session->registryKey() != window_.contentKey())
        return;
    // A session already shown here skips the whole move, so repeated calls only refresh the
    // header.
    if (!(mounted_ == session && isMountedHere())) {
        unmountCurrent();
        // The session leaves the editor that showed it; that editor's panel closes.
        if (RegisteredEditor *host = session->hostEditor(); host && host != window_.editor) {
            // The previous terminal's mounted_ is dropped directly rather than through
            // unmountCurrent, since the view is reparented just below.
            if (EditorTerminal *previous = window_.terminalOf(host)) {
                previous->mounted_.reset();
                previous->setOpen(false);
            }
        }
        if (QWidget *v = session->view()) {
            v->setParent(nullptr);
            if (host_) {
                v->setParent(host_);
                host_->layout()->addWidget(v);
                // Qt hides a widget when its parent changes, so the pane has to be shown again.
                v->show();
            }
        }
        mounted_ = session;
        session->setHostEditor(window_.editor);
        session->setHomeEditor(window_.editor);
        QPointer<EditorTerminal> weak(this);
        // The session can outlive this terminal, so the builder checks the weak pointer and gives
        // an empty menu once the terminal is gone.
        session->setMenuBuilder(
            [weak]() -> QMenu * { return weak ? weak->buildSessionMenu() : new QMenu; });
    }
    refreshHeader();
}

void EditorTerminal::refreshHeader() {
    if (!mounted_)
        return;
    const std::string key = mounted_->registryKey();
    mounted_->setContext(contentKeyLabel(key), key != window_.contentKey(), mounted_->isBusy());
    updateActivityBadge();
}

void EditorTerminal::setOpen(bool open) {
    EditorPanelState &panel = window_.state().window.panelState;
    // Closing is handled before the settings check, so the panel can still be closed when the
    // setting is off. If another panel is selected, that choice stays.
    if (!open) {
        if (panel.selected == EditorPanel::terminal)
            panel.returnToEditing();
        window_.applyPanelState();
        window_.focusCanvas();
        return;
    }
    if (!Settings::shared().controlServerEnabled())
        return;
    if (auto existing = sessions().sessionFor(window_.contentKey())) {
        RegisteredEditor *owner = window_.ownerOf(*existing);
        // When another editor shows this document, opening is passed to that editor through
        // select, and this window's panel stays as it was.
        if (owner && owner != window_.editor) {
            select(existing);
            return;
        }
    }
    panel.select(EditorPanel::terminal);
    window_.applyPanelState();
    window_.yieldTools();
    if (mounted_)
        mounted_->focusTerminal();
}

bool EditorTerminal::mountPendingIfMatching() {
    auto held = pending();
    if (!held || held->registryKey() != window_.contentKey())
        return false;
    // The slot is emptied before mounting so that the session is collected only once.
    pendingSlot().reset();
    mount(held);
    return true;
}

void EditorTerminal::panelOpened() {
    if (!mountPendingIfMatching())
        mount(forCurrentContent(true));
}

void EditorTerminal::mountAndFocus(const std::shared_ptr<TerminalSession> &session) {
    mount(session);
    if (mounted_)
        mounted_->focusTerminal();
}

void EditorTerminal::refreshMount() {
    auto held = pending();
    if (held && held->registryKey() == window_.contentKey()) {
        // With the panel closed, the slot is left filled and setOpen is asked to open it;
        // panelOpened can then take the waiting session.
        if (window_.state().window.terminalOpen) {
            pendingSlot().reset();
            mountAndFocus(held);
        } else {
            setOpen(true);
        }
        return;
    }
    // A held or hidden window mounts nothing, because mounting would pull the pane out of the
    // editor now showing it. A matching pending session was already dealt with above.
    if (window_.state().window.isHeldInBackground || !window_.visible())
        return;
    if (window_.state().window.terminalOpen)
        panelOpened();
    else
        refreshHeader();
}

void EditorTerminal::sync() {
    // Unmounting comes first because refreshMount may mount nothing, for instance with the panel
    // closed, and the old document's pane would stay in the host.
    if (mounted_ && mounted_->registryKey() != window_.contentKey())
        unmountCurrent();
    refreshMount();
}

void EditorTerminal::show(const std::shared_ptr<TerminalSession> &session) {
    if (!session || session->registryKey() != window_.contentKey())
        return;
    // Clearing the slot before the panel opens keeps panelOpened from mounting some other waiting
    // session.
    pendingSlot().reset();
    if (!window_.state().window.terminalOpen) {
        // The panel is selected directly, not through setOpen, which may call select and so lead
        // back here.
        window_.state().window.panelState.select(EditorPanel::terminal);
        window_.applyPanelState();
    }
    mountAndFocus(session);
}

void EditorTerminal::select(const std::shared_ptr<TerminalSession> &session) {
    if (!session) {
        refreshMount();
        if (mounted_)
            mounted_->focusTerminal();
        return;
    }
    if (EditorTerminal *owner = otherOwner(*session)) {
        owner->show(session);
        return;
    }
    const std::string key = session->registryKey();
    if (key == window_.contentKey()) {
        show(session);
        return;
    }
    // The session is put in the slot before the switch, so a refresh during the switch can already
    // find it.
    request(session);
    // rfind with position 0 tests for a prefix: "window:7" matches, while "/a/window:7" does not
    // and is treated as a file path.
    if (key.rfind("window:", 0) == 0 || key.rfind("cloud:", 0) == 0) {
        // Such a document lives only in its own window.
        if (EditorTerminal *owner = otherOwner(*session))
            owner->show(session);
        else
            pendingSlot().reset();
        return;
    }
    window_.requestSwitch(std::filesystem::path(key));
    QPointer<EditorTerminal> weak(this);
    // If the window shows the new document by now, the session is opened here. Otherwise it stays
    // pending until a later refresh or its lapse.
    EditorClock::after(switchFollowUpSeconds, this, [weak] {
        if (!weak)
            return;
        auto held = pending();
        if (held && held->registryKey() == weak->window_.contentKey())
            weak->show(held);
    });
}

// This is more than a lookup: when the owner has a terminal, its window is also brought forward. A
// null result leaves the windows alone.
EditorTerminal *EditorTerminal::otherOwner(const TerminalSession &session) {
    RegisteredEditor *owner = window_.ownerOf(session);
    if (!owner || owner == window_.editor)
        return nullptr;
    EditorTerminal *terminal = window_.terminalOf(owner);
    if (terminal)
        window_.bringForward(owner);
    return terminal;
}

QMenu *EditorTerminal::buildSessionMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    const std::string key = window_.contentKey();
    QPointer<EditorTerminal> weak(this);
    bool hasOwn = false;
    for (const auto &s : sessions().sessions()) {
        const std::string skey = s->registryKey();
        const QString label = contentKeyLabel(skey);
        QString title = (s->isBusy() ? QStringLiteral("● ") : QString()) + label;
        if (skey == key) {
            title += LE(" (このファイル)");
            hasOwn = true;
        }
        QAction *item = menu->addAction(title);
        item->setEnabled(true);
        item->setCheckable(true);
        item->setChecked(s == mounted_);
        item->setToolTip(LE("このターミナルの対象 (%@) へ移動して開きます").replace("%@", label));
        // The menu holds sessions weakly. If one has ended before the click, select receives null
        // and just refreshes and focuses the current mount.
        std::weak_ptr<TerminalSession> picked = s;
        QObject::connect(item, &QAction::triggered, menu, [weak, picked] {
            if (weak)
                weak->select(picked.lock());
        });
    }
    menu->setToolTipsVisible(true);
    if (!hasOwn) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        QAction *item = menu->addAction(LE("このファイルの新しいターミナル"));
        QObject::connect(item, &QAction::triggered, menu, [weak] {
            if (!weak)
                return;
            weak->show(weak->forCurrentContent(true));
        });
    }
    return menu;
}

void EditorTerminal::updateActivityBadge() {
    EditorShellView *shell = window_.shell();
    if (!shell)
        return;
    const auto it = shell->buttons().find(EditorPanel::terminal);
    if (it == shell->buttons().end())
        return;
    QWidget *button = it->second;
    auto session = sessions().sessionFor(window_.contentKey());
    if (session && session->isBusy()) {
        // The dot is a child of the button, so badge_ turns null if the button is destroyed, and a
        // new dot is made for the next one.
        if (!badge_) {
            auto *dot = new TerminalActivityDot(button);
            dot->setObjectName(QStringLiteral("terminalActivityDot"));
            badge_ = dot;
        }
        // Its distance to the top and right edges stays as the button grows.
        badge_->setGeometry(button->width() - 10, 6, 6, 6);
        badge_->show();
        badge_->raise();
    } else if (badge_) {
        badge_->hide();
    }
}

void EditorTerminal::rebindKey(const std::string &oldKey) {
    const std::string key = window_.contentKey();
    if (key == oldKey)
        return;
    // The home editor must match too, so sessions under the old key that belong to another editor
    // keep their key.
    for (const auto &s : sessions().sessions())
        if (s->registryKey() == oldKey && s->homeEditor() == window_.editor)
            s->setRegistryKey(key);
    if (mounted_)
        refreshHeader();
}

// "borrowed" is true while the mounted session's key differs from the window's, as between a
// document change and the next sync.
nlohmann::json EditorTerminal::debugInfo() const {
    const std::string key = window_.contentKey();
    const auto own = sessions().sessionFor(key);
    return {
        {"ok", true},
        {"sessionID", own ? own->sessionID() : std::string()},
        {"busy", own ? own->isBusy() : false},
        {"paneOpen", window_.state().window.terminalOpen},
        {"background", window_.state().window.isHeldInBackground},
        {"key", key},
        {"registryCount", int(sessions().sessions().size())},
        {"shownKey", mounted_ ? mounted_->registryKey() : std::string()},
        {"mounted", isMountedHere()},
        {"borrowed", mounted_ && mounted_->registryKey() != key},
    };
}

} // namespace pictavo
