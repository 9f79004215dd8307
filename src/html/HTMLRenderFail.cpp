/*
 * Defines the renderer's fixed error texts and an error that carries its text unchanged in m,
 * passing it through LE only when a localized description is asked for.
 */
#include "html/HTMLRenderFail.h"

#include "foundation/Localization.h"

namespace pictavo {

const char *const HTMLRenderFail::loadTimedOut = "HTML のロードがタイムアウトしました";
const char *const HTMLRenderFail::processEnded = "HTML の描画プロセスが終了しました";
const char *const HTMLRenderFail::pngFailed = "PNG 変換に失敗";
const char *const HTMLRenderFail::badSize = "bad render size";
const char *const HTMLRenderFail::tooLarge = "HTML too large to render";
const char *const HTMLRenderFail::tooFewRecords =
    "分解できる要素が2つ未満です (decompose なしで追加してください)";
const char *const HTMLRenderFail::tooFewPieces = "分解結果が2要素未満でした";
const char *const HTMLRenderFail::noSceneData = "scene extraction returned no data";

// The base is initialised before m, so Error reads the text before it is moved away.
HTMLRenderFail::HTMLRenderFail(QString text)
    : Error(text.toStdString(), text), m(std::move(text)) {}

QString HTMLRenderFail::localizedDescription() const {
    return LE(m);
}

} // namespace pictavo
