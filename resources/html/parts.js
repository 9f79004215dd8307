// Chooses at most 16 separately placeable elements, back to front: a leaf, an element with its
// own text or one too deep to split is kept whole ("subtree"); a painted container is drawn alone
// ("plate") before its children. Returns one record per chosen element.
const root = document.getElementById('__pvroot');
if (!root)
  return [];
const maxParts = 16, maxDepth = 3;
const chosen = [], modes = [];
const visit = (el, depth) => {
  if (chosen.length >= maxParts)
    return;
  const kids = __pv.children(el);
  if (kids.length === 0 || __pv.ownText(el) || depth >= maxDepth || chosen.length + kids.length > maxParts) {
    chosen.push(el);
    modes.push('subtree');
    return;
  }
  if (__pv.paint(el)) {
    chosen.push(el);
    modes.push('plate');
  }
  for (const k of kids)
    visit(k, depth + 1);
};
for (const c of __pv.children(root))
  visit(c, 1);
window.__pvparts = chosen;
window.__pvmodes = modes;

// A plain text element, described for a native text; null for anything decorated.
const textOf = (el, mode) => {
  if (mode !== 'subtree' || el.children.length > 0 || __pv.paint(el) || el.textContent.trim() === '')
    return null;
  const cs = getComputedStyle(el);
  if (cs.textShadow !== 'none' || parseFloat(cs.webkitTextStrokeWidth) > 0 ||
      cs.backgroundClip === 'text' || cs.webkitBackgroundClip === 'text')
    return null;
  const c = __pv.rgba(cs.color);
  return {
    content: el.textContent.trim(),
    size: parseFloat(cs.fontSize) || 16,
    weight: parseFloat(cs.fontWeight) || 400,
    italic: cs.fontStyle.includes('italic'),
    color: 'rgba(' + c[0] + ', ' + c[1] + ', ' + c[2] + ', ' + c[3] / 255 + ')',
    family: cs.fontFamily,
    letter: cs.letterSpacing === 'normal' ? 0 : (parseFloat(cs.letterSpacing) || 0),
    align: cs.textAlign,
    lineH: parseFloat(cs.lineHeight) || 0,
  };
};

return chosen.map((el, i) => {
  const r = el.getBoundingClientRect();
  let html = el.outerHTML;
  if (modes[i] === 'plate') {
    const copy = el.cloneNode(false);
    copy.style.width = Math.round(r.width) + 'px';
    copy.style.height = Math.round(r.height) + 'px';
    html = copy.outerHTML;
  }
  return {html, x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height, text: textOf(el, modes[i])};
});
