#pragma once

#include "foundation/Error.h"

#include <QString>

namespace pictavo {

// A failed HTML render: one text `m`, Japanese or English, passed on unchanged as the error of
// control-server replies. Shown to the user, it is translated where the tables know it.
class HTMLRenderFail : public Error {
public:
    explicit HTMLRenderFail(QString m);

    QString m;

    QString localizedDescription() const override;

    // The renderer's own texts.
    static const char *const loadTimedOut;  // "HTML のロードがタイムアウトしました"
    static const char *const processEnded;  // "HTML の描画プロセスが終了しました"
    static const char *const pngFailed;     // "PNG 変換に失敗"
    static const char *const badSize;       // "bad render size"
    static const char *const tooLarge;      // the HTML text or the measured page is too large
    static const char *const tooFewRecords; // "分解できる要素が2つ未満です (…)"
    static const char *const tooFewPieces;  // "分解結果が2要素未満でした"
    static const char *const noSceneData;   // "scene extraction returned no data"
};

} // namespace pictavo
