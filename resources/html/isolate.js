// Shows only piece __pvArg: a plate without its content, a subtree with all of it. Hiding keeps
// the layout, so the piece is drawn exactly where it sits in the whole page.
const root = document.getElementById('__pvroot');
for (const el of root.querySelectorAll('*'))
  el.style.setProperty('visibility', 'hidden', 'important');
const el = window.__pvparts[__pvArg];
el.style.setProperty('visibility', 'visible', 'important');
if (window.__pvmodes[__pvArg] !== 'plate')
  for (const d of el.querySelectorAll('*'))
    d.style.setProperty('visibility', 'visible', 'important');
document.body.offsetHeight;
return true;
