#pragma once

#include "foundation/ShortcutAction.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;

namespace pictavo {

class HUDTile;

// The capture HUD's content: a translucent rounded panel with eight capture tiles (each with
// its shortcut when any is stored), or, while a recording runs, one stop tile showing the
// elapsed time. A click on a tile hands its action to `onSelect`; a press on the background
// calls `onDismiss`.
class ShakeHUDView : public QWidget {
public:
    struct TileSpec {
        const char *title; // Japanese source text, or a fixed text
        const char *symbol;
        ShortcutAction action;
    };
    // The eight tiles in order: area, window, full screen, scroll, timer, record, GIF, text.
    static const std::vector<TileSpec> &tileSpecs();
    // The shortcut text of an action's tile: its stored combination's display form, or none.
    static std::optional<QString> shortcutText(ShortcutAction action);

    ShakeHUDView(bool recording, bool row8, double scale, QWidget *parent = nullptr);
    ~ShakeHUDView() override;

    std::function<void()> onDismiss;
    std::function<void(std::function<void()>)> onSelect;

    bool recording() const { return recording_; }
    const std::vector<HUDTile *> &tiles() const { return tiles_; }
    QLabel *stopTimeLabel() const { return stopTimeLabel_; }
    bool timerRunning() const { return recTimer_ != nullptr; }

    // Called each time the HUD opens: starts the recording timer when needed.
    void activate();
    // Stops the recording timer (the HUD closes or the view is replaced).
    void stopTimer();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void updateRecTime();

    bool recording_;
    double scale_;
    std::vector<HUDTile *> tiles_;
    QTimer *recTimer_ = nullptr;
    QLabel *stopTimeLabel_ = nullptr;
};

} // namespace pictavo
