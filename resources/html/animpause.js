// Holds every animation of the document where it is: the render positions them itself. Tells
// whether any of them repeats without end, so that the clip can be marked as a loop.
let endless = false;
for (const a of document.getAnimations()) {
    a.pause();
    const timing = a.effect && a.effect.getComputedTiming ? a.effect.getComputedTiming() : null;
    if (timing && timing.iterations === Infinity) endless = true;
}
return {endless: endless};
