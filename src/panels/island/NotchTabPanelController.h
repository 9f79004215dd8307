#pragma once

#include "panels/island/IslandPanel.h"
#include "panels/island/NotchTabContentView.h"

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <vector>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QWidget;

namespace pictavo {

class NotchTabPanel;

// The notch tab as the island bridge shows it: the panel at the host's rectangle with a short
// fade-in, closed on Escape, on losing the keyboard, on any change of the screens and when the
// user starts something from it (each close tells the host through `onDismissed`). A drag out of
// one of its thumbnails keeps it open, and a hide the host asks for meanwhile waits for the
// drag's end. The panel is made on the first show and reused. Main thread only.
class NotchTabPanelController : public QObject, public IslandPanel {
public:
    static constexpr int fadeMs = 150;
    // An opacity of exactly 0 draws nothing, so the content would first be drawn at the
    // animation's first tick; just above it, the first expose already draws the card.
    static constexpr double fadeStart = 0.02;

    explicit NotchTabPanelController(
        NotchTabContentView::Hooks hooks = NotchTabContentView::Hooks::live());
    ~NotchTabPanelController() override;

    // The program's panel, made on first use.
    static NotchTabPanelController &shared();

    void show(const QRectF &frame) override;
    void hide() override;
    bool isShowing() const override { return showing_; }
    // Closes on the program's side and tells the host.
    void close();

    // A thumbnail's drag out of the panel: begun, and ended (dropped: something took the file).
    void dragBegan() { dragInProgress_ = true; }
    void dragEnded(bool dropped);
    bool isDragInProgress() const { return dragInProgress_; }
    bool isHostHidePending() const { return pendingHostHide_; }

    // The window, once shown; none before.
    NotchTabPanel *panel() const { return panel_.get(); }
    NotchTabContentView *content() const { return content_; }
    bool escapeFilterInstalled() const { return escapeFilter_; }
    bool resignObserverInstalled() const { return bool(resignObserver_); }
    std::size_t screenObserverCount() const { return screenObservers_.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensurePanel();
    void orderOut();
    void teardown();
    void installEscapeFilter();
    void installResignObserver();
    void installScreenObserver();
    void fadeIn();

    std::unique_ptr<NotchTabPanel> panel_;
    NotchTabContentView::Hooks hooks_;
    NotchTabContentView *content_ = nullptr;
    QGraphicsOpacityEffect *fade_ = nullptr;
    QPropertyAnimation *fadeAnimation_ = nullptr;
    bool escapeFilter_ = false;
    QMetaObject::Connection resignObserver_;
    std::vector<QMetaObject::Connection> screenObservers_;
    bool showing_ = false;
    bool dragInProgress_ = false;
    bool pendingHostHide_ = false;
};

} // namespace pictavo
