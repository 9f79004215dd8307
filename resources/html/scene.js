// Reads the page as a scene: at most 16 parts (painted plates and text blocks) measured in the
// rest state, and the samples of one shared CSS animation timeline. A page outside the
// convertible profile gives {fallback: reason} with the first failing check's reason.
const MAX_PARTS = 16, MAX_DEPTH = 3;
const fallback = reason => ({fallback: reason});
const root = document.getElementById('__pvroot');
if (!root)
  return fallback('full HTML documents cannot be converted (fragment only)');

const layout = () => document.body.offsetHeight;
const anims = document.getAnimations();
const animated = anims.length > 0;
const refTiming = animated ? anims[0].effect.getComputedTiming() : null;
const refDelay = animated ? (Number(refTiming.delay) || 0) : 0;
const refDuration = animated ? (Number(refTiming.duration) || 0) : 0;
const seek = p => {
  for (const a of anims) {
    a.pause();
    a.currentTime = refDelay + p * refDuration;
  }
  layout();
};

// Rest phase: the first candidate phase that shows at least half the largest area.
window.__pvRestPhase = 0;
if (animated) {
  const candidates = [0, 1, 0.5, 0.25, 0.75];
  const areas = candidates.map(p => {
    seek(p);
    let area = 0;
    for (const c of root.children) {
      const r = c.getBoundingClientRect();
      area += r.width * r.height;
    }
    return area;
  });
  const largest = Math.max(...areas);
  const i = areas.findIndex(a => a >= largest / 2 && a > 0.5);
  window.__pvRestPhase = i >= 0 ? candidates[i] : 0;
  seek(window.__pvRestPhase);
}
const restPhase = window.__pvRestPhase;

