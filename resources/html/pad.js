// Gives the root a margin of 32 CSS pixels for the pieces' crops; returns the root's height.
const root = document.getElementById('__pvroot');
if (root)
  root.style.padding = '32.0px';
document.body.offsetHeight;
return root ? Math.ceil(root.getBoundingClientRect().height) : 0;
