#include "settings/SettingsHooks.h"

namespace pictavo {

SettingsHooks &SettingsHooks::shared() {
    static SettingsHooks hooks;
    return hooks;
}

} // namespace pictavo
