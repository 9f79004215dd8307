// Waits for the page's fonts, then forces style and layout.
await document.fonts.ready;
document.body.offsetHeight;
return true;
