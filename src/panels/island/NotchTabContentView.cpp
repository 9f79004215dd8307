/*
 * Fills the notch card and acts on its buttons. build() makes the widgets once; after that
 * refresh() refills the large thumbnail, the rows and the footer, and syncRecordingState() sets
 * the record button and its clock. Files, recorder state and capture actions come in through
 * Hooks, and an empty hook is skipped or replaced by a default. Two notification observers run the
 * same updates when the library or the recorder changes. Starting a capture or opening a file
 * first closes the panel through the controller, then runs the action after a delay through
 * runLater().
 */
#include "panels/island/NotchTabContentView.h"

#include "capture/recording/Recorder.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "kit/rows/RetireLayoutItems.h"
#include "kit/theme/EditorTheme.h"
#include "panels/island/NotchActionButton.h"
#include "panels/island/NotchElidedLabel.h"
#include "panels/island/NotchHistoryRow.h"
#include "panels/island/NotchTabPanelController.h"
#include "panels/island/NotchThumb.h"
#include "panels/island/NotchThumbView.h"
#include "platform/DebugLog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// The name is written as #AARRGGBB, so a translucent colour keeps its alpha in the style sheet.
QString colorStyle(const QColor &c) {
    return QStringLiteral("color: %1; background: transparent;").arg(c.name(QColor::HexArgb));
}

} // namespace

void NotchTabContentView::copyToClipboard(const std::filesystem::path &file) {
    auto *mime = new QMimeData();
    const QString path = QString::fromStdString(file.string());
    mime->setUrls({QUrl::fromLocalFile(path)});
    if (!NotchThumb::isMovie(file)) {
        QImageReader reader(path);
        // Applies the orientation stored in the picture; without it a photo taken sideways would
        // be pasted sideways.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // A still that cannot be decoded is left out here, and the clipboard then holds its URL
        // alone.
        if (!image.isNull())
            mime->setImageData(image);
    }
    // The clipboard takes ownership of `mime`, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    Toast::show(LE(QStringLiteral("クリップボードにコピーしました")));
}

// Leaves `later` empty on purpose of the default: runLater() then uses a Qt timer.
NotchTabContentView::Hooks NotchTabContentView::Hooks::live() {
    Hooks h;
    h.coordinator = IslandBridge::Coordinator::live();
    h.recent = [](int limit) { return HistoryStore::recentWithDates(limit); };
    h.totalCount = [] { return HistoryStore::totalCount(); };
    h.exportDirectory = [] { return Settings::shared().exportDirectory(); };
    h.isRecording = [] { return Recorder::shared().isRecording(); };
    h.recordingStartedAt = [] { return Recorder::shared().startedAt(); };
    h.openFolder = [](const std::filesystem::path &folder) {
        if (!QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(folder.string()))))
            DebugLog::log("notch: no file manager opened the capture folder");
    };
    h.copyFile = copyToClipboard;
    return h;
}

NotchTabContentView::NotchTabContentView(NotchTabPanelController &controller, Hooks hooks,
                                         QWidget *parent)
    : QWidget(parent), controller_(controller), hooks_(std::move(hooks)) {
    // Comes before the observers, whose handlers use the widgets made here.
    build();
    // The handlers hold this guarded pointer instead of `this`, and do nothing once the view is
    // gone.
    QPointer<NotchTabContentView> self(this);
    historyObserver_ = NotificationCenter::shared().addObserver(
        HistoryStore::didChange, [self](const Notification &) {
            // A change while hidden is picked up at the next show. Nor during a drag out: the
            // rows would be replaced under the thumbnail whose drag is still running.
            if (self && self->controller_.isShowing() && !self->controller_.isDragInProgress())
                self->refresh();
        });
    // Runs while hidden too, so the button and the label stay right; syncRecordingState() itself
    // starts the clock only when the panel is showing.
    recorderObserver_ = NotificationCenter::shared().addObserver(Recorder::stateDidChange,
                                                                 [self](const Notification &) {
                                                                     if (self)
                                                                         self->syncRecordingState();
                                                                 });
}

NotchTabContentView::~NotchTabContentView() {
    NotificationCenter::shared().removeObserver(historyObserver_);
    NotificationCenter::shared().removeObserver(recorderObserver_);
}

