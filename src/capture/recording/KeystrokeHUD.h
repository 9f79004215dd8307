#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;
class QVariantAnimation;
class QWidget;

namespace pictavo {

// While a recording runs, the last key combination typed anywhere on the display ("⇧ ⌘ S") in
// a dark capsule near the bottom of the main screen, fading 1.2 s after the last key. Keys typed
// while one of this application's windows has the focus are not shown.
class KeystrokeHUD {
public:
    static constexpr int minWidth = 80;
    static constexpr int fadeDelayMs = 1200;
    static constexpr int fadeMs = 300;

    static KeystrokeHUD &shared();

    // Subscribes once: a second start changes nothing.
    void start();
    // Unsubscribes and discards the capsule; it is built again at the next key shown.
    void stop();
    bool isRunning() const { return token_ != 0; }

    // Shows `text` (nothing for an empty one) and postpones the fade.
    void show(const QString &text);

    QWidget *panel() const; // tests
    double panelOpacity() const;

    ~KeystrokeHUD();

private:
    KeystrokeHUD();
    void buildPanel();
    int token_ = 0;
    struct Capsule;
    QPointer<QWidget> panel_;
    QLabel *label_ = nullptr;
    std::unique_ptr<QTimer> hideTimer_;
};

} // namespace pictavo
