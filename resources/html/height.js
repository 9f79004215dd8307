// The page's CSS height: the root's box, or without a root (a whole document) the larger scroll
// height of the body and the document element.
const root = document.getElementById('__pvroot');
if (root)
  return Math.ceil(root.getBoundingClientRect().height);
return Math.max(document.body ? document.body.scrollHeight : 0,
                document.documentElement ? document.documentElement.scrollHeight : 0);