void NotchTabContentView::build() {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 12, 12);
    outer->setSpacing(0);

    auto *bar = new QHBoxLayout();
    bar->setSpacing(8);
    struct BarEntry {
        const char *symbol;
        const char *titleKey;
        std::function<void()> press;
    };
    // Recording must stay the last entry, because recordButton_ is taken from the back of
    // barButtons_. The lambdas read hooks_ when pressed, not when built.
    const BarEntry entries[] = {
        {"viewfinder", "menu.captureArea", [this] { runCapture(hooks_.coordinator.captureArea); }},
        {"macwindow", "menu.captureWindow",
         [this] { runCapture(hooks_.coordinator.captureWindow); }},
        {"display", "menu.captureFullscreen",
         [this] { runCapture(hooks_.coordinator.captureFullscreen); }},
        {"video.fill", "menu.record", [this] { recordTapped(); }},
    };
    for (const BarEntry &e : entries) {
        auto *button = new NotchActionButton(QString::fromUtf8(e.symbol),
                                             L10n::shared().string(e.titleKey), e.press, this);
        barButtons_.push_back(button);
        bar->addWidget(button);
    }
    recordButton_ = barButtons_.back();
    timerLabel_ = new QLabel(this);
    QFont timerFont = EditorTheme::font(12, QFont::DemiBold);
    timerFont.setStyleHint(QFont::Monospace); // the digits keep their width as they change
    timerLabel_->setFont(timerFont);
    timerLabel_->setStyleSheet(colorStyle(notchRecordingRed()));
    // Stays hidden until syncRecordingState() finds a recording running.
    timerLabel_->hide();
    bar->addWidget(timerLabel_);
    bar->addStretch(1);
    auto *barBox = new QWidget(this);
    barBox->setFixedHeight(34);
    barBox->setLayout(bar);
    bar->setContentsMargins(0, 0, 4, 0);
    outer->addWidget(barBox);
    outer->addSpacing(12);

    auto *middle = new QHBoxLayout();
    middle->setSpacing(14);
    auto *heroBox = new QWidget(this);
    heroBox->setFixedWidth(heroWidth);
    // The thumbnail and the empty text share cell 0,0, and refresh() shows one and hides the
    // other, so the box keeps its place either way.
    auto *heroStack = new QGridLayout(heroBox);
    heroStack->setContentsMargins(0, 0, 0, 0);
    hero_ = new NotchThumbView(true, controller_, heroBox);
    hero_->onClick = [this](const std::filesystem::path &file) { open(file); };
    heroEmpty_ = new QLabel(L10n::shared().string("menu.historyEmpty"), heroBox);
    heroEmpty_->setFont(EditorTheme::font(12));
    heroEmpty_->setStyleSheet(colorStyle(EditorTheme::textFaint()));
    heroEmpty_->setAlignment(Qt::AlignCenter);
    heroEmpty_->hide();
    heroStack->addWidget(hero_, 0, 0);
    heroStack->addWidget(heroEmpty_, 0, 0);
    middle->addWidget(heroBox);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the list follow the viewport's width; without this it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    // A thin, dim scroller that suits the black card.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 40); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // Made without a parent, since setWidget() below hands it to the scroll area.
    list_ = new QWidget();
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->setStyleSheet(QStringLiteral("background: transparent;"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    // This stretch pushes a short list to the top. refresh() inserts its rows in front of it, so
    // it has to remain the last item.
    listLayout_->addStretch(1);
    scroll->setWidget(list_);
    middle->addWidget(scroll, 1);
    outer->addLayout(middle, 1);
    outer->addSpacing(10);

    auto *footerRow = new QHBoxLayout();
    footerRow->setSpacing(10);
    // A long folder keeps its start and its name: "/media/…/Captures · 12 items".
    footer_ = new NotchElidedLabel(Qt::ElideMiddle, this);
    footer_->setFont(EditorTheme::font(10.5));
    footer_->setStyleSheet(colorStyle(EditorTheme::textFaint()));
    footerRow->addWidget(footer_, 1);
    folderButton_ = new NotchActionButton(
        QStringLiteral("folder"), LE(QStringLiteral("フォルダを開く")),
        [this] {
            if (hooks_.openFolder && hooks_.exportDirectory)
                hooks_.openFolder(hooks_.exportDirectory());
        },
        this);
    // The folder button keeps its whole title; the folder line gives way.
    folderButton_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    footerRow->addWidget(folderButton_);
    outer->addLayout(footerRow);
}

void NotchTabContentView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Square at the top, where the card meets the notch; round below.
    const QRectF r = rect();
    // Each lower corner is a quarter of a circle drawn in a box two radii wide: with radius 24 and
    // a card 600 wide, the right box spans x from 552 to 600.
    const double radius = cornerRadius;
    QPainterPath card;
    card.moveTo(r.topLeft());
    card.lineTo(r.topRight());
    card.lineTo(r.right(), r.bottom() - radius);
    // Qt counts angles counterclockwise from three o'clock, so 0 with a sweep of -90 runs from the
    // right edge down to the bottom.
    card.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0,
               -90);
    card.lineTo(r.left() + radius, r.bottom());
    // From 270, the bottom, another -90 ends at 180, the left edge; closing the path then draws
    // the left side.
    card.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    card.closeSubpath();
    p.fillPath(card, Qt::black);
}

