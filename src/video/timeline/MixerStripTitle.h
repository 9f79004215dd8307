#pragma once

#include <QWidget>

namespace pictavo {

// The one-line title of a mixer strip, truncated at the tail and centred: the master's plain bold
// name in white, any other strip's blue dot and semibold name in the channel blue.
class MixerStripTitle : public QWidget {
public:
    MixerStripTitle(const QString &name, bool isMaster, QWidget *parent = nullptr);

    const QString &name() const { return name_; }
    bool isMaster() const { return isMaster_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString name_;
    bool isMaster_;
};

} // namespace pictavo
