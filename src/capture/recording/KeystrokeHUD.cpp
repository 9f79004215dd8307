/*
 * Shows the latest keystroke in a capsule near the bottom of the primary screen. The hook's
 * callback filters and formats the key, then queues show() on the event loop; show() builds the
 * panel on first use, fits it to the text and restarts the timer that leads to the fade. One
 * shared instance holds the subscription token, panel, label and timer, and stop() clears all but
 * the timer, which is kept for the next run.
 */
#include "capture/recording/KeystrokeHUD.h"

#include "capture/recording/KeystrokeText.h"
#include "capture/recording/OverlayPanel.h"
#include "foundation/OpaqueShape.h"
#include "platform/DebugLog.h"
#include "platform/KeyHook.h"
#include "platform/UiFont.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace pictavo {

// The capsule: black at 75 % with rounded corners, its whole content faded by `opacity`.
struct KeystrokeHUD::Capsule : QWidget {
    double opacity = 1.0;
    // Null until the first fade. It is a child of the capsule and goes away with it.
    QVariantAnimation *fade = nullptr;

    Capsule() {
        OverlayPanel::configure(this);
        keepOpaqueShapeWithoutCompositor(this);
    }

    // The label paints its own text, so fading the background brush would leave the text fully
    // white; its palette has to carry the same opacity.
    void setOpacity(double o) {
        opacity = o;
        for (QWidget *child : findChildren<QWidget *>()) {
            auto *label = qobject_cast<QLabel *>(child);
            if (label) {
                QPalette pal = label->palette();
                QColor white(Qt::white);
                white.setAlphaF(o);
                pal.setColor(QPalette::WindowText, white);
                label->setPalette(pal);
            }
        }
        update();
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Full opacity gives an alpha of 191, and half gives 96.
        p.setBrush(QColor(0, 0, 0, int(std::lround(255 * 0.75 * opacity))));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

KeystrokeHUD::KeystrokeHUD() = default;
KeystrokeHUD::~KeystrokeHUD() = default;

KeystrokeHUD &KeystrokeHUD::shared() {
    // Never deleted, so the timer and panel are not torn down during static destruction, when the
    // application object may already be gone.
    static KeystrokeHUD *hud = new KeystrokeHUD;
    return *hud;
}

void KeystrokeHUD::start() {
    if (token_)
        return;
    token_ = KeyHook::shared().subscribe([](const KeyHook::Event &e) {
        if (!e.press || e.modifierKey)
            return;
        // Keys typed into this application's own windows stay private.
        if (QGuiApplication::focusWindow())
            return;
        // Formatted inside the callback so that the queued call carries its own copy of the text
        // and does not refer to the event.
        const QString text = KeystrokeText::format(e.keysym, e.flags);
        QTimer::singleShot(0, [text] { shared().show(text); });
    });
    if (!token_)
        DebugLog::log("recording: no key hook, keystrokes are not shown");
}

// The panel is removed even without a subscription, since show() can build one by itself. Clearing
// the pointers at once, while deletion waits for the event loop, makes the next show() build a new
// panel.
void KeystrokeHUD::stop() {
    if (token_)
        KeyHook::shared().unsubscribe(token_);
    token_ = 0;
    if (hideTimer_)
        hideTimer_->stop();
    if (panel_)
        panel_->deleteLater();
    panel_ = nullptr;
    label_ = nullptr;
}

QWidget *KeystrokeHUD::panel() const {
    return panel_;
}

double KeystrokeHUD::panelOpacity() const {
    // The cast holds because buildPanel() is the one place that sets a panel, and it sets a
    // Capsule.
    return panel_ ? static_cast<Capsule *>(panel_.data())->opacity : 0.0;
}

void KeystrokeHUD::buildPanel() {
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    auto *capsule = new Capsule;
    // QRect's bottom() is one less than the true edge, hence the + 1. With an available area from
    // 0 to 1080 the capsule's top is at 990 and its lower edge at 1032, 48 above the end.
    capsule->setGeometry(visible.center().x() - 60, visible.bottom() + 1 - 48 - 42, 120, 42);
    auto *label = new QLabel(capsule);
    QFont font = UiFont::system(18, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    panel_ = capsule;
    label_ = label;
}

void KeystrokeHUD::show(const QString &text) {
    if (text.isEmpty())
        return;
    if (!panel_)
        buildPanel();
    if (!panel_)
        return;
    auto *capsule = static_cast<Capsule *>(panel_.data());
    // A fade still running would lower the opacity again on its next tick, after it is set back to
    // 1 below.
    if (capsule->fade)
        capsule->fade->stop();
    label_->setText(text);
    label_->adjustSize();
    // The 36 is the 18 point margin on both sides, matching the label's position below: a label
    // 100 wide asks for 136.
    const int w = std::max(label_->width() + 36, minWidth);
    QScreen *screen = QGuiApplication::primaryScreen();
    const int midX = screen ? screen->availableGeometry().center().x() : 400;
    QRect frame = capsule->geometry();
    // setX() moves the left edge and leaves the right one in place, which changes the width, so
    // setWidth() has to come after it.
    frame.setX(midX - w / 2);
    frame.setWidth(w);
    capsule->setGeometry(frame);
    label_->move(18, 9);
    capsule->setOpacity(1.0);
    capsule->show();
    capsule->raise();

    if (!hideTimer_) {
        hideTimer_ = std::make_unique<QTimer>();
        hideTimer_->setSingleShot(true);
        QObject::connect(hideTimer_.get(), &QTimer::timeout, [] {
            // The timer outlives a panel, so the current one is looked up at each timeout instead
            // of being captured.
            KeystrokeHUD &hud = shared();
            auto *c = static_cast<Capsule *>(hud.panel_.data());
            if (!c)
                return;
            // Created once per capsule, so the opacity handler is connected only once however
            // often it fades.
            if (!c->fade) {
                c->fade = new QVariantAnimation(c);
                QObject::connect(c->fade, &QVariantAnimation::valueChanged, c,
                                 [c](const QVariant &v) { c->setOpacity(v.toDouble()); });
            }
            c->fade->setStartValue(c->opacity);
            c->fade->setEndValue(0.0);
            c->fade->setDuration(fadeMs);
            c->fade->start();
        });
    }
    // Starting a running timer begins its wait anew, so steady typing keeps the capsule visible
    // and the fade follows the last key.
    hideTimer_->start(fadeDelayMs);
}

} // namespace pictavo
