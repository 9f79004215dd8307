/*
 * Builds the notice from three independent checks, so several parts can appear together.
 */
#include "kit/feedback/SelectionNoticeText.h"

#include "foundation/Localization.h"

namespace pictavo {

SelectionNoticeText SelectionNoticeText::compose(int n, int locked, int hidden) {
    SelectionNoticeText t;
    if (n >= 2) {
        t.headingLines << LE(QStringLiteral("代表の値を表示"));
        t.detailLines << LE(
            QStringLiteral("先頭の対象の値です。変更の適用範囲は項目ごとに異なります。"));
    }
    if (locked > 0) {
        t.headingLines << LE(QStringLiteral("%d/%d ロック"), locked, n);
        t.detailLines << LE(QStringLiteral(
            "ロック中もスタイルは編集できます。移動・整列の対象からは除外されます。"));
    }
    // Hidden items add a heading part but no detail: n 3, locked 1 and hidden 2 give three
    // headings and two details.
    if (hidden > 0)
        t.headingLines << LE(QStringLiteral("%d 件が非表示"), hidden);
    return t;
}

} // namespace pictavo
