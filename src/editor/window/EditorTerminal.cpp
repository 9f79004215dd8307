/*
 * Connects an editor window's terminal panel to the shared terminal sessions. A session belongs to
 * a document through its registry key, and its view moves between editors: mount puts it into this
 * panel's host and unmountCurrent takes it out, while the session itself stays registered. Opening
 * the panel finds or creates the session for the current document. Choosing a session of another
 * document goes through select, which brings its owner forward or leaves the session in a pending
 * slot and switches the document. After a change of document, sync drops a session that no longer
 * fits and mounts the right one.
 */
#include "editor/window/EditorTerminal.h"

#include "canvas/CanvasView.h"
#include "editor/state/EditorClock.h"
#include "editor/terminal/PaneTerminalSession.h"
#include "editor/terminal/TerminalPane.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorToolPills.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "kit/controls/EditorButtons.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/hosting/FillView.h"
#include "kit/pills/HoverPill.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/theme/EditorTheme.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {
// One slot serves all editors, so a session requested in one can be picked up by another. It is
// weak: a request alone does not keep a session alive.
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

AnnotationEditor *ownerOf(const TerminalSession &session) {
    return AnnotationEditor::from(EditorRegistry::shared().editorForTerminalSession(
        session.sessionID(), TerminalSessionRegistry::shared()));
}

// Brings the owner of a session forward in place of `from`: a held owner takes the frame of
// `from`'s window, any other one comes to the front.
void bringOwnerForward(AnnotationEditor &owner, AnnotationEditor &from) {
    if (EditorRegistry::shared().isHeld(&owner))
        owner.reveal(from.window() ? std::optional<QRect>(from.window()->geometry())
                                   : std::nullopt);
    else
        owner.bringToFront();
}
} // namespace

// Answers a reference, so the way sessions are made can be replaced. With an empty function put
// in, forCurrentContent creates nothing and answers none.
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
    // The lapse clears the slot only if it still holds the same session. When A is requested and
    // then B, A's timer finds B there and leaves it.
    EditorClock::after(pendingLapseSeconds, nullptr, [weak] {
        auto held = pendingSlot().lock();
        if (held && held == weak.lock())
            pendingSlot().reset();
    });
}

EditorTerminal::EditorTerminal(AnnotationEditor &editor) : editor_(editor) {
    // The host has no margins or spacing, so the terminal's view fills the whole panel.
    auto *host = new FillView;
    host->fill = EditorTheme::panelBg();
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    host_ = host;
}

EditorTerminal::~EditorTerminal() {
    detach();
}

// Qt deletes child widgets together with their parent, so the session's view has to leave the host
// before the host goes. After that the registry drops its references to this editor, whether or
// not anything was mounted.
void EditorTerminal::detach() {
    if (mounted_) {
        if (QWidget *v = mounted_->view(); v && host_ && v->parentWidget() == host_) {
            v->hide();
            v->setParent(nullptr);
        }
        // Another editor may have taken the session over meanwhile; its claim as host must stay.
        if (mounted_->hostEditor() == &editor_)
            mounted_->setHostEditor(nullptr);
        mounted_.reset();
    }
    sessions().forgetEditor(&editor_);
}

// Looking up the key before creating keeps this method from making a second session for a document
// that already has one.
std::shared_ptr<TerminalSession> EditorTerminal::forCurrentContent(bool create) {
    const std::string key = editor_.terminalContentKey();
    if (auto found = sessions().sessionFor(key))
        return found;
    if (!create || !sessionFactory())
        return nullptr;
    auto made = sessionFactory()();
    if (!made)
        return nullptr;
    // Key and home editor are set before the session is added, so from its first moment in the
    // registry it can be found by its document and traced to this editor.
    made->setRegistryKey(key);
    made->setHomeEditor(&editor_);
    sessions().add(made);
    return made;
}

// mounted_ alone does not prove that the terminal is visible here: the view may have been moved to
// another parent, or the session may name another editor as its host.
bool EditorTerminal::isMountedHere() const {
    return mounted_ && mounted_->view() && host_ && mounted_->view()->parentWidget() == host_ &&
           mounted_->hostEditor() == &editor_;
}

// The session stays in the registry, so its terminal can be mounted again later.
void EditorTerminal::unmountCurrent() {
    if (!mounted_)
        return;
    if (mounted_->hostEditor() == &editor_)
        mounted_->setHostEditor(nullptr);
    if (QWidget *v = mounted_->view(); v && v->parentWidget() == host_) {
        v->hide();
        v->setParent(nullptr);
    }
    mounted_.reset();
}

