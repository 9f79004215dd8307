#pragma once

#include <QAbstractButton>

namespace pictavo {

// The on/off switch of the settings rows: a capsule track, accent when on, with a white knob.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
