/*
 * Makes the video editing bar at the bottom of a container and keeps its geometry right. build
 * creates the widgets, sets the height and installs an event filter; from then on resize events
 * and the height calls drive the layout. preferred_ is the height wished for and barHeight_ the
 * one that fits the container now, derived from it by fittedHeight. layoutContainer places the
 * bar, the zoom strip and the canvas from barHeight_, then layoutBar places the parts inside the
 * bar. The hooks connect the bar to its owner and may be empty where they are tested before the
 * call.
 */
#include "editor/video/VideoBar.h"

#include "foundation/Localization.h"
#include "kit/controls/EditorButton.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/FillView.h"
#include "kit/hosting/OverlayScrollers.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/PulldownPill.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TLSliderCell.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoSplitHandle.h"
#include "video/timeline/VideoTimelineView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

namespace pictavo {

namespace {

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

void setTextColor(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    // Labels draw their text with WindowText and buttons with ButtonText, so setting both lets one
    // helper serve either kind.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QFont monoDigits(double size) {
    // Digits of the system font keep one width, so the running time does not jitter.
    return EditorTheme::font(size, QFont::Normal);
}

// A 28-point borderless symbol button; the symbol's name is kept to tint it again later.
TLHoverButton *iconBtn(const char *symbol, const char *tooltip, QWidget *parent = nullptr) {
    auto *b = new TLHoverButton(parent);
    const QString name = QString::fromLatin1(symbol);
    b->setProperty("symbol", name);
    b->setIcon(KitIcons::icon(name, 12.5, TLTheme::textSecondary()));
    b->setIconSize(QSize(16, 16));
    const QString tip = LE(QString::fromUtf8(tooltip));
    b->setToolTip(tip);
    // The button has no text of its own at this point, so a screen reader needs the tip as its
    // name.
    b->setAccessibleName(tip);
    b->setFixedSize(28, 28);
    return b;
}

QLabel *miniLabel55(const char *text) {
    auto *l = new QLabel(LE(QString::fromUtf8(text)));
    l->setFont(EditorTheme::font(11));
    setTextColor(l, white(0.55));
    return l;
}

FillView *sepLine() {
    auto *v = new FillView;
    v->fill = white(0.1);
    v->setFixedSize(1, 16);
    return v;
}

// The button with a title after its symbol, as wide as it needs plus 10. The title is kept so
// that a narrow bar can show the symbol alone and a wide one the title again.
TLHoverButton *namedTool(TLHoverButton *b, const char *title) {
    b->setProperty("title", LE(QString::fromUtf8(title)));
    b->setFont(EditorTheme::font(10.5));
    b->setFixedHeight(28);
    VideoBar::showToolTitle(b, true);
    return b;
}

QSlider *smallSlider(double value, double min, double max, const char *tooltip) {
    auto *s = new QSlider(Qt::Horizontal);
    // The slider works in hundredths so that fractional zooms and speeds survive.
    s->setRange(int(std::lround(min * 100)), int(std::lround(max * 100)));
    // The range has to be set first: a new slider runs from 0 to 99 and would cut a value of 100
    // to 99. A starting value of 1 is stored as 100, so whoever reads the slider divides by 100.
    s->setValue(int(std::lround(value * 100)));
    s->setFixedWidth(92);
    TLSliderLook::install(s, new TLSliderCell);
    const QString tip = LE(QString::fromUtf8(tooltip));
    s->setToolTip(tip);
    s->setAccessibleName(tip);
    return s;
}

QLabel *valueLabel(const QString &text, double width, double size, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(monoDigits(size));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(l, colour);
    // A width of 0 leaves the label free to follow its text.
    if (width > 0)
        l->setFixedWidth(int(width));
    return l;
}

QScrollArea *overlayScroll(QWidget *document, bool scrollers) {
    auto *s = new QScrollArea;
    s->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its document, so the document's size has to be set by other
    // code, as layoutBar does for the mixer stack.
    s->setWidgetResizable(false);
    s->setWidget(document);
    s->setAutoFillBackground(false);
    s->viewport()->setAutoFillBackground(false);
    // Turning the bars off only hides them. They still hold the scroll position and send
    // valueChanged, which buildViews connects to.
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (scrollers)
        new OverlayScrollers(s);
    return s;
}

} // namespace

VideoBar::VideoBar(QWidget *container, QScrollArea *canvasScroll, Hooks hooks)
    : QObject(container), container_(container), canvasScroll_(canvasScroll),
      hooks_(std::move(hooks)) {}

std::unique_ptr<VideoBar> VideoBar::build(QWidget *container, QWidget *imageBottomBar,
                                          QScrollArea *canvasScroll, double preferredHeight,
                                          bool snapEnabled, QSizeF videoSize, Hooks hooks) {
    // canvasScroll is not required: without it layoutContainer places the bar and the zoom strip
    // alone.
    if (!container || !imageBottomBar)
        return nullptr;
    std::unique_ptr<VideoBar> b(new VideoBar(container, canvasScroll, std::move(hooks)));
    b->buildViews(snapEnabled, videoSize);
    // Both heights must be set before layoutContainer below, which takes the bar's height from
    // barHeight_.
    b->preferred_ = preferredHeight;
    b->barHeight_ = fittedHeight(container->height(), preferredHeight);
    container->installEventFilter(b.get());
    // A child given to a container that is already visible stays hidden until it is shown, hence
    // the two explicit calls.
    b->bar->show();
    b->zoomStrip->show();
    b->layoutContainer();
    return b;
}

VideoBar::~VideoBar() {
    if (container_)
        container_->removeEventFilter(this);
    // Both widgets are children of the container and would stay in it after this object is gone.
    // Deleting them takes the views inside them along.
    delete bar.data();
    delete zoomStrip.data();
}

// Creates the views first and gives them their parents at the end, so the order matters in places:
// a widget has to exist before it goes into a row or under the bar.
void VideoBar::buildViews(bool snapEnabled, QSizeF videoSize) {
    timeline = new VideoTimelineView;
    timeline->snapEnabled = snapEnabled;
    headerColumn = new TrackHeaderColumn;
    headerScroll = overlayScroll(headerColumn, false);

    splitHandle = new VideoSplitHandle;

    cutButton =
        iconBtn("scissors", "カット (再生位置で分割。未選択=ベース動画を分割 / ⌥=区間削除)");
    removeRangeButton =
        iconBtn("rectangle.compress.horizontal",
                "区間を削除 (1回目=開始点を設定 / 2回目=再生位置まで削除して詰める)");
    addAudioButton = iconBtn("music.note.plus", "音声を追加…");
    keyframeButton = iconBtn("diamond", "キーフレームを追加");
    snapshotButton = iconBtn("camera", "現フレームを画像で保存 (スナップショット)");
    playButton = iconBtn("play.fill", "再生 / 停止");
    previousFrameButton = iconBtn("backward.end.fill", "前のフレーム");
    nextFrameButton = iconBtn("forward.end.fill", "次のフレーム");
    snapButton = iconBtn("personalhotspot", "スナップ");
    mixerButton = iconBtn("slider.vertical.3", "ミキサー");
    loopButton = iconBtn("repeat", "ループ再生");
    playButton->setPersistentBg(std::nullopt);
    snapButton->setIcon(EditorVideoControlRow::magnetIcon());
    // The magnet does not come from a symbol name, so the name set by iconBtn is emptied;
    // applySnapButtonStyle tints the magnet's pixmap instead.
    snapButton->setProperty("symbol", QString());
    for (QAbstractButton *toggle : {static_cast<QAbstractButton *>(snapButton.data()),
                                    static_cast<QAbstractButton *>(mixerButton.data()),
                                    static_cast<QAbstractButton *>(loopButton.data())})
        toggle->setCheckable(true);
    // A button ignores setChecked until it is checkable, so this has to follow the loop.
    snapButton->setChecked(snapEnabled);
    applySnapButtonStyle(snapEnabled);

    // In the slider's hundredths the speed runs from 50 to 500 and the timeline zoom below from
    // 100 to 1200.
    speedSlider = smallSlider(1, 0.5, 5, "再生速度");
    speedLabel = valueLabel(QStringLiteral("1.0×"), 34, 11, TLTheme::textSecondary());
    timelineZoomSlider = smallSlider(1, 1, 12, "タイムライン倍率");
    zoomValueLabel = valueLabel(QStringLiteral("1×"), 30, 11, TLTheme::textSecondary());
    timecodeLabel =
        valueLabel(QStringLiteral("00:00.00 / 00:00.00"), 0, 12, TLTheme::textPrimary());
    timecodeLabel->setAccessibleName(LE(QString::fromUtf8("再生位置")));
    // The label was made with width 0, so it has no set width; the Fixed policy asks a layout to
    // hold it to its size hint, not stretch it.
    timecodeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Neither the speed controls nor the zoom label sit in a row; their owners update them.
    speedSlider->hide();
    speedLabel->hide();
    zoomValueLabel->hide();

    auto *speedMenu = new TLHoverButton;
    speedMenu->setText(QStringLiteral("1×"));
    speedMenu->setFont(monoDigits(11));
    speedMenu->setIcon(KitIcons::icon(QStringLiteral("chevron.down"), 9, TLTheme::textSecondary()));
    speedMenu->setIconSize(QSize(9, 9));
    speedMenu->setProperty("iconAfterTitle", true);
    speedMenu->setFixedSize(58, 28);
    speedMenu->setAccessibleName(LE(QString::fromUtf8("再生速度")));
    speedMenuButton = speedMenu;

    transportRow = new EditorVideoControlRow({loopButton, timecodeLabel},
                                             {previousFrameButton, playButton, nextFrameButton},
                                             {speedMenuButton, snapshotButton});

    trackCountLabel = valueLabel(QString(), 0, 9, EditorTheme::textDim());
    trackCountLabel->setFont(EditorTheme::font(9));
    auto *titleStack = new QWidget;
    titleStack_ = titleStack;
    auto *tl = new QHBoxLayout(titleStack);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(8);
    tl->addWidget(miniLabel55("タイムライン"));
    tl->addWidget(trackCountLabel);
    tl->addStretch(1);
    titleStack->setMinimumWidth(int(titleMinW));

    overviewButton = iconBtn("rectangle.bottomthird.inset.filled", "タイムライン");
    auto *magnifier = new QLabel;
    magnifier->setPixmap(
        KitIcons::symbol(QStringLiteral("magnifyingglass"), 11, TLTheme::textTertiary()));
    magnifier->setFixedWidth(13);
    magnifier_ = magnifier;
    auto *spacer = new QWidget;
    // The spacer asks for spare width between the snap button and the overview button, to set the
    // editing tools apart from the view controls.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    editingRow = new EditorVideoControlRow(
        {titleStack, namedTool(cutButton, "分割"), namedTool(removeRangeButton, "区間を削除"),
         namedTool(addAudioButton, "音声"), namedTool(keyframeButton, "キーフレーム"), sepLine(),
         snapButton, spacer, overviewButton, magnifier, timelineZoomSlider, sepLine(),
         namedTool(mixerButton, "ミキサー")},
        int(editingH));

