// Holds every animation of the document where it is: the render positions them itself.
for (const a of document.getAnimations()) a.pause();
return true;
