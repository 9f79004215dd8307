/*
 * Holds two functions without state: one picks the header's host for a layout pass, the other
 * rewrites presentation flags.
 */
#include "kit/fullscreen/FullScreenLayout.h"

namespace pictavo {

FullScreenLayoutDecision decideFullScreenLayout(const FullScreenLayoutInputs &in) {
    FullScreenLayoutDecision d;
    // Outside full screen the band cannot be permanent, whatever the caller measured.
    const bool bandPermanent = in.fullScreen && in.bandPermanent;
    if (in.fullScreen && in.chromeAttached) {
        if (bandPermanent) {
            d.headerHost = FullScreenLayoutDecision::Host::band;
            d.accessory = FullScreenLayoutDecision::Accessory::shown;
            d.bandHousekeeping = true;
            // A slot height of 0 frees the header's place in the window; otherwise the slot keeps
            // its 56 points.
            if (in.dropFullSize) {
                d.dropFullSizeStyle = true;
                d.slotHeight = 0;
            }
            return d;
        }
        d.accessory = FullScreenLayoutDecision::Accessory::hidden;
    }
    return d;
}

std::uint64_t fullScreenPresentationOptions(std::uint64_t proposed) {
    using namespace PresentationOption;
    // A proposal of 1024 + 8 + 2048 = 3080 becomes 1024 + 4 = 1028.
    return (proposed & ~(hideMenuBar | autoHideToolbar)) | autoHideMenuBar;
}

} // namespace pictavo