    // These two calls have to come before the parenting below, which uses zoomStrip, mixerScroll
    // and mixerHeaderRow.
    buildZoomStrip(videoSize);
    buildMixer();

    minimap = new VideoMinimapView;
    minimap->show();
    timelineScroll = overlayScroll(timeline, true);

    bar = new FillView;
    bar->fill = TLTheme::panelBg();
    // The strips are created as children of the bar, so the bar has to exist by now.
    transportStrip = new FillView(bar);
    transportStrip->fill = TLTheme::toolbarBg();
    transportStrip->topHair = true;
    transportStrip->bottomHair = true;
    editingStrip = new FillView(bar);
    editingStrip->fill = TLTheme::panelBg();
    editingStrip->bottomHair = true;
    // Inside a strip the row's coordinates start at the strip's corner, which is why layoutBar
    // places both rows at 0, 0.
    transportRow->setParent(transportStrip);
    editingRow->setParent(editingStrip);
    for (QWidget *w : std::initializer_list<QWidget *>{minimap, headerScroll, timelineScroll,
                                                       mixerScroll, mixerHeaderRow, splitHandle})
        w->setParent(bar);
    bar->setParent(container_);
    zoomStrip->setParent(container_);
    bar->installEventFilter(this);
    // The viewport is watched, not the scroll area, because its size is the room the timeline
    // really has.
    timelineScroll->viewport()->installEventFilter(this);
    // The hidden scroll bars report a move by wheel or by code alike. The timeline reports both
    // directions, the header column just the vertical one.
    connect(timelineScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { timelineScrolled(); });
    connect(timelineScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { timelineScrolled(); });
    connect(headerScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { headerScrolled(); });
    // Connected after the slider got its first value, so building the bar does not call
    // timelineZoomChanged.
    connect(timelineZoomSlider, &QSlider::valueChanged, this, [this] { timelineZoomChanged(); });
}

