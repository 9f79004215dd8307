#pragma once

#include "video/timeline/TimelineDrawingCache.h"
#include "video/timeline/TimelineGeometry.h"
#include "video/timeline/TimelineHitTest.h"
#include "video/timeline/TimelineRowModels.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QMenu;
class QPainter;
class QScrollArea;

namespace pictavo {

struct TrackTimeline;
class TimelinePlayheadLayer;

// The multi-row timeline of the video mode, inside a QScrollArea: a time ruler held at the top
// of the visible area, one row per timeline object and per audio clip, and the playhead. It owns
// no project data: the editor pushes flat row models, sets the playhead and the width (the
// zoom), and every edit goes back through the callbacks.
class VideoTimelineView : public QWidget {
public:
    using Row = TimelineRow;
    using AudioRow = TimelineAudioRow;
    using Drag = TimelineDrag;
    using ClickTarget = TimelineClickTarget;
    using MenuCommand = TimelineMenuCommand;
    using RowLayout = TimelineRowLayout;
    using Extent = TimelineRowLayout::Extent;
    struct DropIndicator {
        int annIndex = 0;
        bool before = false;
        bool operator==(const DropIndicator &) const = default;
    };
    struct KeyRef {
        int annIndex = 0;
        int key = 0;
        bool operator==(const KeyRef &) const = default;
    };

    static constexpr double rulerH = TimelineGeometry::rulerH;
    static constexpr double rowGap = TimelineGeometry::rowGap;

    explicit VideoTimelineView(QWidget *parent = nullptr);
    ~VideoTimelineView() override;

    // Model inputs. Not owned; none leaves only the background.
    void setTrack(const TrackTimeline *track);
    const TrackTimeline *track() const { return geometry_.track(); }
    void setRows(std::vector<Row> rows);
    void setAudioRows(std::vector<AudioRow> audioRows);
    // As setRows / setAudioRows, painting again only the rows that changed when every row kept
    // its place and height and the time axis stayed (bars moved, trimmed or faded); the whole
    // view otherwise.
    void updateRows(std::vector<Row> rows);
    void updateAudioRows(std::vector<AudioRow> audioRows);
    const std::vector<Row> &rows() const { return geometry_.rows(); }
    const std::vector<AudioRow> &audioRows() const { return geometry_.audioRows(); }

    double playhead = 0;
    std::vector<QImage> thumbnails;
    std::map<int, std::vector<QImage>> clipThumbs;
    std::map<int, std::vector<QImage>> clipSrcThumbs;
    std::vector<float> basePeaks; // 60 buckets per second of timeline time
    float basePeaksMax = 0.05f;
    std::optional<double> baseCutStart;
    bool baseLinked = false;
    QString baseLinkRef;
    std::map<int, QString> boundaryTransitions;          // by index into the track's removed ranges
    std::vector<std::vector<double>> baseVolumeEnvelope; // [time, volume] points
    bool snapEnabled = true;
    bool multiSelectActive = false;
    // Rows are drawn once into a picture of the visible area and copied from it until they
    // change; off, every repaint draws them (the two must look the same).
    bool cacheRows = true;
    const TimelineDrawingCache &drawingCache() const { return drawingCache_; }

    // Callbacks: every edit goes back to the editor through these.
    std::function<void(double)> onSeek;
    std::function<void(int)> onFrameStep;
    std::function<bool(double, double)> onNudge;
    std::function<void(int)> onSelect;
    std::function<void(int)> onSelectAudio;
    std::function<void(bool, int)> onEditTrack;
    std::function<void(int, double, double)> onMoveInterval;
    std::function<void(double, double)> onTrim;
    std::function<void(bool, double, const std::map<int, std::pair<double, double>> &)>
        onTrimSelected;
    std::function<void(int, double, double)> onSetFade;
    std::function<void(bool, double)> onSetFadeSelected;
    std::function<void(int, int, double)> onMoveKeyframe;
    std::function<void(std::optional<KeyRef>)> onKeySelectionChanged;
    std::function<void(int, int, QRectF)> onKeyframeContext;
    std::function<void(int, double)> onMoveAudio;
    std::function<void(int, double)> onSetAudioVolume;
    std::function<void(int, double, double)> onSetAudioFade;
    std::function<void(bool, int, double)> onSetRowHeight;
    std::function<void(int, int)> onReorderTrack;
    std::function<void(const std::vector<std::vector<double>> &)> onVolumeEnvelope;
    std::function<void(const QString &, std::optional<DropIndicator>)> onDropFile;
    std::function<void()> onDragBegin;
    std::function<std::optional<int>()> onConvertBase;
    std::function<void(int, int, double)> onSetTransition;
    std::function<void(const std::set<int> &, const std::set<int> &, bool)> onMarqueeSelect;
    std::function<void(double)> onGroupMoveBy;
    std::function<void(MenuCommand, ClickTarget, double)> onMenuCommand;
    std::function<std::pair<bool, bool>(ClickTarget)> canLinkAudio;
    // The key-debug log lives above this layer; the application installs its writer here.
    std::function<void(const QString &)> keyDebugLog;

