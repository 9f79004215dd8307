/*
 * Keeps one set of hooks for the whole process, built on first use.
 */
#include "panels/QuickAccessOverlayHooks.h"

namespace pictavo {

QuickAccessOverlayHooks &QuickAccessOverlayHooks::shared() {
    static QuickAccessOverlayHooks hooks;
    return hooks;
}

} // namespace pictavo