void VideoBar::buildZoomStrip(QSizeF videoSize) {
    zoomButton = new PulldownPill(QStringLiteral("100%"), EditorTheme::font(12, QFont::Medium),
                                  EditorTheme::text());
    zoomButton->setFixedHeight(26);
    zoomButton->setMinimumWidth(78);
    const QString tip = LE(QString::fromUtf8("プレビュー倍率"));
    zoomButton->setToolTip(tip);
    zoomButton->setAccessibleName(tip);

    auto *pillStack = new FillView;
    pillStack->fill = EditorTheme::canvasMat();
    auto *pl = new QHBoxLayout(pillStack);
    pl->setContentsMargins(8, 3, 3, 3);
    pl->setSpacing(8);
    pl->addWidget(miniLabel55("プレビュー"));
    pl->addWidget(zoomButton);

    zoomStrip = new FillView;
    zoomStrip->fill = EditorTheme::canvasMat();
    dimensionsLabel = new QLabel(sizeText(videoSize.width(), videoSize.height()));
    dimensionsLabel->setFont(EditorTheme::font(10.5));
    setTextColor(dimensionsLabel, EditorTheme::textDim());
    auto *row = new QHBoxLayout(zoomStrip);
    row->setContentsMargins(22, 0, 18, 0);
    row->addWidget(dimensionsLabel, 0, Qt::AlignVCenter);
    // The stretch keeps the video's size at the left edge and the preview zoom at the right.
    row->addStretch(1);
    row->addWidget(pillStack, 0, Qt::AlignVCenter);
}