    // Interaction state, written by the pointer and keyboard handling and read by the drawing.
    void setDrag(std::optional<Drag> drag);
    const std::optional<Drag> &drag() const { return geometry_.drag(); }
    std::optional<int> reorderTargetRow;
    std::optional<double> reorderDragY;
    std::optional<double> snapGuideTime;
    std::optional<QRectF> marqueeRect;
    void setSelectedKey(std::optional<KeyRef> key);
    const std::optional<KeyRef> &selectedKey() const { return selectedKey_; }
    void setDropIndicator(std::optional<DropIndicator> indicator);
    const std::optional<DropIndicator> &dropIndicator() const { return dropIndicator_; }

    // Geometry, read by the editor's timeline report.
    const RowLayout &layout() const { return geometry_.layout(); }
    Extent rowRect(int i) const { return geometry_.rowRect(i); }
    Extent audioRowRect(int i) const { return geometry_.audioRowRect(i); }
    double axisTailPad() const { return geometry_.axisTailPad(); }
    double axisDuration() const { return geometry_.axisDuration(); }
    double xOf(double t) const { return geometry_.x(t, width()); }
    double timeAt(double x) const { return geometry_.time(x, width()); }
    const TimelineGeometry &geometry() const { return geometry_; }

    // The percentage shown on an audio bar: 1.5 reads "150%".
    static QString volumeLabel(double volume);

    QSize sizeHint() const override;
    // Scrolls vertically so that the row of `annIndex` is centred below the ruler.
    void scrollRowToCenter(int annIndex);
    // Places the playhead line, head marker and time label; the editor calls it on every tick.
    void positionPlayheadLayers();
    QWidget *playheadLine() const;
    QWidget *playheadCap() const;
    QWidget *playheadTimeLabel() const;

    // The part of the view the scroll area shows (the whole view outside one).
    QRectF visibleRect() const;

