#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace pictavo {

class EditorMixerSlider;
class VUMeterView;
class DBScaleView;

// One vertical strip of the video bar's audio mixer: a one-line title, a volume fader (0...2) with
// an optional dB scale and two level meters beside it, and the volume in percent (or the muted
// text) below. The editor builds the strips, feeds the meters and takes the volume callbacks; a
// strip never changes its name, index, master style or scale after creation.
class MixerChannelView : public QWidget {
public:
    // The strip's widths without and with the dB scale.
    static constexpr int plainWidth = 56;
    static constexpr int scaleWidth = 76;
    // The fader is a QSlider: its integer steps are thousandths of the volume.
    static constexpr int faderSteps = 1000;

    // `solo` is not shown by the strip.
    MixerChannelView(int index, const QString &name, double volume, bool muted, bool solo,
                     bool isMaster, bool showScale, QWidget *parent = nullptr);

    // What the strip controls: -2 the base movie, -1 the master, 0 or more an audio clip,
    // -1000 - i the sound of the video clip at annotation index i.
    int clipIndex() const { return clipIndex_; }
    bool muted() const { return muted_; }

    // Called with the fader's new value whenever it moves.
    std::function<void(double)> onVolume;
    // Set by the owner, who also gives the fader's own onBegin for drags.
    std::function<void()> onBegin;

    EditorMixerSlider *fader() const { return fader_; }
    double volume() const;
    VUMeterView *meterL() const { return meterL_; }
    VUMeterView *meterR() const { return meterR_; }
    DBScaleView *scale() const { return scale_; }
    QLabel *pctLabel() const { return pctLabel_; }
    QWidget *titleView() const { return title_; }

    void updatePct();

private:
    void faderMoved();

    int clipIndex_;
    bool muted_;
    EditorMixerSlider *fader_;
    VUMeterView *meterL_;
    VUMeterView *meterR_;
    DBScaleView *scale_ = nullptr;
    QLabel *pctLabel_;
    QWidget *title_;
};

} // namespace pictavo