void VideoBar::buildMixer() {
    // The stack starts without strips; layoutBar gives it its size, and later strips go into this
    // layout.
    mixerStack = new QWidget;
    auto *ml = new QHBoxLayout(mixerStack);
    ml->setContentsMargins(4, 2, 4, 2);
    ml->setSpacing(4);
    // Strips stand side by side from the left and take the column's height less the margins,
    // whatever the bar's height; only a column too short for a strip's parts scrolls.
    ml->setAlignment(Qt::AlignLeft);
    mixerScroll = overlayScroll(mixerStack, true);

    // The heading is a widget of its own outside mixerScroll, so it stays in place while the
    // strips scroll.
    mixerHeaderRow = new QWidget;
    auto *hl = new QHBoxLayout(mixerHeaderRow);
    hl->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(LE(QString::fromUtf8("ミキサー")));
    title->setFont(EditorTheme::font(10, QFont::Bold));
    setTextColor(title, white(0.4));
    auto *db = new QLabel(QStringLiteral("dB"));
    db->setFont(EditorTheme::font(9));
    setTextColor(db, white(0.3));
    hl->addWidget(title, 0, Qt::AlignVCenter);
    hl->addStretch(1);
    hl->addWidget(db, 0, Qt::AlignVCenter);
}

QString VideoBar::sizeText(double w, double h) {
    // Converting NaN or infinity to an integer is undefined, so such a side is shown as 0.
    // Fractions are cut, not rounded: 1920.7 by 1080 reads "1920 × 1080".
    const auto whole = [](double v) { return std::isfinite(v) ? qint64(v) : qint64(0); };
    return QString::number(whole(w)) + QStringLiteral(" × ") + QString::number(whole(h));
}

