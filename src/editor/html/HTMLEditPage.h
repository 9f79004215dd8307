#pragma once

#include <QString>
#include <optional>

namespace pictavo {

struct Annotation;

// The page the HTML edit sheet shows and the scripts it runs there. Only the characters of the
// object's text are editable in it: the structure stays as it was.
namespace HTMLEditPage {

// The preview document of `a` at a page width of `cssW` CSS pixels: a whole document (an
// "<html" tag in any case) as it is; a fragment inside an editable root on the dark
// checkerboard, as wide as the page less the padding and moved in by it.
QString document(const Annotation &a, double cssW);

// Run once the document is ready, in the page's main world: makes the root (else the body)
// editable as plain text, without spell checking, and holds every animation paused at 0.
QString editableScript();

// Reads the edited text back: the root's inner HTML, or else the whole document without the
// editing attributes the preview put on its body.
QString readEditedScript();

// Starts the preview's animations, or stops them at 0.
QString playScript(bool play);

// Writes `document` as UTF-8, atomically, to a new file of the temporary folder whose name
// starts with `prefix` (an HTMLTempFiles file, gone by the program's end at the latest): its
// path, or nothing (the error logged).
std::optional<QString> writeTemporary(const QString &prefix, const QString &document);

} // namespace HTMLEditPage
} // namespace pictavo