// Reads the rows back from the layout in display order, so no second list has to be kept in step.
// The stretch has no widget, fails the cast and is skipped.
std::vector<NotchHistoryRow *> NotchTabContentView::rows() const {
    std::vector<NotchHistoryRow *> out;
    for (int i = 0; i < listLayout_->count(); ++i)
        if (auto *row = dynamic_cast<NotchHistoryRow *>(listLayout_->itemAt(i)->widget()))
            out.push_back(row);
    return out;
}

// Rebuilds everything from one query: the first file becomes the large thumbnail and the others
// become rows, so seven files give one and six. Rows are replaced, not updated, so callers must
// not run this while one of their thumbnails is being dragged.
void NotchTabContentView::refresh() {
    const std::vector<HistoryStore::DatedFile> recent =
        hooks_.recent ? hooks_.recent(recentCount) : std::vector<HistoryStore::DatedFile>{};
    if (!recent.empty()) {
        const std::filesystem::path &latest = recent.front().url;
        // A file with no image to show gets the placeholder, so the thumbnail is still there to
        // click.
        hero_->setFile(
            latest,
            NotchThumb::image(latest, NotchThumb::heroPixels).value_or(NotchThumb::placeholder()));
        hero_->show();
        heroEmpty_->hide();
    } else {
        // Drops the previous file as well as its picture, so the hidden thumbnail does not keep an
        // outdated path.
        hero_->setFile(std::nullopt, QImage());
        hero_->hide();
        heroEmpty_->show();
    }
    retireLayoutItems(listLayout_, 1);
    const auto openFile = [this](const std::filesystem::path &file) { open(file); };
    // Index 0 is already the large thumbnail. The second bound holds the list to six rows even if
    // the hook returns more than it was asked for.
    for (std::size_t i = 1; i < recent.size() && i < std::size_t(recentCount); ++i) {
        auto *row = new NotchHistoryRow(recent[i].url, recent[i].mtime, controller_, openFile,
                                        hooks_.copyFile, list_);
        // Inserts just before the stretch, which keeps the order of `recent`: with only the
        // stretch present the first row goes to index 0, the next to 1.
        listLayout_->insertWidget(listLayout_->count() - 1, row);
    }
    const std::filesystem::path folder =
        hooks_.exportDirectory ? hooks_.exportDirectory() : std::filesystem::path();
    footer_->setFullText(folderLine(folder, QDir::homePath().toStdString(),
                                    hooks_.totalCount ? hooks_.totalCount() : 0));
}

