// Puts every animation of the document at __pvArg milliseconds and lays the page out.
for (const a of document.getAnimations()) a.currentTime = __pvArg;
document.body.offsetHeight;
return true;