void EditorTerminal::mount(const std::shared_ptr<TerminalSession> &session) {
    // A session of another document is refused before anything is unmounted, so the panel keeps
    // what it shows.
    if (!session || session->registryKey() != editor_.terminalContentKey())
        return;
    // A session already shown here is not taken out and put back; only its header is refreshed.
    if (!(mounted_ == session && isMountedHere())) {
        unmountCurrent();
        // The session leaves the editor that showed it; that editor's panel closes.
        if (AnnotationEditor *previous = AnnotationEditor::from(session->hostEditor());
            previous && previous != &editor_ && EditorRegistry::shared().contains(previous)) {
            // The previous editor lets go of the session before its panel closes, so that closing
            // works on an empty panel and does not touch the session on its way here.
            previous->terminal().mounted_.reset();
            previous->terminal().setOpen(false);
        }
        if (QWidget *v = session->view()) {
            v->setParent(nullptr);
            if (host_) {
                v->setParent(host_);
                host_->layout()->addWidget(v);
                v->show();
            }
        }
        mounted_ = session;
        session->setHostEditor(&editor_);
        // The home editor follows the mount, so editorForTerminalSession prefers this editor from
        // now on.
        session->setHomeEditor(&editor_);
        // The session can outlive the editor while keeping this builder, which then answers an
        // empty menu.
        QPointer<AnnotationEditor> weak(&editor_);
        session->setMenuBuilder(
            [weak]() -> QMenu * { return weak ? weak->terminal().buildSessionMenu() : new QMenu; });
    }
    refreshHeader();
}

void EditorTerminal::refreshHeader() {
    if (!mounted_)
        return;
    const std::string key = mounted_->registryKey();
    // The second value is true when the session belongs to a document other than the editor's
    // current one.
    mounted_->setContext(contentKeyLabel(key), key != editor_.terminalContentKey(),
                         mounted_->isBusy());
    updateActivityBadge();
}

void EditorTerminal::setOpen(bool open) {
    EditorPanelState &panel = editor_.state().window.panelState;
    if (!open) {
        // Only a selected terminal panel goes back to editing; if another panel is selected,
        // closing the terminal leaves that choice alone.
        if (panel.selected == EditorPanel::terminal)
            panel.returnToEditing();
        editor_.applyPanelState(true);
        if (editor_.canvas())
            editor_.canvas()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without the control server the terminal does not open from here.
    if (!Settings::shared().controlServerEnabled())
        return;
    // If the document's session belongs to another editor, that editor comes forward, and this one
    // does not take the terminal away from it.
    if (auto existing = sessions().sessionFor(editor_.terminalContentKey())) {
        AnnotationEditor *owner = ownerOf(*existing);
        if (owner && owner != &editor_) {
            select(existing);
            return;
        }
    }
    panel.select(EditorPanel::terminal);
    editor_.applyPanelState(true);
    // The canvas goes back to the select tool; the pills only follow, so that choosing a tool
    // (which closes the pane) is not set off by the pane's own opening.
    if (editor_.canvas() && editor_.canvas()->pointer().tool != Tool::select)
        editor_.switchCanvasTool(Tool::select);
    editor_.setActiveToolPillsOnly(Tool::select);
    // The terminal has the keys now: no tool pill reads as active (their buttons dim at rest).
    for (const auto &[tool, pill] : editor_.toolPills().pills())
        pill->setActive(false);
    if (mounted_)
        mounted_->focusTerminal();
}

bool EditorTerminal::mountPendingIfMatching() {
    auto held = pending();
    if (!held || held->registryKey() != editor_.terminalContentKey())
        return false;
    // The slot is emptied before mounting, so a request is used once; `held` keeps the session
    // alive meanwhile.
    pendingSlot().reset();
    mount(held);
    return true;
}

void EditorTerminal::panelOpened() {
    // A matching request goes first. Only without one is the document's own session looked up or
    // made.
    if (!mountPendingIfMatching())
        mount(forCurrentContent(true));
}

void EditorTerminal::mountAndFocus(const std::shared_ptr<TerminalSession> &session) {
    mount(session);
    if (mounted_)
        mounted_->focusTerminal();
}

void EditorTerminal::refreshMount() {
    // A request for this document is served even when the window is hidden. With the panel closed
    // the slot stays filled, so that panelOpened finds the request when the panel opens.
    auto held = pending();
    if (held && held->registryKey() == editor_.terminalContentKey()) {
        if (editor_.state().window.terminalOpen) {
            pendingSlot().reset();
            mountAndFocus(held);
        } else {
            setOpen(true);
        }
        return;
    }
    // A held or invisible window stops here, because panelOpened could start a new terminal that
    // nobody sees.
    if (editor_.state().window.isHeldInBackground || !editor_.window() ||
        !editor_.window()->isVisible())
        return;
    if (editor_.state().window.terminalOpen)
        panelOpened();
    else
        refreshHeader();
}

void EditorTerminal::sync() {
    // The old session has to go first: with the panel closed, refreshMount only refreshes the
    // header and would leave it mounted.
    if (mounted_ && mounted_->registryKey() != editor_.terminalContentKey())
        unmountCurrent();
    refreshMount();
}

void EditorTerminal::show(const std::shared_ptr<TerminalSession> &session) {
    if (!session || session->registryKey() != editor_.terminalContentKey())
        return;
    pendingSlot().reset();
    // The panel state is set directly and not through setOpen, which would look for the session's
    // owner again and could lead back into select.
    if (!editor_.state().window.terminalOpen) {
        editor_.state().window.panelState.select(EditorPanel::terminal);
        editor_.applyPanelState(true);
    }
    mountAndFocus(session);
}

void EditorTerminal::select(const std::shared_ptr<TerminalSession> &session) {
    // A menu entry whose session has ended arrives here as null; the panel then falls back to the
    // current document's terminal.
    if (!session) {
        refreshMount();
        if (mounted_)
            mounted_->focusTerminal();
        return;
    }
    // An owner elsewhere shows the session in its own window, so this editor keeps its document
    // and its panel.
    if (AnnotationEditor *owner = ownerOf(*session); owner && owner != &editor_) {
        bringOwnerForward(*owner, editor_);
        owner->terminal().show(session);
        return;
    }
    const std::string key = session->registryKey();
    if (key == editor_.terminalContentKey()) {
        show(session);
        return;
    }
    request(session);
    // rfind with position 0 tests only the start of the key, so a path with "window:" further in
    // does not match.
    if (key.rfind("window:", 0) == 0 || key.rfind("cloud:", 0) == 0) {
        // Such a document lives only in its own window.
        AnnotationEditor *owner = ownerOf(*session);
        if (owner && owner != &editor_) {
            bringOwnerForward(*owner, editor_);
            owner->terminal().show(session);
        } else {
            pendingSlot().reset();
        }
        return;
    }
    // Any other key is the document's path. The session waits in the slot during the switch: if
    // sync mounts it on arrival, the slot is empty by the time of the follow-up, which then does
    // nothing. If the editor ends up on a different document, the keys differ and nothing is
    // shown.
    editor_.requestSwitch(std::filesystem::path(key));
    QPointer<AnnotationEditor> weak(&editor_);
    EditorClock::after(switchFollowUpSeconds, &editor_, [weak] {
        if (!weak)
            return;
        auto held = pending();
        if (held && held->registryKey() == weak->terminalContentKey())
            weak->terminal().show(held);
    });
}

QMenu *EditorTerminal::buildSessionMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    const std::string key = editor_.terminalContentKey();
    QPointer<AnnotationEditor> weak(&editor_);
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
        // The entry holds the session weakly, so an open menu does not keep an ended terminal
        // alive.
        std::weak_ptr<TerminalSession> picked = s;
        QObject::connect(item, &QAction::triggered, menu, [weak, picked] {
            if (weak)
                weak->terminal().select(picked.lock());
        });
    }
    menu->setToolTipsVisible(true);
    // A new terminal is offered only while no session has this document's key, which keeps it to
    // one per document.
    if (!hasOwn) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        QAction *item = menu->addAction(LE("このファイルの新しいターミナル"));
        QObject::connect(item, &QAction::triggered, menu, [weak] {
            if (!weak)
                return;
            weak->terminal().show(weak->terminal().forCurrentContent(true));
        });
    }
    return menu;
}