// ------------------------------------------------------------------------ height and layout

double VideoBar::fittedHeight(double containerHeight, double preferred) {
    // The canvas keeps canvasRoom for itself until that would leave less than minBarH, where the
    // bar's minimum takes over. The result never exceeds the preferred height.
    return std::min(std::max(containerHeight - canvasRoom, minBarH), preferred);
}

// Changes the height by `delta`, positive for a taller bar, and returns the new preferred height
// for the caller to keep. Without a container nothing changes and `preferred` comes back as it
// was.
double VideoBar::resizeBy(double delta, double preferred) {
    if (!container_)
        return preferred;
    // The step is added to the height on screen, not to the wish. When a small window holds the
    // bar below its preferred height, the change still starts from what the user sees.
    double wanted = barHeight_ + delta;
    if (wanted <= minBarH)
        wanted = minBarH;
    // The limit is itself at least minBarH, so taking the smaller value below cannot undo the
    // minimum just applied. The new wish always fits, and fittedHeight returns it unchanged.
    const double limit = std::max(container_->height() - canvasRoom, minBarH);
    const double newPreferred = std::min(limit, wanted);
    preferred_ = newPreferred;
    barHeight_ = fittedHeight(container_->height(), newPreferred);
    layoutContainer();
    // The hook runs after the layout, when the canvas scroll area already has its new size.
    if (hooks_.applyFit)
        hooks_.applyFit();
    return newPreferred;
}

void VideoBar::applyPreferred(double preferred) {
    if (!container_)
        return;
    // Unlike in resizeBy, the wish is stored without being cut to the container: a bar that has to
    // be shorter now grows towards it when the window does.
    preferred_ = preferred;
    barHeight_ = fittedHeight(container_->height(), preferred);
    layoutContainer();
    if (hooks_.applyFit)
        hooks_.applyFit();
}

void VideoBar::layoutContainer() {
    if (!container_ || !bar || !zoomStrip)
        return;
    const int w = container_->width();
    const int h = container_->height();
    // The height is rounded once and reused, so the bar, the strip above it and the canvas meet
    // without a gap or an overlap of one pixel.
    const int barH = int(std::lround(barHeight_));
    const int stripH = int(zoomStripH);
    bar->setGeometry(0, h - barH, w, barH);
    zoomStrip->setGeometry(0, h - barH - stripH, w, stripH);
    // In a container too short for the bar and the strip the canvas gets height 0, not a negative
    // one.
    if (canvasScroll_)
        canvasScroll_->setGeometry(0, 0, w, std::max(h - barH - stripH, 0));
    // Called directly because setGeometry sends no resize event when the size stays the same.
    // After a real change the event filter may run it too, which sets the same geometry again.
    layoutBar();
}

