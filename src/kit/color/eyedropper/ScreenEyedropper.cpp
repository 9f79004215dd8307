/*
 * Freezes each screen into an image, covers that screen with a window showing it and reads the
 * picked colour from the image, not from the live screen. start() ends a previous session, fills
 * the shared Session with one overlay per readable screen and stores the callback. A click on an
 * overlay or Escape ends in cancel(), which empties the Session and closes the overlays on all
 * screens together. The overlays delete themselves on close, so the Session refers to them through
 * QPointer.
 */
#include "kit/color/eyedropper/ScreenEyedropper.h"

#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/color/stores/ColorText.h"
#include "kit/theme/EditorTheme.h"
#include "platform/DebugLog.h"
#include "platform/ScreenCapture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <vector>

namespace pictavo {

namespace {

struct Session {
    std::vector<QPointer<ScreenEyedropper>> overlays;
    std::function<void(const QColor &)> onPick;
};

Session &session() {
    static Session s;
    return s;
}

// The screen's pixels: the X root through ScreenCapture, or Qt's own grab on other platforms.
QImage grabScreen(QScreen *screen) {
    const double dpr = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    if (QGuiApplication::platformName() == QStringLiteral("xcb") &&
        ScreenCapture::sessionSupported()) {
        std::string error;
        const QRect root(QPoint(int(g.x() * dpr), int(g.y() * dpr)), g.size() * dpr);
        QImage img = ScreenCapture::grab(root, &error);
        if (img.isNull())
            DebugLog::log("eyedropper: screen grab failed: " + error);
        return img;
    }
    // Window id 0 asks Qt for the whole screen; a null image makes start() pass over this screen.
    return screen->grabWindow(0).toImage();
}

constexpr int kLoupeCells = 11;  // pixels across the loupe
constexpr double kLoupeCell = 9; // points per magnified pixel

} // namespace

// Bypassing the window manager also means the overlay is not given keyboard focus by itself;
// start() has to activate it and grab the keyboard.
ScreenEyedropper::ScreenEyedropper(const QImage &grab, const QRect &geometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::BypassWindowManagerHint),
      grab_(grab) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events arrive only while a button is held and the loupe would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(geometry);
    setToolTip(LE(QStringLiteral("クリックで色を取得・Esc でキャンセル")));
}

void ScreenEyedropper::start(std::function<void(const QColor &)> onPick) {
    cancel();
    Session &s = session();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QImage img = grabScreen(screen);
        if (img.isNull())
            continue;
        auto *overlay = new ScreenEyedropper(img, screen->geometry());
        s.overlays.emplace_back(overlay);
    }
    // The callback is not stored yet at this point, so a failed start leaves the session empty and
    // active() false.
    if (s.overlays.empty()) {
        Toast::show(QStringLiteral("画面を読み取れませんでした"), 2);
        return;
    }
    s.onPick = std::move(onPick);
    for (const auto &o : s.overlays) {
        o->show();
        o->raise();
    }
    // Only one widget can hold the keyboard grab, so the first overlay receives Escape on behalf
    // of all screens.
    if (QWidget *first = s.overlays.front()) {
        first->activateWindow();
        first->setFocus();
        first->grabKeyboard();
    }
}

void ScreenEyedropper::cancel() {
    Session &s = session();
    // The list leaves the session before a window closes, so active() is already false and a
    // cancel() reached again from close() finds nothing to do.
    auto overlays = std::move(s.overlays);
    s.overlays.clear();
    s.onPick = nullptr;
    for (const auto &o : overlays)
        if (o) {
            o->releaseKeyboard();
            o->close();
        }
}

bool ScreenEyedropper::active() {
    return !session().overlays.empty();
}

QColor ScreenEyedropper::pixelAt(const QImage &grab, const QPointF &point) {
    if (grab.isNull())
        return {};
    // Overlay points are scaled to image pixels and truncated: at ratio 1.5 the point (10.5, 4)
    // reads pixel (15, 6). The clamp keeps points on or past the edge on the last pixel.
    const double dpr = grab.devicePixelRatio();
    const int x = std::clamp(int(point.x() * dpr), 0, grab.width() - 1);
    const int y = std::clamp(int(point.y() * dpr), 0, grab.height() - 1);
    QColor c = grab.pixelColor(x, y);
    // A grab may carry an alpha channel without meaning; the picked colour is forced opaque.
    c.setAlpha(255);
    return c;
}

void ScreenEyedropper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawImage(QRectF(rect()), grab_);
    // The pointer starts at (-1, -1), so no loupe is drawn until the first mouse move.
    if (pointer_.x() < 0)
        return;
    // The loupe: the pixels around the pointer, magnified, the centre one framed, and its hex.
    const double side = kLoupeCells * kLoupeCell;
    // The loupe sits 18 points right of and below the pointer and flips to the other side where it
    // would not fit: on a 1920 wide overlay with the pointer at 1850, 1868 + 99 passes the edge
    // and the left becomes 1733. The extra 22 below holds the hex label, a gap of 4 plus its
    // height of 18.
    QPointF at = pointer_ + QPointF(18, 18);
    if (at.x() + side > width())
        at.setX(pointer_.x() - 18 - side);
    if (at.y() + side + 22 > height())
        at.setY(pointer_.y() - 18 - side - 22);
    const QRectF loupe(at, QSizeF(side, side));
    QPainterPath clip;
    clip.addEllipse(loupe);
    p.save();
    p.setClipPath(clip);
    const int half = kLoupeCells / 2;
    const double dpr = grab_.devicePixelRatio();
    const QPoint centre(int(pointer_.x() * dpr), int(pointer_.y() * dpr));
    // Cells beyond the edge of the grab are skipped below and stay black.
    p.fillRect(loupe, Qt::black);
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const QPoint px = centre + QPoint(dx, dy);
            if (!grab_.rect().contains(px))
                continue;
            p.fillRect(QRectF(loupe.left() + (dx + half) * kLoupeCell,
                              loupe.top() + (dy + half) * kLoupeCell, kLoupeCell, kLoupeCell),
                       grab_.pixelColor(px));
        }
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(loupe);
    const QRectF mid(loupe.left() + half * kLoupeCell, loupe.top() + half * kLoupeCell, kLoupeCell,
                     kLoupeCell);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(mid.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(mid);
    const QString hex = ColorText::hex(pixelAt(grab_, pointer_));
    p.setFont(EditorTheme::mono());
    const QRectF label(loupe.left() + side / 2 - 36, loupe.bottom() + 4, 72, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    p.drawRoundedRect(label, 5, 5);
    p.setPen(Qt::white);
    p.drawText(label, Qt::AlignCenter, hex);
}

void ScreenEyedropper::mouseMoveEvent(QMouseEvent *e) {
    pointer_ = e->position();
    update();
}

void ScreenEyedropper::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        cancel();
        return;
    }
    const QColor picked = pixelAt(grab_, e->position());
    // Copied because cancel() clears the session's callback. Closing first means the callback runs
    // with no session active and may itself call start().
    auto onPick = session().onPick;
    cancel();
    if (onPick && picked.isValid())
        onPick(picked);
}

void ScreenEyedropper::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape)
        cancel();
}

} // namespace pictavo
