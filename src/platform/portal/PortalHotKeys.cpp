/*
 * Keeps a map of combinations and mirrors it into a portal session. add() and remove() change the
 * map and schedule a bind for the next turn of the event loop; bindNow() then drops the old
 * session, opens another and binds the whole map. A combination's trigger text serves as its
 * shortcut id at the portal, so a press is translated back to the caller's id by searching the map
 * for that text.
 */
#include "platform/portal/PortalHotKeys.h"

#include "platform/DebugLog.h"
#include "platform/KeyNames.h"

#include <QTimer>
#include <xkbcommon/xkbcommon.h>

namespace pictavo {

namespace {

// The stored modifier flags (KeyNames).
constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000,
                        kCommand = 0x100000;

} // namespace

QString portalTrigger(std::uint16_t keyCode, std::uint64_t modifiers) {
    // Yields an empty string when the key code has no keysym or xkbcommon has no name for it;
    // add() takes that as a refusal. Flags 0x120000 (kCommand and kShift) with the key "a" become
    // "CTRL+SHIFT+a".
    const auto sym = KeyNames::keysym(keyCode);
    char name[64] = {};
    if (!sym || xkb_keysym_get_name(*sym, name, sizeof name) <= 0)
        return {};
    return Portal::triggerText(modifiers & kCommand, modifiers & kOption, modifiers & kShift,
                               modifiers & kControl, QString::fromLatin1(name));
}

PortalHotKeys::PortalHotKeys(QDBusConnection bus) : bus_(std::move(bus)) {}
PortalHotKeys::~PortalHotKeys() = default;

bool PortalHotKeys::offered() {
    // The answer is kept whether it is yes or no, so the bus is asked once per object.
    if (!offered_)
        offered_ = Portal::globalShortcutsOffered(bus_);
    return *offered_;
}

bool PortalHotKeys::add(std::uint32_t id, std::uint16_t keyCode, std::uint64_t modifiers,
                        const QString &description) {
    if (!offered())
        return false;
    const QString trigger = portalTrigger(keyCode, modifiers);
    if (trigger.isEmpty())
        return false;
    // Two ids with one text could not be told apart when a press comes in. The same id may be
    // added again, which replaces its combination.
    for (const auto &[other, held] : triggers_) // one combination, one owner, as on X11
        if (other != id && held == trigger)
            return false;
    triggers_[id] = trigger;
    descriptions_[id] = description.isEmpty() ? QStringLiteral("Pictavo ") + trigger : description;
    scheduleBind();
    // True means the combination was recorded; whether the desktop binds it is known later and
    // goes to the log.
    return true;
}

void PortalHotKeys::remove(std::uint32_t id) {
    descriptions_.erase(id);
    // An id that was not held changes nothing, so it causes no new session.
    if (triggers_.erase(id))
        scheduleBind();
}

void PortalHotKeys::scheduleBind() {
    if (bindPending_)
        return;
    bindPending_ = true;
    // With `this` as context the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] { bindNow(); });
}

void PortalHotKeys::bindNow() {
    bindPending_ = false;
    session_.reset(); // its shortcuts go with it
    // After the last removal the old session is closed and no other is opened.
    if (triggers_.empty())
        return;
    std::string error;
    session_ = Portal::GlobalShortcutsSession::open(bus_, &error);
    // The map is kept, so the next change tries again with the full set.
    if (!session_) {
        DebugLog::log("hot keys: no global shortcuts session — " + error);
        return;
    }
    // The portal's id of a shortcut is its combination: the same from one start to the next (our
    // own ids are not), so a desktop that keeps what the user bound finds it again.
    session_->onActivated([this](const QString &shortcut) {
        for (const auto &[id, trigger] : triggers_)
            if (trigger == shortcut && handler_)
                return handler_(id);
    });
    std::vector<Portal::GlobalShortcut> set;
    for (const auto &[id, trigger] : triggers_)
        set.push_back({trigger, descriptions_[id], trigger});
    std::vector<Portal::BoundShortcut> bound;
    const Portal::Answer answer = session_->bind(set, &bound);
    if (answer.status != Portal::Answer::Status::granted)
        DebugLog::log("hot keys: the desktop bound no shortcuts — " + answer.error);
    else
        DebugLog::log("hot keys: the desktop bound " + std::to_string(bound.size()) + " of " +
                      std::to_string(set.size()) + " shortcuts");
}

} // namespace pictavo
