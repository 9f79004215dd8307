#include "settings/ScreenPermission.h"

namespace pictavo {

ScreenPermission &ScreenPermission::shared() {
    static ScreenPermission permission{[] { return true; }, [] {}, [] {}};
    return permission;
}

} // namespace pictavo
