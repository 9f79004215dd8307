// Stops every animation of the document at its start.
for (const a of document.getAnimations()) {
  a.pause();
  a.currentTime = 0;
}
return true;
