/*
 * Gives each kind of capture failure two texts: a fixed English name with optional detail for the
 * base Error, and a localized sentence for the user that leaves the detail out.
 */
#include "capture/CaptureError.h"

#include "foundation/Localization.h"

namespace pictavo {

namespace {

const char *name(CaptureError::Kind kind) {
    switch (kind) {
    case CaptureError::Kind::noDisplay:
        return "noDisplay";
    case CaptureError::Kind::noWallpaperWindow:
        return "noWallpaperWindow";
    case CaptureError::Kind::noImage:
        return "noImage";
    case CaptureError::Kind::notSupported:
        return "notSupported";
    case CaptureError::Kind::screenUnreadable:
        // Shares the return after the switch, which also covers a value outside the enum.
        break;
    }
    return "screenUnreadable";
}

} // namespace

// A noImage error with detail "empty rectangle" reads "capture: noImage: empty rectangle"; without
// detail the second colon goes too.
CaptureError::CaptureError(Kind kind, std::string detail)
    : Error(std::string("capture: ") + name(kind) + (detail.empty() ? "" : ": " + detail)),
      kind_(kind) {}

QString CaptureError::localizedDescription() const {
    switch (kind_) {
    case Kind::noDisplay:
        return LE("対象のディスプレイが見つかりません");
    case Kind::noWallpaperWindow:
        return LE("壁紙ウィンドウが見つかりません");
    case Kind::noImage:
        return LE("キャプチャ画像を取得できませんでした");
    case Kind::notSupported:
        return LE("このデスクトップには画面を読み取るポータルがありません。xdg-desktop-portal と"
                  "デスクトップ用のバックエンド（sway なら xdg-desktop-portal-wlr と "
                  "xdg-desktop-portal-gtk）をインストールしてください。");
    case Kind::screenUnreadable:
        break;
    }
    return LE("画面を読み取れませんでした");
}

} // namespace pictavo
