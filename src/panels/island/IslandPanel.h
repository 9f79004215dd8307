#pragma once

#include <QRectF>
#include <functional>

namespace pictavo {

// The notch tab panel as the island bridge drives it: the host shows it at a frame in screen
// coordinates (the root window's: points, y down) and hides it; the panel reports every close on
// its own account (a key, lost focus, a started capture) through `onDismissed`, never a hide
// the host asked for.
class IslandPanel {
public:
    virtual ~IslandPanel() = default;

    virtual void show(const QRectF &frame) = 0;
    virtual void hide() = 0;
    virtual bool isShowing() const = 0;

    std::function<void()> onDismissed;
};

// The panel of this build: the notch tab's content is not part of it yet, so it shows nothing
// and never closes on its own account. It keeps the state the host gave it.
class EmptyIslandPanel : public IslandPanel {
public:
    void show(const QRectF &frame) override;
    void hide() override;
    bool isShowing() const override { return showing_; }
    const QRectF &frame() const { return frame_; }

private:
    bool showing_ = false;
    QRectF frame_;
};

} // namespace pictavo
