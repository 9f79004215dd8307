#pragma once

// Internal to src/platform: the hot keys of a Wayland session, through the desktop's
// GlobalShortcuts portal (HotKeys routes here when Session says Wayland).

#include "platform/portal/GlobalShortcutsPortal.h"

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace pictavo {

// Keeps the program's combinations and binds them as one set in a portal session: each change
// (several in one turn of the event loop count as one) opens a new session and binds the whole
// set again, since a portal binds a session's shortcuts once. A press of a bound shortcut reaches
// the handler with its id. Main thread.
class PortalHotKeys : public QObject {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    explicit PortalHotKeys(QDBusConnection bus);
    ~PortalHotKeys() override;

    // Whether the desktop offers the portal at all (asked once).
    bool offered();
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Takes the combination for `id` (stored key code and modifier flags, see KeyNames), shown
    // in the desktop's list as `description` ("Pictavo " and the combination when empty); false
    // where the portal is not offered or the key has no name.
    bool add(std::uint32_t id, std::uint16_t keyCode, std::uint64_t modifiers,
             const QString &description = {});
    void remove(std::uint32_t id);

    // The set bound in the current session (tests).
    const std::map<std::uint32_t, QString> &triggers() const { return triggers_; }
    // Binds at once what a later turn would (tests).
    void bindNow();

private:
    void scheduleBind();

    QDBusConnection bus_;
    std::optional<bool> offered_;
    std::map<std::uint32_t, QString> triggers_;
    std::map<std::uint32_t, QString> descriptions_;
    std::unique_ptr<Portal::GlobalShortcutsSession> session_;
    bool bindPending_ = false;
    Handler handler_;
};

// The portal's trigger text of a stored combination: modifiers as the X grab reads them
// (command is Ctrl, control is Super), the key by its keysym name; empty for a key without one.
QString portalTrigger(std::uint16_t keyCode, std::uint64_t modifiers);

} // namespace pictavo
