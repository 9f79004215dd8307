// How far the page's content reaches beyond the page (left, top, right, bottom, CSS pixels) at
// any frame time. Boxes count only within the ancestors that clip them.
const { width, height, frames, fps } = __pvArg;
const root = document.getElementById('__pvroot');
if (!root) return null;
const elements = [root, ...root.querySelectorAll('*')];
const clips = elements.map((el) => {
  const out = [];
  if (el === root) return out;
  for (let p = el.parentElement; p; p = p.parentElement) {
    const s = getComputedStyle(p);
    if (s.overflow !== 'visible' || s.overflowX !== 'visible' || s.overflowY !== 'visible')
      out.push(p);
    if (p === root) break;
  }
  return out;
});
const rootBox = root.getBoundingClientRect();
let left = 0, top = 0, right = width, bottom = height;
const animations = document.getAnimations();
for (let k = 0; k < frames; k++) {
  for (const a of animations) a.currentTime = (k * 1000) / fps;
  document.body.offsetHeight;
  elements.forEach((el, i) => {
    const b = el.getBoundingClientRect();
    if (b.width === 0 && b.height === 0) return;
    let l = b.left, t = b.top, r = b.right, bt = b.bottom;
    for (const c of clips[i]) {
      const cb = c.getBoundingClientRect();
      l = Math.max(l, cb.left); t = Math.max(t, cb.top);
      r = Math.min(r, cb.right); bt = Math.min(bt, cb.bottom);
      if (r <= l || bt <= t) return;
    }
    left = Math.min(left, l - rootBox.left); top = Math.min(top, t - rootBox.top);
    right = Math.max(right, r - rootBox.left); bottom = Math.max(bottom, bt - rootBox.top);
  });
}
for (const a of animations) a.currentTime = 0;
document.body.offsetHeight;
return [Math.max(0, -left), Math.max(0, -top), Math.max(0, right - width), Math.max(0, bottom - height)];
