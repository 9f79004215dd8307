#include "panels/HotKeyCenter.h"

#include "foundation/Settings.h"
#include "panels/HotKeyCenterActions.h"
#include "platform/HotKeys.h"
#include "platform/NotificationCenter.h"

namespace pictavo {

HotKeyCenter &HotKeyCenter::shared() {
    static HotKeyCenter center(
        Settings::shared(), Registrar{[](std::function<void(std::uint32_t)> fire) {
                                          HotKeys::shared().setHandler(fire);
                                      },
                                      [](std::uint32_t id, const KeyCombo &c) {
                                          return HotKeys::shared().add(id, c.keyCode, c.modifiers);
                                      },
                                      [](std::uint32_t id) { HotKeys::shared().remove(id); }});
    return center;
}

HotKeyCenter::HotKeyCenter(Settings &settings, Registrar registrar)
    : settings_(settings), registrar_(std::move(registrar)) {}

void HotKeyCenter::installHandlerIfNeeded() {
    if (handlerInstalled_)
        return;
    handlerInstalled_ = true;
    if (registrar_.install)
        registrar_.install([this](std::uint32_t id) { fire(id); });
}

void HotKeyCenter::applyAll() {
    installHandlerIfNeeded();
    for (const auto &[id, combo] : refs_)
        registrar_.remove(id);
    refs_.clear();
    actions_.clear();
    const Settings::ShortcutMap map = settings_.shortcuts();
    for (ShortcutAction action : ShortcutActions::allCases) {
        auto it = map.find(std::string(ShortcutActions::rawValue(action)));
        if (it == map.end())
            continue;
        // The id is used up before registering, so a refused registration still consumes it.
        const std::uint32_t id = nextID_++;
        if (!registrar_.add(id, it->second))
            continue;
        refs_[id] = it->second;
        actions_[id] = action;
    }
}

std::optional<ShortcutAction> HotKeyCenter::set(std::optional<KeyCombo> combo,
                                                ShortcutAction action) {
    Settings::ShortcutMap map = settings_.shortcuts();
    const std::string key(ShortcutActions::rawValue(action));
    std::optional<ShortcutAction> displaced;
    if (!combo) {
        map.erase(key);
    } else {
        const Settings::ShortcutMap before = map;
        for (const auto &[other, held] : before)
            if (held == *combo && other != key) {
                map.erase(other);
                displaced = ShortcutActions::fromRaw(other);
            }
        map[key] = *combo;
    }
    settings_.setShortcuts(map);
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