// Shortens a path under the home folder. With home "/home/a/", the folder "/home/a/Shots" becomes
// "~/Shots", while "/home/ab/Shots" stays whole because "/home/a/" does not start it.
QString NotchTabContentView::folderLine(const std::filesystem::path &folder,
                                        const std::filesystem::path &home, int count) {
    QString path = QString::fromStdString(folder.string());
    QString homePath = QString::fromStdString(home.string());
    // Trailing slashes go first, so the comparisons below work for "/home/a" and "/home/a/" alike.
    // The size check leaves a lone "/" standing, which is then not shortened at all.
    while (homePath.size() > 1 && homePath.endsWith('/'))
        homePath.chop(1);
    // Only the home folder itself at the start, ending at a separator: /home/ab is not ~b.
    if (!homePath.isEmpty() && homePath != QStringLiteral("/")) {
        if (path == homePath)
            path = QStringLiteral("~");
        else if (path.startsWith(homePath + '/'))
            path = QStringLiteral("~") + path.mid(homePath.size());
    }
    return path + QStringLiteral(" · ") + LE(QStringLiteral("%d 件"), count);
}

// Seconds are padded to two digits: 65 gives 65 / 60 = 1 and 65 % 60 = 5, so "1:05". Expects no
// negative value; updateElapsed() clamps it.
QString NotchTabContentView::elapsedText(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// May be called at any time and repeatedly. The controller calls it after marking itself as
// showing, because the clock starts only then.
void NotchTabContentView::syncRecordingState() {
    const bool recording = hooks_.isRecording && hooks_.isRecording();
    recordButton_->setRecording(recording);
    timerLabel_->setVisible(recording);
    // The old timer goes first in every case, so repeated calls never leave two running.
    stopRecordTimer();
    if (recording && controller_.isShowing()) {
        // Fills in the time at once; the first tick is a second away.
        updateElapsed();
        recordTimer_ = new QTimer(this);
        recordTimer_->setInterval(1000);
        connect(recordTimer_, &QTimer::timeout, this, [this] { updateElapsed(); });
        recordTimer_->start();
    }
}

void NotchTabContentView::stopRecordTimer() {
    if (recordTimer_) {
        recordTimer_->stop();
        // Deletion waits for the event loop, and clearing the pointer makes a second call do
        // nothing.
        recordTimer_->deleteLater();
        recordTimer_ = nullptr;
    }
}

bool NotchTabContentView::recordTimerRunning() const {
    return recordTimer_ && recordTimer_->isActive();
}

// Works the time out from the recording's start on each tick instead of counting ticks, so late or
// missed ticks add no error.
void NotchTabContentView::updateElapsed() {
    const std::optional<QDateTime> started =
        hooks_.recordingStartedAt ? hooks_.recordingStartedAt() : std::nullopt;
    if (!started) {
        timerLabel_->clear();
        return;
    }
    // A start later than the present clock, as after the clock is set back, reads "0:00".
    const qint64 seconds = std::max<qint64>(0, started->secsTo(QDateTime::currentDateTimeUtc()));
    timerLabel_->setText(elapsedText(seconds));
}

void NotchTabContentView::recordTapped() {
    // A running recording stops at once and the panel stays: the button follows the recorder's
    // report. A new one starts like any capture, after the panel is gone.
    const auto toggle = hooks_.coordinator.toggleRecording;
    if (hooks_.isRecording && hooks_.isRecording()) {
        if (toggle)
            toggle(false);
        return;
    }
    // The lambda keeps its own copy of the hook for the delayed call. Without a hook the action is
    // empty: the panel still closes and nothing is scheduled.
    runCapture(toggle ? std::function<void()>([toggle] { toggle(false); }) : nullptr);
}

void NotchTabContentView::runCapture(const std::function<void()> &action) {
    // The panel goes first, so the capture sees the screen without it.
    controller_.close();
    if (action)
        runLater(captureDelayMs, action);
}

void NotchTabContentView::open(const std::filesystem::path &file) {
    controller_.close();
    // In the editor (a movie as a video project), once the panel is out of the way.
    if (const auto openFile = hooks_.coordinator.openFile)
        runLater(openDelayMs, [openFile, file] { openFile(file); });
}

// The timer is not tied to this view, so a step runs even if the view has gone by then; steps must
// hold copies and not `this`.
void NotchTabContentView::runLater(int ms, std::function<void()> step) const {
    if (hooks_.later)
        hooks_.later(ms, std::move(step));
    else
        QTimer::singleShot(ms, std::move(step));
}

} // namespace pictavo
