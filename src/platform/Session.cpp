/*
 * Decides whether the process runs under X11 or Wayland, and from that which features are withheld
 * and why. The environment's choice is kept in a static, and a test override, when set, takes
 * precedence over it. The one-argument reason lookup first lets the desktop's portals lift two of
 * the refusals, then falls back on the fixed table of texts.
 */
#include "platform/Session.h"

#include "platform/portal/GlobalShortcutsPortal.h"
#include "platform/portal/ScreenCastSession.h"

#include <cstdlib>
#include <cstring>

namespace pictavo::Session {

Kind kindFrom(const char *sessionType, const char *waylandDisplay) {
    if (sessionType && std::strcmp(sessionType, "wayland") == 0)
        return Kind::wayland;
    // An empty WAYLAND_DISPLAY counts as unset. A non-empty one decides even against the session
    // type: "x11" with "wayland-0" gives wayland.
    return waylandDisplay && *waylandDisplay ? Kind::wayland : Kind::x11;
}

namespace {

std::optional<Kind> &kindForTesting() {
    static std::optional<Kind> kind;
    return kind;
}

} // namespace

Kind kind() {
    static const Kind chosen =
        kindFrom(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    return kindForTesting().value_or(chosen);
}

void setKindForTesting(std::optional<Kind> kind) {
    kindForTesting() = kind;
}

const char *withheldReason(Kind kind, Withheld what) {
    if (kind == Kind::x11)
        return nullptr;
    switch (what) {
    case Withheld::globalPointer:
        return "Wayland "
               "では他のウインドウ上のポインタの動きを読み取れないため、シェイクでは開けません";
    case Withheld::desktopIcons:
        return "Wayland ではデスクトップのアイコンを隠せません";
    case Withheld::syntheticScroll:
        return "このデスクトップには画面を共有するポータルがないため、スクロールキャプチャは使えま"
               "せん";
    case Withheld::globalKeys:
        return "Wayland では他のウインドウへのキー入力を読み取れないため、キー入力は表示できません";
    case Withheld::globalClicks:
        return "Wayland "
               "では他のウインドウでのクリックを読み取れないため、クリックは強調表示できません";
    case Withheld::globalModifierTap:
        return "Wayland "
               "では他のウインドウでのキー操作を読み取れないため、Ctrl+Shift では表示できません";
    case Withheld::globalShortcuts:
        return "このデスクトップではアプリがグローバルショートカットを登録できません。各操作のコマ"
               "ンドを"
               "デスクトップのキーボード設定でキーに割り当ててください。";
    }
    // The switch names each enumerator, so only a value outside the enum gets here.
    return nullptr;
}

const char *withheldReason(Withheld what) {
    // A desktop whose portal takes global shortcuts binds them for us (HotKeys); asked once, and
    // not while a test fakes the session.
    if (what == Withheld::globalShortcuts && isWayland() && !kindForTesting()) {
        // The static keeps the first answer for the life of the process, so a portal that appears
        // later changes nothing until a restart.
        static const bool offered = Portal::globalShortcutsOffered(QDBusConnection::sessionBus());
        if (offered)
            return nullptr;
    }
    // A desktop that shares its screen lets the scrolling capture read the page (scrolled
    // through its lent pointer, or by the user's hand); asked once.
    if (what == Withheld::syntheticScroll && isWayland() && !kindForTesting()) {
        static const bool shares = [] {
            std::string error;
            return Portal::portalProperty(QDBusConnection::sessionBus(),
                                          QStringLiteral("org.freedesktop.portal.ScreenCast"),
                                          QStringLiteral("AvailableSourceTypes"), &error)
                       .value_or(0) != 0;
        }();
        if (shares)
            return nullptr;
    }
    return withheldReason(kind(), what);
}

bool isWayland() {
    return kind() == Kind::wayland;
}

bool dragSurvivesHiddenSource() { return !isWayland(); }

} // namespace pictavo::Session
