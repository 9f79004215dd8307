/*
 * Holds one process-wide hook set, built on first use.
 */
#include "kit/KitHooks.h"

namespace pictavo {

KitHooks &KitHooks::shared() {
    static KitHooks hooks;
    return hooks;
}

} // namespace pictavo
