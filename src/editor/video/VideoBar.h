#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QSlider;
class QWidget;

namespace pictavo {

class EditorButton;
class EditorVideoControlRow;
class FillView;
class PulldownPill;
class TLHoverButton;
class TrackHeaderColumn;
class VideoMinimapView;
class VideoSplitHandle;
class VideoTimelineView;

// The video bar under the canvas in video mode: the transport row, the editing row, the minimap,
// the track headers beside the multi-row timeline, the mixer column and the split handle that
// sizes it; and the zoom strip between the canvas and the bar. It lays out the centre container
// while it exists (the canvas's scroll view ends at the zoom strip) and owns the views' geometry:
// the timeline zoom, the minimap's viewport, the header column kept level with the timeline and
// the scrolling that keeps the playhead in view. It holds no editing logic: the editor installs
// the views' callbacks and the buttons' actions.
class VideoBar : public QObject {
public:
    // What the bar reads from the editor.
    struct Hooks {
        std::function<double()> currentTime; // the video's time; 0 without one
        std::function<bool()> isPlaying;
        std::function<void()> applyFit; // refits the canvas after the bar's height changed
    };

    static constexpr double transportH = 45;
    static constexpr double editingH = 45;
    static constexpr double zoomStripH = 35;
    static constexpr double overviewH = 24;
    static constexpr double headerW = 200;
    static constexpr double titleMinW = 170;
    static constexpr double zoomSliderW = 92;
    static constexpr double narrowZoomSliderW = 60;
    static constexpr double minBarH = 140;
    // Room the canvas keeps above the bar.
    static constexpr double canvasRoom = 135;

    // Builds into `container` above nothing: the bar at its bottom, the zoom strip on the bar and
    // the canvas scroll view above both. None when the container or the image bar is gone.
    static std::unique_ptr<VideoBar> build(QWidget *container, QWidget *imageBottomBar,
                                           QScrollArea *canvasScroll, double preferredHeight,
                                           bool snapEnabled, QSizeF videoSize, Hooks hooks);
    // Removes the bar and the zoom strip from the container.
    ~VideoBar() override;

    // --- The bar's height
    // The height a container of `containerHeight` gives a bar that would like `preferred`.
    static double fittedHeight(double containerHeight, double preferred);
    double height() const { return barHeight_; }
    // The split handle's step: returns the new preferred height.
    double resizeBy(double delta, double preferred);
    // Applies `preferred` under the container's limit, lays out and refits the canvas.
    void applyPreferred(double preferred);

    // Lays the bar's views out again (after the mixer's width changed).
    void relayout() { layoutBar(); }

    // --- Button looks
    void applySnapButtonStyle(bool snapEnabled);
    void updatePlayButtonIcon(bool playing);

    // --- A narrow bar
    // How far the editing row has given way to fit `width`: 0 when everything shows as built,
    // up to `narrowSteps` (see VideoBarFit.cpp). Past the last step the row scrolls sideways.
    static constexpr int narrowSteps = 7;
    int editingRowStep() const { return editingRowStep_; }
    // Gives way step by step until the editing row's controls fit `width`.
    void fitEditingRow(int width);
    // The title's track count; a longer count may take the editing row another step.
    void setTrackCount(int n);
    // A named tool's title after its symbol, or the symbol alone (the tooltip still names it).
    static void showToolTitle(TLHoverButton *button, bool titled);

    // --- Zoom and scrolling
    double zoom() const;
    // The slider's top: a fifth of the axis (5 s visible at the largest zoom), at least 1. A
    // zoom above it comes down and is applied.
    void updateTimelineZoomMax();
    // Applies the slider's zoom: label, timeline width, then the playhead centred.
    void timelineZoomChanged();
    // The zoom set from outside, held to the slider's range.
    void setTimelineZoom(double z);
    static QString zoomLabel(double z);
    void updateMinimapViewport();
    void centerTimelinePlayhead(double t, bool always);
    // During playback the view jumps to centre the playhead once it passes 85 % of the view.
    void autoScrollTimelineToPlayhead(double t);
    void toggleOverview();
    double overviewHeight() const { return overviewHeight_; }
    // Sets the header column's height (the timeline's content height + 8) and refits both views.
    void setHeaderHeight(double h);
    // The timeline's width and height follow the zoom and its rows.
    void fitTimeline();
    // {"ok", "contentW", "visX", "visW", "playheadX", "t"}.
    struct Viewport {
        double contentW = 0, visX = 0, visW = 0, playheadX = 0, t = 0;
    };
    std::optional<Viewport> viewport() const;
    // Scroll positions of the timeline's visible part.
    double visibleX() const;
    double visibleWidth() const;
    void scrollTimelineTo(double x);

    // --- The views (owned by the container)
    QPointer<FillView> bar;
    QPointer<FillView> zoomStrip;
    QPointer<FillView> transportStrip, editingStrip;
    QPointer<EditorVideoControlRow> transportRow, editingRow;
    QPointer<VideoTimelineView> timeline;
    QPointer<QScrollArea> timelineScroll;
    QPointer<TrackHeaderColumn> headerColumn;
    QPointer<QScrollArea> headerScroll;
    QPointer<VideoMinimapView> minimap;
    QPointer<QWidget> mixerStack;
    QPointer<QScrollArea> mixerScroll;
    QPointer<QWidget> mixerHeaderRow;
    QPointer<VideoSplitHandle> splitHandle;
    QPointer<PulldownPill> zoomButton;
    QPointer<QLabel> dimensionsLabel;
    QPointer<TLHoverButton> playButton, loopButton, cutButton, removeRangeButton, addAudioButton,
        keyframeButton, snapButton, mixerButton, snapshotButton, previousFrameButton,
        nextFrameButton, overviewButton;
    QPointer<EditorButton> speedMenuButton;
    QPointer<QSlider> speedSlider, timelineZoomSlider;
    QPointer<QLabel> speedLabel, zoomValueLabel, timecodeLabel, trackCountLabel;

    double mixerWidth = 0;
    double headerHeight = 200;

    // The output size label's text: whole numbers joined by " × ".
    static QString sizeText(double w, double h);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VideoBar(QWidget *container, QScrollArea *canvasScroll, Hooks hooks);
    void buildViews(bool snapEnabled, QSizeF videoSize);
    void buildZoomStrip(QSizeF videoSize);
    void buildMixer();
    void layoutContainer();
    void applyEditingRowStep(int step);
    void layoutBar();
    void timelineScrolled();
    void headerScrolled();
    double currentTime() const;
    double xOf(double t) const;

    QPointer<QWidget> container_;
    QPointer<QScrollArea> canvasScroll_;
    Hooks hooks_;
    double barHeight_ = 300;
    double preferred_ = 300; // the wish the height comes back to when the window grows
    double overviewHeight_ = overviewH;
    bool syncingScroll_ = false;
    QPointer<QWidget> titleStack_, magnifier_;
    int editingRowStep_ = 0;
    int fittedWidth_ = -1; // the width the editing row was last fitted to
};

} // namespace pictavo
