// Moves the root in by the padding, keeping its width, so the padded page shows all the reach.
const root = document.getElementById('__pvroot');
if (root) {
  root.style.width = __pvArg.width + 'px';
  root.style.transform = 'translate(' + __pvArg.padX + 'px, ' + __pvArg.padY + 'px)';
}
document.body.offsetHeight;
return true;