    // The pointer questions of the current layout, at the current width.
    TimelineHitTest hitTest() const { return TimelineHitTest(geometry_, width()); }
    // Drags the bar of `annIndex` from fromT to toT in `steps` moves through the view's own
    // mouse handlers; afterStep runs after each move, done after the release. Does nothing
    // while a real button is held over the view, so that a user's gesture is never cut in two.
    // The right-click menu for `target` (none for empty space), as of the last right-click's
    // time and cut; owned by the caller. Each command action carries its MenuCommand as data.
    QMenu *buildContextMenu(ClickTarget target);
    // Prepares the menu of a right-click at p: keyframe context, selection, target and cut.
    // Returns the target, or none when no menu belongs there.
    std::optional<ClickTarget> prepareContextMenu(QPointF p);
    void debugDragBar(int annIndex, double fromT, double toT, int steps,
                      std::function<void()> afterStep = {}, std::function<void()> done = {});
    // Shows the timeline as while the user drags the out edge (`right`) or the in edge of the
    // bar of `annIndex`: the reachable source beyond it, the edge handle and its time, with no
    // gesture behind it. It lasts until cleared or until the next press or release on the view;
    // while the user's own gesture is in progress it is not shown, and clearing leaves that
    // gesture alone.
    void debugSetTrimPreview(int annIndex, bool right);
    void debugClearTrimPreview();
    bool trimPreviewShown() const { return trimPreview_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Left-button gestures (VideoTimelineViewMouse.cpp, VideoTimelineViewDrag.cpp).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Arrow keys nudge the selection or step a frame (VideoTimelineViewKeys.cpp).
    void keyPressEvent(QKeyEvent *event) override;
    // Local files dropped onto a clip go before or after it (VideoTimelineViewDrop.cpp).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The right-click menu (VideoTimelineViewMenu.cpp).
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QScrollArea *scrollArea() const;
    void ensurePlayheadLayers();
    void modelChanged(bool rowsMoved);
    // Paints the bands (top, bottom) where they lie in view.
    void paintBands(const std::vector<std::pair<int, int>> &bands);
    // A scroll bar moved: remember the left edge (outside a zoom) and keep the ruler on top.
    void noteScroll();
    // Listens to the scroll bars of the scroll area the view now sits in.
    void followScrollArea();
    double trackLength() const;

    // Painting (VideoTimelineViewPaint.cpp): the background and the rows meeting `dirty`, drawn
    // through the cache of the visible rows when the painter allows it, then the overlays.
    void paintRows(QPainter &p, const QRectF &dirty) const;
    bool paintRowsCached(QPainter &p, const QRect &dirty);
    TimelineDrawingInputs drawingInputs() const;
    // The set holding rows[i] (audioRows[i] when isAudio) changed: it is drawn again. The band
    // it covers (top, bottom), with what it draws past its rows; none when all is drawn again.
    std::optional<std::pair<int, int>> drawSetAgain(bool isAudio, int i);

    // Gesture handling (VideoTimelineViewMouse.cpp, VideoTimelineViewDrag.cpp).
    void pressAt(QPointF p, Qt::KeyboardModifiers mods, int clickCount);
    void applyPress(const TimelineHitTest::Press &press, QPointF p);
    void dragTo(QPointF p, Qt::KeyboardModifiers mods);
    bool dragEnvelopePoint(QPointF p);
    void releaseAt(Qt::KeyboardModifiers mods);
    void fireDragBegin();
    void autoscrollTo(QPointF p);
    // Snaps t against the layout and shows the guide; Alt held now turns snapping off.
    double snapTime(double t, std::optional<int> excludeAnn = {},
                    std::optional<int> excludeAudio = {}, const std::set<int> &excludeAnns = {});
    const Row *rowOf(int annIndex) const;
    const AudioRow *audioRowOf(int index) const;

    // Frame and ruler (TimelineFrameDrawing.cpp).
    void drawRuler(QPainter &p, double top, const QRectF &dirty) const;
    // Base row and clip bands (TimelineBaseRowDrawing.cpp).
    void drawBaseRow(QPainter &p, const QRectF &r) const;
    void drawClipBands(QPainter &p, const QRectF &r) const;
    void drawVolumeEnvelope(QPainter &p, const QRectF &r) const;
    // Object rows with their joined sound (TimelineObjectRowDrawing.cpp) and standalone audio
    // rows (TimelineAudioRowDrawing.cpp).
    void drawTrackRow(QPainter &p, const Row &row, const QRectF &videoRect,
                      const std::vector<int> &joinedAudio, double setBottom) const;
    void drawStandaloneAudioRow(QPainter &p, int j, const QRectF &r) const;
    // Overlays (TimelineOverlayDrawing.cpp).
    void drawReorderGhost(QPainter &p) const;
    void drawInsertionLine(QPainter &p) const;
    void drawDropIndicator(QPainter &p) const;
    void drawMarqueeAndSnap(QPainter &p) const;

    TimelineGeometry geometry_;
    TimelineDrawingCache drawingCache_;
    std::optional<KeyRef> selectedKey_;
    std::optional<DropIndicator> dropIndicator_;
    TimelinePlayheadLayer *playheadLine_ = nullptr;
    TimelinePlayheadLayer *playheadCap_ = nullptr;
    TimelinePlayheadLayer *playheadLabel_ = nullptr;
    QPointer<QScrollArea> followedArea_;
    double lastScrollX_ = 0;
    int lastWidth_ = 0;

    // The gesture in progress.
    double dragAnchor_ = 0;
    QPointF dragStartPt_;
    double resizeStartH_ = 0;
    bool dragUndoFired_ = false;
    bool buttonHeld_ = false;
    bool trimPreview_ = false; // `drag` is a trim preview, not a gesture
    std::optional<int> volEnvDrag_;
    std::optional<QRectF> volEnvBar_;
    TimelineHitTest::TrimBase trimBase_;
    QPointF marqueeStart_;

    // The right-click menu's subject.
    ClickTarget menuTarget_;
    double menuTime_ = 0;
    int menuBoundary_ = -1;
};

} // namespace pictavo