void VideoBar::layoutBar() {
    if (!bar)
        return;
    const int w = bar->width();
    const int h = bar->height();
    transportStrip->setGeometry(0, 0, w, int(transportH));
    transportRow->setGeometry(0, 0, w, int(transportH));
    editingStrip->setGeometry(0, int(transportH), w, int(editingH));
    fitEditingRow(w);
    editingRow->setGeometry(0, 0, w, int(editingH));
    editingRow->refit();
    // The handle is a band 10 pixels high, centred on the border of the two strips: 5 pixels over
    // the transport strip and 5 over the editing strip.
    splitHandle->setGeometry(0, int(transportH) - 5, w, 10);
    const int top = int(transportH + editingH);
    // The height of the minimap moves everything below it; at 0 the header column, timeline and
    // mixer start right under the editing strip.
    const int ov = int(overviewHeight_);
    minimap->setGeometry(0, top, w, ov);
    const int below = top + ov;
    // A bar shorter than its fixed rows leaves a band of 0, so the views below get no negative
    // height.
    const int band = std::max(h - below, 0);
    const int mixW = int(std::lround(mixerWidth));
    headerScroll->setGeometry(0, below, int(headerW), band);
    mixerHeaderRow->setGeometry(w - mixW, below, mixW, 16);
    // The heading takes 16 pixels and a gap of 2 follows, hence the 18 taken off the band.
    mixerScroll->setGeometry(w - mixW, below + 18, mixW, std::max(band - 18, 0));
    // The timeline gets what the header column and the mixer leave over. With a mixer width of 0
    // it reaches the right edge.
    timelineScroll->setGeometry(int(headerW), below, std::max(w - int(headerW) - mixW, 0), band);
    // The handle overlaps both strips, so it has to lie on top of them to get the mouse over its
    // whole band.
    splitHandle->raise();
    // The stack takes the larger of what its strips need and what the mixer shows. In a mixer 200
    // wide, strips needing 300 make it 300 wide and it scrolls; strips needing 120 leave it at
    // 200. This reads the viewport's height, so it follows the setGeometry of mixerScroll.
    if (mixerStack && mixerScroll)
        mixerStack->resize(
            std::max(mixerStack->sizeHint().width(), mixW),
            std::max(mixerStack->minimumSizeHint().height(), mixerScroll->viewport()->height()));
    fitTimeline();
}

bool VideoBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == container_) {
            // A window resize applies the split handle's rule without changing the wish.
            barHeight_ = fittedHeight(container_->height(), preferred_);
            // This lays out the bar's inside as well, so the container's case needs no call of
            // layoutBar.
            layoutContainer();
        } else if (watched == bar) {
            layoutBar();
        } else if (timelineScroll && watched == timelineScroll->viewport()) {
            fitTimeline();
        }
    }
    // The event is only observed: returning false lets the widget handle its own resize.
    return false;
}

// ------------------------------------------------------------------------ button looks

void VideoBar::applySnapButtonStyle(bool snapEnabled) {
    if (!snapButton)
        return;
    if (snapEnabled) {
        QColor bg = EditorTheme::accent();
        bg.setAlphaF(0.18f);
        snapButton->setPersistentBg(bg);
    } else {
        snapButton->setPersistentBg(std::nullopt);
    }
    const QColor tintColour = snapEnabled ? EditorTheme::focus() : TLTheme::textSecondary();
    // The magnet is drawn at 16 × 16, the icon size iconBtn sets, and tinted as a pixmap since it
    // has no symbol name to look up.
    snapButton->setIcon(
        QIcon(KitIcons::tinted(EditorVideoControlRow::magnetIcon().pixmap(16, 16), tintColour)));
    snapButton->setProperty("tint", tintColour);
    // The state is also given as text, "1" or "0", for readers that cannot see the colour.
    snapButton->setAccessibleDescription(snapEnabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Keeps the checked state in step when the setting changes in code. setChecked can send
    // toggled but never clicked, so a handler of clicked does not run again.
    snapButton->setChecked(snapEnabled);
    snapButton->update();
}

void VideoBar::updatePlayButtonIcon(bool playing) {
    if (!playButton)
        return;
    // The symbol shows what a click will do, while the description below names the state now:
    // during playback the button shows pause and is described as playing.
    const QString name = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    // The name is replaced together with the icon, so that tinting by name later draws the current
    // symbol and not the one from iconBtn.
    playButton->setProperty("symbol", name);
    playButton->setIcon(KitIcons::icon(name, 13, Qt::white));
    playButton->setAccessibleDescription(LE(QString::fromUtf8(playing ? "再生中" : "停止中")));
}

double VideoBar::currentTime() const {
    // Without a hook the time reads as 0, so callers need no test of their own.
    return hooks_.currentTime ? hooks_.currentTime() : 0.0;
}

} // namespace pictavo
