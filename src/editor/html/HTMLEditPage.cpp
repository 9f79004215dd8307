#include "editor/html/HTMLEditPage.h"

#include "document/Annotation.h"
#include "html/HTMLTempFiles.h"
#include "platform/DebugLog.h"

#include <cmath>

namespace pictavo::HTMLEditPage {

namespace {

// A number of the root's rule, cut toward zero as a whole number.
QString whole(double value) {
    return std::isfinite(value) ? QString::number(qint64(std::trunc(value))) : QStringLiteral("0");
}

} // namespace

QString document(const Annotation &a, double cssW) {
    if (a.htmlSource.contains(QLatin1String("<html"), Qt::CaseInsensitive))
        return a.htmlSource;
    const QString rootRule =
        QStringLiteral("#__pvroot{outline:none;caret-color:#409cff;width:%1px;"
                       "transform:translate(%2px, %3px)}")
            .arg(whole(cssW - 2 * a.htmlPadX), whole(a.htmlPadX), whole(a.htmlPadY));
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                          "html,body{margin:0;padding:0}"
                          "body{background:repeating-conic-gradient(#3c3c3e 0% 25%, #2c2c2e 0% "
                          "50%) 0 0/16px 16px}") +
           rootRule + QStringLiteral("</style></head><body><div id=\"__pvroot\">") + a.htmlSource +
           QStringLiteral("</div></body></html>");
}

QString editableScript() {
    return QStringLiteral(R"((function () {
  function prepare() {
    var root = document.getElementById('__pvroot') || document.body;
    if (!root) return;
    try { root.contentEditable = 'plaintext-only'; } catch (e) { root.contentEditable = 'true'; }
    root.spellcheck = false;
    document.getAnimations().forEach(function (a) {
      a.pause(); a.currentTime = 0;
      a.ready.then(function () { a.currentTime = 0; });
    });
  }
  if (document.readyState === 'complete') prepare();
  else window.addEventListener('load', prepare);
})();)");
}

QString readEditedScript() {
    return QStringLiteral(R"((function () {
  var root = document.getElementById('__pvroot');
  if (root) return root.innerHTML;
  var body = document.body;
  var editable = body ? body.getAttribute('contenteditable') : null;
  if (body) { body.removeAttribute('contenteditable'); body.removeAttribute('spellcheck'); }
  var text = '<!doctype html>' + document.documentElement.outerHTML;
  if (body && editable !== null) body.setAttribute('contenteditable', editable);
  return text;
})())");
}

// Paused first, then put back: a running animation's pause completes on its next frame and
// would hold that frame's time, not the zero set before it. A busy machine can let that frame
// land after the zero (an animation run by the compositor): once the pause is done, zero again.
QString playScript(bool play) {
    return play ? QStringLiteral("document.getAnimations().forEach(a => a.play());")
                : QStringLiteral("document.getAnimations().forEach(a => { a.pause(); "
                                 "a.currentTime = 0; a.ready.then(() => { a.currentTime = 0; }); });");
}

std::optional<QString> writeTemporary(const QString &prefix, const QString &document) {
    QString error;
    const auto path =
        HTMLTempFiles::write(prefix, QStringLiteral(".html"), document.toUtf8(), &error);
    if (!path)
        DebugLog::log("html edit: a page for " + prefix.toStdString() +
                      " could not be written: " + error.toStdString());
    return path;
}

} // namespace pictavo::HTMLEditPage
