// Helpers shared by the parts and scene scripts.
const __pv = {
  // A box wider and higher than one CSS pixel.
  visible(el) {
    const r = el.getBoundingClientRect();
    return r.width > 1 && r.height > 1;
  },
  // The visible element children.
  children(el) {
    return Array.from(el.children).filter(c => __pv.visible(c));
  },
  // A direct text child that is not only whitespace.
  ownText(el) {
    return Array.from(el.childNodes).some(n => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
  },
  // A background, a shadow or a border.
  paint(el) {
    const cs = getComputedStyle(el);
    const bg = cs.backgroundColor;
    return (bg !== 'rgba(0, 0, 0, 0)' && bg !== 'transparent') || cs.backgroundImage !== 'none' ||
           cs.boxShadow !== 'none' ||
           ['Top', 'Right', 'Bottom', 'Left'].some(e => parseFloat(cs['border' + e + 'Width']) > 0);
  },
  // The four 8-bit channels the engine paints for a colour; a colour it rejects is opaque black.
  rgba(color) {
    if (!__pv.ctx) {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      __pv.ctx = canvas.getContext('2d', {willReadFrequently: true});
    }
    const ctx = __pv.ctx;
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = '#000';
    ctx.fillStyle = color;
    ctx.fillRect(0, 0, 1, 1);
    const d = ctx.getImageData(0, 0, 1, 1).data;
    return [d[0], d[1], d[2], d[3]];
  },
  ctx: null,
};
