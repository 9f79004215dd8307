#pragma once

#include <QAbstractButton>

namespace pictavo {

// The inspector's small on/off switch: a 26 × 15 capsule with a round knob, the accent colour
// when on. A click toggles it and emits clicked(); setChecked() from the owner is silent.
class InspectorSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit InspectorSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {26, 15}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
