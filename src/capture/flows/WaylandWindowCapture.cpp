/*
 * Looks up the translated sentence for each outcome of a window capture afresh on every call,
 * keeping no state. refusalText() borrows notOfferedText() for a desktop without a portal, so that
 * case reads the same wherever it is reported.
 */
#include "capture/flows/WaylandWindowCapture.h"

#include "foundation/Localization.h"

namespace pictavo::WaylandWindowCapture {

QString hintText() {
    return LE(QStringLiteral("キャプチャするウィンドウはデスクトップが尋ねます"));
}

QString notOfferedText() {
    return LE(QStringLiteral("このデスクトップではウィンドウのキャプチャが提供されていません"));
}

QString failedText() {
    return LE(QStringLiteral("ウィンドウのキャプチャに失敗しました"));
}

QString refusalText(SharedWindow::Refusal refusal) {
    using R = SharedWindow::Refusal;
    switch (refusal) {
    case R::cancelled:
        return LE(
            QStringLiteral("ウィンドウの選択がキャンセルされたため、キャプチャしませんでした"));
    case R::timedOut:
        return LE(QStringLiteral("デスクトップがウィンドウの共有に応答しませんでした"));
    case R::noPortal:
        return notOfferedText();
    case R::noPipeWire:
        return LE(QStringLiteral("PipeWire に接続できないため、ウィンドウをキャプチャできません"));
    // These three share the sentence below the switch. With no default label, a compiler that
    // checks enum switches can point out a newly added refusal.
    case R::refused:
    case R::elsewhere:
    case R::none:
        break;
    }
    return LE(QStringLiteral("デスクトップがウィンドウの共有を許可しませんでした"));
}

} // namespace pictavo::WaylandWindowCapture
