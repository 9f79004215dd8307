/*
 * Hands out one shared MattingServices object, constructed on the first call.
 */
#include "canvas/interaction/MattingServices.h"

namespace pictavo {

MattingServices &mattingServices() {
    static MattingServices services;
    return services;
}

} // namespace pictavo