void EditorTerminal::updateActivityBadge() {
    EditorShellView *shell = editor_.shell();
    if (!shell)
        return;
    const auto it = shell->buttons().find(EditorPanel::terminal);
    if (it == shell->buttons().end())
        return;
    QWidget *button = it->second;
    // The badge follows the current document's session, whether or not that one is mounted.
    auto session = sessions().sessionFor(editor_.terminalContentKey());
    if (session && session->isBusy()) {
        // The dot is made at the first busy moment and reused, as a child of the button. On a
        // button 40 wide it covers x from 30 to 36, 4 short of the right edge.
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

// Call this after the document has got its new key, with the key it had before. Only sessions at
// home in this editor move along; one with the same old key but another home keeps it.
void EditorTerminal::rebindKey(const std::string &oldKey) {
    const std::string key = editor_.terminalContentKey();
    if (key == oldKey)
        return;
    for (const auto &s : sessions().sessions())
        if (s->registryKey() == oldKey && s->homeEditor() == &editor_)
            s->setRegistryKey(key);
    if (mounted_)
        refreshHeader();
}

nlohmann::json EditorTerminal::debugInfo() const {
    // "sessionID" and "busy" describe the session registered for the current document, "shownKey"
    // and "mounted" the one in the panel. The two can differ: after a change of document and
    // before sync, "borrowed" is true.
    const std::string key = editor_.terminalContentKey();
    const auto own = sessions().sessionFor(key);
    return {
        {"ok", true},
        {"sessionID", own ? own->sessionID() : std::string()},
        {"busy", own ? own->isBusy() : false},
        {"paneOpen", editor_.state().window.terminalOpen},
        {"background", editor_.state().window.isHeldInBackground},
        {"key", key},
        {"registryCount", int(sessions().sessions().size())},
        {"shownKey", mounted_ ? mounted_->registryKey() : std::string()},
        {"mounted", isMountedHere()},
        {"borrowed", mounted_ && mounted_->registryKey() != key},
    };
}

} // namespace pictavo