// Helpers.
const cs = el => getComputedStyle(el);
const isWhitespace = s => /^[ \t\n\r\f]*$/.test(s);
const richLeaf = el => {
  if (isWhitespace(el.textContent))
    return false;
  for (const n of el.childNodes) {
    if (n.nodeType === Node.TEXT_NODE)
      continue;
    if (n.nodeType !== Node.ELEMENT_NODE || !['B', 'STRONG', 'SPAN', 'EM', 'I', 'BR'].includes(n.tagName))
      return false;
    if (n.tagName !== 'BR' && (cs(n).display !== 'inline' || n.children.length > 0 || __pv.paint(n)))
      return false;
  }
  return true;
};
const topSplit = text => {
  const out = [];
  let depth = 0, start = 0;
  for (let i = 0; i < text.length; ++i) {
    const ch = text[i];
    if (ch === '(')
      ++depth;
    else if (ch === ')')
      --depth;
    else if (ch === ',' && depth === 0) {
      out.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  out.push(text.slice(start).trim());
  if (out.length > 0 && out[out.length - 1] === '')
    out.pop();
  return out;
};
const color = text => __pv.rgba(text).map(v => v / 255);
const matrixOf = el => {
  const t = cs(el).transform;
  if (!t || t === 'none')
    return null;
  try {
    return new DOMMatrixReadOnly(t);
  } catch (e) {
    return null;
  }
};
// The part and its ancestors up to and including the root.
const chain = el => {
  const out = [];
  for (let e = el; e; e = e.parentElement) {
    out.push(e);
    if (e === root)
      break;
  }
  return out;
};
const rotated = m => m && (Math.abs(m.b) > 0.001 || Math.abs(m.c) > 0.001);
const chainScale = el => {
  let sx = 1, sy = 1;
  for (const e of chain(el)) {
    const m = matrixOf(e);
    if (m) {
      sx *= Math.abs(m.a);
      sy *= Math.abs(m.d);
    }
  }
  return [sx, sy];
};
const chainRotated = el => chain(el).some(e => rotated(matrixOf(e)));
const effectiveOpacity = el => {
  let o = 1;
  for (const e of chain(el)) {
    const v = parseFloat(cs(e).opacity);
    o *= Number.isNaN(v) ? 1 : v;
  }
  return o;
};

// Decomposition.
const parts = [];
let reason = null;
const visit = (el, depth) => {
  if (reason)
    return;
  if (parts.length >= MAX_PARTS) {
    reason = 'more than 16 parts';
    return;
  }
  const kids = __pv.children(el);
  if (kids.length === 0 || richLeaf(el)) {
    parts.push(el);
    return;
  }
  if (__pv.ownText(el)) {
    reason = 'element mixes own text with non-inline children (not flat-decomposable)';
    return;
  }
  if (depth >= MAX_DEPTH || parts.length + kids.length > MAX_PARTS) {
    reason = 'composition too deep/complex to decompose faithfully';
    return;
  }
  if (__pv.paint(el))
    parts.push(el);
  for (const k of kids)
    visit(k, depth + 1);
};
for (const c of __pv.children(root))
  visit(c, 1);
if (reason)
  return fallback(reason);

if (parts.length === 0) {
  const elements = Array.from(root.children);
  const describe = el => {
    const r = el.getBoundingClientRect();
    const s = cs(el);
    const cls = el.getAttribute('class');
    return '<' + el.tagName.toLowerCase() + (cls ? '.' + cls.split(' ')[0] : '') + '> ' +
           r.width.toFixed(1) + '×' + r.height.toFixed(1) + 'px, display:' + s.display +
           ', transform:' + s.transform + ', opacity:' + s.opacity;
  };
  return fallback('no visible parts (visibility = bounding box larger than 1px, sampled at animation phase ' +
                  restPhase + ' after trying phases 0/1/0.5/0.25/0.75): ' +
                  (elements.length === 0 ? 'the root has no child elements'
                                         : elements.slice(0, 4).map(describe).join('; ')));
}

for (const p of parts)
  for (let e = p.parentElement; e; e = e.parentElement) {
    const s = cs(e);
    if ([s.overflow, s.overflowX, s.overflowY].some(v => v !== 'visible'))
      return fallback('ancestor overflow clipping is outside the convertible profile');
    if (e === root)
      break;
  }

const rootRect = root.getBoundingClientRect();
const results = [];
for (const el of parts) {
  // Static transform: translation only.
  for (const e of chain(el)) {
    const m = matrixOf(e);
    if (m && (Math.abs(m.b) > 0.001 || Math.abs(m.c) > 0.001 || Math.abs(m.a - 1) > 0.01 || Math.abs(m.d - 1) > 0.01))
      return fallback('static transform scale/rotate/skew on <' + el.tagName.toLowerCase() +
                      '> or an ancestor is not convertible (computed transform ' + cs(el).transform +
                      ' at animation phase ' + restPhase +
                      '; only translate is allowed in the rest state — animate scale from/to 1 instead of a static scale)');
  }

  const r = el.getBoundingClientRect();
  const part = {x: r.left - rootRect.left, y: r.top - rootRect.top, w: r.width, h: r.height};
  let opacity = effectiveOpacity(el);
  if (animated) {
    opacity = 0;
    for (const p of [0, 1, 0.5]) {
      seek(p);
      opacity = Math.max(opacity, effectiveOpacity(el));
    }
    seek(restPhase);
  }
  part.opacity = opacity;
  part.kind = 'plate';

  const s = cs(el);
  const bg = color(s.backgroundColor);
  if (bg[3] > 0.004)
    part.bg = bg;

  const image = s.backgroundImage;
  if (image !== 'none') {
    const unsupported = fallback('unsupported background-image (only a single linear-gradient converts)');
    if (!image.startsWith('linear-gradient(') || !image.endsWith(')') || image.slice(16).includes('gradient'))
      return unsupported;
    const args = topSplit(image.slice(16, -1));
    let angle = 180;
    if (args.length > 0 && args[0].endsWith('deg')) {
      angle = parseFloat(args.shift());
    } else if (args.length > 0 && args[0].startsWith('to ')) {
      const sides = {'to top': 0, 'to right': 90, 'to bottom': 180, 'to left': 270};
      const side = args.shift();
      if (!(side in sides))
        return unsupported;
      angle = sides[side];
    }
    if (args.length < 2 || args.some(a => /\d(px|em|rem|vw|vh)/.test(a) || a.includes('calc(')))
      return unsupported;
    const stops = args.map(a => {
      const m = /^(.*?)(?:\s+(-?[0-9.]+(?:e[+-]?[0-9]+)?)%)?$/.exec(a);
      return {color: color(m[1]), loc: m[2] === undefined ? null : parseFloat(m[2]) / 100};
    });
    if (stops[0].loc === null)
      stops[0].loc = 0;
    if (stops[stops.length - 1].loc === null)
      stops[stops.length - 1].loc = 1;
    let last = -Infinity;
    for (const st of stops)
      if (st.loc !== null) {
        st.loc = Math.max(st.loc, last);
        last = st.loc;
      }
    for (let i = 0; i < stops.length; ++i) {
      if (stops[i].loc !== null)
        continue;
      let j = i;
      while (stops[j].loc === null)
        ++j;
      const from = stops[i - 1].loc, to = stops[j].loc;
      for (let k = i; k < j; ++k)
        stops[k].loc = from + (to - from) * (k - i + 1) / (j - i + 1);
      i = j;
    }
    part.grad = {angle, stops: stops.map(st => ({loc: st.loc, color: st.color}))};
  }

  const edges = ['Top', 'Right', 'Bottom', 'Left'].map((e, i) => ({
    bit: 1 << i,
    width: parseFloat(s['border' + e + 'Width']) || 0,
    style: s['border' + e + 'Style'],
    color: color(s['border' + e + 'Color']),
  })).filter(e => e.width > 0.01 && e.style !== 'none' && e.style !== 'hidden');
  if (edges.some(e => e.style !== 'solid'))
    return fallback('non-solid border style');
  if (edges.length > 0) {
    const first = edges[0];
    if (edges.some(e => e.color.reduce((sum, v, i) => sum + Math.abs(v - first.color[i]), 0) > 0.02))
      return fallback('mixed border colors are not convertible');
    if (edges.some(e => Math.abs(e.width - first.width) > 0.01))
      return fallback('mixed border widths are not convertible');
    part.borderW = Math.max(...edges.map(e => e.width));
    part.borderEdges = edges.reduce((bits, e) => bits | e.bit, 0);
    part.borderColor = first.color;
  }

  part.radii = [];
  for (const corner of ['TopLeft', 'TopRight', 'BottomRight', 'BottomLeft']) {
    const v = s['border' + corner + 'Radius'];
    if (v.includes('%') || v.trim().split(/\s+/).length > 1)
      return fallback('percentage/elliptical border-radius');
    part.radii.push(parseFloat(v) || 0);
  }

  if (s.boxShadow !== 'none') {
    const shadows = [];
    for (const one of topSplit(s.boxShadow)) {
      const m = /rgba?\([^)]*\)|#[0-9a-fA-F]+|[a-zA-Z]+(?![0-9.])/.exec(one);
      const rest = m ? one.slice(0, m.index) + one.slice(m.index + m[0].length) : one;
      const lengths = Array.from(rest.matchAll(/(-?[0-9.]+(?:e[+-]?[0-9]+)?)px/g), x => parseFloat(x[1]));
      if (lengths.length < 2 || /\binset\b/.test(one))
        return fallback('unparseable box-shadow');
      shadows.push({color: color(m ? m[0] : 'black'), ox: lengths[0], oy: lengths[1],
                    blur: lengths[2] || 0, spread: lengths[3] || 0, inset: false});
    }
    if (shadows.length > 0)
      part.shadows = shadows;
  }

  if (richLeaf(el)) {
    if (s.textShadow !== 'none' || parseFloat(s.webkitTextStrokeWidth) > 0 ||
        s.backgroundClip === 'text' || s.webkitBackgroundClip === 'text')
      return fallback('decorated text (text-shadow / text-stroke / background-clip) is not convertible yet');
    if (part.opacity < 0.995 && (part.bg || part.grad || part.borderW !== undefined))
      return fallback('semi-transparent text-with-background parts are not convertible (group opacity compositing)');
    const text = textBlock(el, s, r);
    if (text) {
      part.kind = 'text';
      part.text = text;
    }
  }
  results.push(part);
}

function styleOf(s, base) {
  return {
    size: parseFloat(s.fontSize) || base.size,
    weight: parseFloat(s.fontWeight) || base.weight,
    italic: s.fontStyle.includes('italic'),
    color: color(s.color),
  };
}

// The lines a block's text wrapped into beyond its own line breaks: `breaks`, the content
// offsets where a wrapped line starts, and `wrapW` and `wrapX`, the width of the block's content
// box and its left edge from the part's box. Nothing when the text did not wrap; a block too long
// to read character by character is left as it is.
function wrappedLines(content, origins, el, s, box) {
  if (content.length > 4000 || s.whiteSpace === 'nowrap' || s.whiteSpace === 'pre')
    return {};
  const breaks = [];
  const probe = document.createRange();
  let lastTop = null;
  let lastHeight = 0;
  for (let i = 0; i < content.length; ++i) {
    const at = origins[i];
    if (content[i] === '\n') {
      lastTop = null;
      continue;
    }
    if (!at || content[i] === ' ')
      continue;
    probe.setStart(at.node, at.offset);
    probe.setEnd(at.node, at.offset + 1);
    const r = probe.getBoundingClientRect();
    if (r.width === 0 && r.height === 0)
      continue;
    if (lastTop !== null && r.top > lastTop + Math.max(lastHeight, r.height) / 2)
      breaks.push(i);
    lastTop = r.top;
    lastHeight = r.height;
  }
  if (breaks.length === 0)
    return {};
  const px = v => parseFloat(v) || 0;
  const left = px(s.borderLeftWidth) + px(s.paddingLeft);
  const width = box.width - left - px(s.borderRightWidth) - px(s.paddingRight);
  return {breaks, wrapW: Math.max(width, 1), wrapX: left};
}

function textBlock(el, s, box) {
  const base = styleOf(s, {size: 16, weight: 400});
  let content = '';
  const runs = [];
  // Where each character of the content comes from in the page (its text node and offset), so
  // that the lines the page wrapped into can be read back.
  const origins = [];
  for (const n of el.childNodes) {
    if (n.nodeType === Node.ELEMENT_NODE && n.tagName === 'BR') {
      content += '\n';
      origins.push(null);
      if (runs.length > 0)
        runs[runs.length - 1].len += 1;
      else
        runs.push(Object.assign({len: 1}, base));
      continue;
    }
    const t = n.textContent.replace(/[ \t\n\r\f]+/g, ' ');
    if (t === '')
      continue;
    const node = n.nodeType === Node.TEXT_NODE ? n : n.firstChild;
    const data = node && node.nodeType === Node.TEXT_NODE ? node.data : '';
    for (let i = 0; i < data.length; ++i) {
      if (/[ \t\n\r\f]/.test(data[i]) && i > 0 && /[ \t\n\r\f]/.test(data[i - 1]))
        continue;
      origins.push({node, offset: i});
    }
    while (origins.length < content.length + t.length)
      origins.push(null);
    origins.length = content.length + t.length;
    content += t;
    const style = n.nodeType === Node.ELEMENT_NODE ? styleOf(cs(n), base) : base;
    runs.push(Object.assign({len: t.length}, style));
  }
  const lead = content.length - content.replace(/^[ \t\n\r\f]+/, '').length;
  const trail = content.length - content.replace(/[ \t\n\r\f]+$/, '').length;
  let cut = lead;
  for (let i = 0; i < runs.length && cut > 0; ++i) {
    const take = Math.min(cut, runs[i].len);
    runs[i].len -= take;
    cut -= take;
  }
  cut = trail;
  for (let i = runs.length - 1; i >= 0 && cut > 0; --i) {
    const take = Math.min(cut, runs[i].len);
    runs[i].len -= take;
    cut -= take;
  }
  content = content.slice(lead, content.length - trail);
  origins.splice(0, lead);
  origins.length = content.length;
  if (content === '')
    return null;
  const range = document.createRange();
  range.selectNodeContents(el);
  const tr = range.getBoundingClientRect();
  const align = s.textAlign;
  const wrap = wrappedLines(content, origins, el, s, box);
  return Object.assign({}, base, wrap, {
    content,
    family: s.fontFamily,
    letter: s.letterSpacing === 'normal' ? 0 : (parseFloat(s.letterSpacing) || 0),
    align: align === 'center' ? 1 : (align === 'right' || align === 'end') ? 2 : 0,
    lineH: parseFloat(s.lineHeight) || 0,
    runs: runs.filter(r => r.len > 0),
    tx: tr.left - box.left,
    ty: tr.top - box.top,
  });
}

const scene = {width: rootRect.width, height: rootRect.height, parts: results};
if (results.length > 0 && results.every(p => p.opacity <= 0.005))
  scene.warnings = ['every part has opacity 0 at all sampled animation phases — the converted annotations are invisible (faithful to the HTML: give the element a visible opacity or animate opacity to 1)'];

if (animated) {
  for (const a of anims) {
    const t = a.effect.getComputedTiming();
    if (Math.abs(t.duration - refTiming.duration) > 1 || Math.abs(t.delay - refTiming.delay) > 1 ||
        String(t.iterations) !== String(refTiming.iterations) || t.direction !== refTiming.direction)
      return fallback('multiple animations with different timing (LCM composition is not supported yet)');
    if (a.playbackRate !== 1)
      return fallback('playbackRate != 1');
    if (t.iterationStart !== 0)
      return fallback('iterationStart != 0');
    if (t.endDelay !== 0)
      return fallback('endDelay != 0');
    if (t.delay < 0)
      return fallback('negative delay');
    if (Number.isFinite(t.iterations) && (t.fill === 'none' || t.fill === 'backwards'))
      return fallback('finite iterations with fill:none/backwards (native holds the last phase)');
    if (t.direction === 'reverse' || t.direction === 'alternate-reverse')
      return fallback('direction reverse is not supported yet');
    for (const kf of a.effect.getKeyframes()) {
      if (kf.composite != null && kf.composite !== 'replace' && kf.composite !== 'auto')
        return fallback('composite add/accumulate');
      if (typeof kf.easing === 'string' && kf.easing.startsWith('steps'))
        return fallback('steps() easing');
      for (const key of Object.keys(kf))
        if (!['offset', 'computedOffset', 'easing', 'composite', 'transform', 'opacity'].includes(key))
          return fallback('animated property ' + key + ' is outside the PV-CSS profile (only transform/opacity convert)');
    }
  }
}

if (parts.some(chainRotated))
  return fallback('rotate/skew animation is not supported yet');

if (animated) {
  const round4 = v => Math.round(v * 10000) / 10000;
  const easingAt = new Map();
  const offsetSet = new Set([0, 1]);
  for (const a of anims)
    for (const kf of a.effect.getKeyframes()) {
      const off = round4(kf.computedOffset ?? kf.offset ?? 0);
      offsetSet.add(off);
      const easing = kf.easing || 'linear';
      if (easingAt.has(off) && easingAt.get(off).easing !== easing && easingAt.get(off).anim !== a)
        return fallback('conflicting per-segment easing between animations');
      if (!easingAt.has(off))
        easingAt.set(off, {easing, anim: a});
    }
  const offsets = Array.from(offsetSet).sort((x, y) => x - y);

  seek(restPhase);
  const restScales = parts.map(chainScale);
  for (let i = 0; i < parts.length; ++i) {
    const [sx, sy] = restScales[i];
    if (sx < 0.01 || sy < 0.01)
      return fallback('near-zero rest scale (part ' + i + ')');
    if (Math.abs(sx - sy) > 0.01 * Math.max(sx, 0.01))
      return fallback('static non-uniform ancestor scale (part ' + i + ')');
    if (Math.abs(sx - 1) > 0.01)
      return fallback('static ancestor transform scale (part ' + i + ', ' + sx.toFixed(3) + 'x) is not convertible');
  }

  let rotation = false;
  const sample = t => {
    seek(t);
    return parts.map((el, i) => {
      const r = el.getBoundingClientRect();
      const [cx, cy] = chainScale(el);
      if (chainRotated(el))
        rotation = true;
      return {x: r.left - rootRect.left, y: r.top - rootRect.top, sx: cx / restScales[i][0],
              sy: cy / restScales[i][1], opacity: effectiveOpacity(el)};
    });
  };
  const rows = offsets.map(sample);
  const mids = [];
  for (let i = 0; i + 1 < offsets.length; ++i)
    for (const f of [0.25, 0.5, 0.75]) {
      const t = offsets[i] + (offsets[i + 1] - offsets[i]) * f;
      mids.push({t, vals: sample(t).map(v => [v.x, v.y, (v.sx + v.sy) / 2, v.opacity])});
    }
  for (const row of rows)
    for (let i = 0; i < row.length; ++i) {
      const v = row[i];
      if (Math.abs(v.sx - v.sy) > 0.01 * Math.max(v.sx, 0.01))
        return fallback('non-uniform scale animation (part ' + i + ' sx=' + v.sx.toFixed(4) + ' sy=' +
                        v.sy.toFixed(4) + ')');
    }
  if (rotation)
    return fallback('rotate/skew animation is not supported yet');

  for (const a of anims)
    a.currentTime = Number(a.effect.getComputedTiming().delay) || 0;
  scene.anim = {
    period: refDuration / 1000,
    delay: refDelay / 1000,
    count: Number.isFinite(refTiming.iterations) ? refTiming.iterations : 0,
    alternate: refTiming.direction === 'alternate',
    offsets,
    easings: offsets.map(o => easingAt.has(o) ? easingAt.get(o).easing : 'linear'),
    samples: rows.map((row, k) => row.map(v => [offsets[k], v.x, v.y, (v.sx + v.sy) / 2, v.opacity])),
    mids,
  };
}
return scene;
