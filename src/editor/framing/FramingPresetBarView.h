#pragma once

#include "editor/framing/FramingPresetBar.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace pictavo {

// The framing preset status bar: a dot, the kicker "適用中", the preset's name, the modified
// star, the "既定" chip and the pills "更新" and "破棄", on a rounded bar whose tint tells clean
// from modified. It shows a PresetBarState and reports the pills' presses; it decides nothing.
class FramingPresetBarView : public QWidget {
public:
    explicit FramingPresetBarView(QWidget *parent = nullptr);

    void show(const PresetBarState &state);
    using QWidget::show;

    std::function<void()> onUpdate;
    std::function<void()> onDiscard;

    QLabel *kicker() const { return kicker_; }
    QLabel *name() const { return name_; }
    QLabel *star() const { return star_; }
    QLabel *note() const { return note_; }
    QWidget *defaultChip() const { return defaultChip_; }
    QPushButton *updateButton() const { return update_; }
    QPushButton *discardButton() const { return discard_; }
    QColor dotFill() const;
    QColor barBackground() const;
    QColor barBorder() const;

private:
    class Rounded;
    QPushButton *pill(const QString &title, bool filled);

    Rounded *face_ = nullptr; // the bar's own fill and border
    Rounded *dot_ = nullptr;
    QLabel *kicker_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *star_ = nullptr;
    QLabel *note_ = nullptr;
    QWidget *defaultChip_ = nullptr;
    QPushButton *update_ = nullptr;
    QPushButton *discard_ = nullptr;
};

} // namespace pictavo
