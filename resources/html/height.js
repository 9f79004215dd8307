// The page's CSS height: the root's box, or without a root (a whole document) the larger scroll
// height of the body and the document element. __pvArg is the height of the picture's viewport in
// CSS px: a scroll height that only fills the viewport counts as that height, not the view's,
// which is a strip taller for the snapshots' paint token.
const root = document.getElementById('__pvroot');
if (root)
  return Math.ceil(root.getBoundingClientRect().height);
const fit = h => (h <= innerHeight ? Math.min(h, __pvArg) : h);
return Math.max(document.body ? fit(document.body.scrollHeight) : 0,
                document.documentElement ? fit(document.documentElement.scrollHeight) : 0);
