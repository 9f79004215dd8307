/*
 * Keeps the registrar in step with the stored shortcut map. applyAll() drops every id and
 * registers the map afresh, filling refs_ and actions_ with what was accepted and refused_ with
 * what was not; retryRefused() later moves entries from the second group to the first. After
 * registering, both tell about new refusals and schedule another try. set() edits the stored map
 * and then calls applyAll(), and a press comes back through fire(), which looks the id up in
 * actions_.
 */
#include "panels/HotKeyCenter.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "panels/HotKeyCenterActions.h"
#include "platform/DebugLog.h"
#include "platform/HotKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace pictavo {

HotKeyCenter &HotKeyCenter::shared() {
    static HotKeyCenter center(
        Settings::shared(),
        Registrar{
            [](std::function<void(std::uint32_t)> fire) { HotKeys::shared().setHandler(fire); },
            [](std::uint32_t id, const KeyCombo &c, ShortcutAction action) {
                return HotKeys::shared().add(id, c.keyCode, c.modifiers,
                                             ShortcutActions::englishTitle(action));
            },
            [](std::uint32_t id) { HotKeys::shared().remove(id); },
            [](std::function<void()> retry) {
                // X tells nobody when a grab is released: ask again.
                QTimer::singleShot(retryIntervalMs, qApp, std::move(retry));
            },
            [] { return Session::withheldReason(Session::Withheld::globalShortcuts) != nullptr; }});
    return center;
}

HotKeyCenter::HotKeyCenter(Settings &settings, Registrar registrar)
    : settings_(settings), registrar_(std::move(registrar)) {
    onRefused = [](const KeyCombo &combo) {
        Toast::show(L10n::shared().string("shortcut.heldElsewhere").replace("%@", combo.display()),
                    3.0);
    };
}

void HotKeyCenter::installHandlerIfNeeded() {
    if (handlerInstalled_)
        return;
    handlerInstalled_ = true;
    // The handler captures `this`, so the center has to outlive the registrar's use of it.
    if (registrar_.install)
        registrar_.install([this](std::uint32_t id) { fire(id); });
}

void HotKeyCenter::applyAll() {
    installHandlerIfNeeded();
    // add and remove are called unchecked, so a Registrar must supply both; install, later and
    // bindsNothing may be empty. Old ids go before new ones are added, so none of them lingers
    // beside its replacement.
    for (const auto &[id, combo] : refs_)
        registrar_.remove(id);
    refs_.clear();
    actions_.clear();
    refused_.clear();
    const Settings::ShortcutMap map = settings_.shortcuts();
    // No combination can be held here, by us or by anyone: nothing is refused, nothing waits
    // for a retry; the desktop's own keyboard settings run the actions' commands instead.
    if (registrar_.bindsNothing && registrar_.bindsNothing()) {
        if (!map.empty() && !toldBindsNothing_) {
            toldBindsNothing_ = true;
            DebugLog::log("hot keys: this desktop offers no global shortcuts (no GlobalShortcuts "
                          "portal): the stored keys (" +
                          std::to_string(map.size()) +
                          ") are not bound; bind `pictavo --action NAME` (for example `pictavo "
                          "--action " +
                          ShortcutActions::commandName(ShortcutAction::captureArea) +
                          "`) to a key in the desktop's keyboard settings");
        }
        return;
    }
    for (ShortcutAction action : ShortcutActions::allCases) {
        auto it = map.find(std::string(ShortcutActions::rawValue(action)));
        if (it == map.end())
            continue;
        // The id is used up before registering, so a refused registration still consumes it.
        const std::uint32_t id = nextID_++;
        // With three stored combinations and the second refused on a first run, ids 1 and 3 are
        // registered and nextID_ is 4. Ids only count up, so a late press of a removed id finds no
        // entry in fire().
        if (!registrar_.add(id, it->second, action)) {
            refused_[action] = it->second;
            continue;
        }
        refs_[id] = it->second;
        actions_[id] = action;
    }
    tellAboutRefusals();
    scheduleRetry();
}

void HotKeyCenter::retryRefused() {
    // Cleared first, or scheduleRetry() below would see a try still pending and the chain of
    // retries would stop.
    retryPending_ = false;
    bool registered = false;
    for (auto it = refused_.begin(); it != refused_.end();) {
        const std::uint32_t id = nextID_++;
        if (!registrar_.add(id, it->second, it->first)) {
            ++it;
            continue;
        }
        DebugLog::log("hot keys: " + it->second.display().toStdString() +
                      " was let go by the other program and now runs " +
                      std::string(ShortcutActions::rawValue(it->first)));
        refs_[id] = it->second;
        actions_[id] = it->first;
        // erase() returns the next entry, so only the refused branch advances the iterator itself.
        it = refused_.erase(it);
        registered = true;
    }
    tellAboutRefusals();
    scheduleRetry();
    if (registered)
        NotificationCenter::shared().post(changedNotification);
}

void HotKeyCenter::tellAboutRefusals() {
    // told_ is rebuilt from the present refusals, so a combination that has registered drops out
    // and is announced again if it is refused later.
    std::vector<KeyCombo> stillTold;
    for (const auto &[action, combo] : refused_) {
        if (std::find(told_.begin(), told_.end(), combo) != told_.end()) {
            stillTold.push_back(combo);
            continue;
        }
        DebugLog::log("hot keys: " + combo.display().toStdString() + " for " +
                      std::string(ShortcutActions::rawValue(action)) +
                      " is grabbed by another program; trying again every " +
                      std::to_string(retryIntervalMs / 1000) + " s");
        stillTold.push_back(combo);
        // refused_ is being iterated here, so the callback must not call set(), applyAll() or
        // retryRefused().
        if (onRefused)
            onRefused(combo);
    }
    told_ = std::move(stillTold);
}

void HotKeyCenter::scheduleRetry() {
    // One timer serves all refusals. If applyAll() runs while a try is pending, the new refusals
    // wait for that same try, which can come sooner than a full interval.
    if (refused_.empty() || retryPending_ || !registrar_.later)
        return;
    retryPending_ = true;
    registrar_.later([this] { retryRefused(); });
}

std::optional<ShortcutAction> HotKeyCenter::set(std::optional<KeyCombo> combo,
                                                ShortcutAction action) {
    Settings::ShortcutMap map = settings_.shortcuts();
    const std::string key(ShortcutActions::rawValue(action));
    std::optional<ShortcutAction> displaced;
    if (!combo) {
        map.erase(key);
    } else {
        // The loop walks a copy because it erases from map. If one action holds the combination
        // and another is given it, the first one's entry goes, the second's is written and the
        // first is returned.
        const Settings::ShortcutMap before = map;
        for (const auto &[other, held] : before)
            if (held == *combo && other != key) {
                map.erase(other);
                displaced = ShortcutActions::fromRaw(other);
            }
        map[key] = *combo;
    }
    // Stored first, since applyAll() reads the map back from the settings.
    settings_.setShortcuts(map);
    // A combination chosen again is told about again when it is still held elsewhere.
    if (combo)
        told_.erase(std::remove(told_.begin(), told_.end(), *combo), told_.end());
    applyAll();
    NotificationCenter::shared().post(changedNotification);
    return displaced;
}

void HotKeyCenter::fire(std::uint32_t id) {
    auto it = actions_.find(id);
    if (it != actions_.end())
        HotKeyCenterActions::perform(it->second);
}

} // namespace pictavo
