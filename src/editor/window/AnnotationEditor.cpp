#include "editor/window/AnnotationEditor.h"

#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/SmartObjectOpening.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/CardTransforms.h"
#include "editor/framing/FramingControlSync.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/framing/ObjectFramingActions.h"
#include "editor/framing/ObjectShadowSection.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorBuilders.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/ObjectPicker.h"
#include "editor/inspector/StylePresetGrids.h"
#include "editor/inspector/ToolSwitching.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/state/EditorToolTables.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/video/KeyframeBar.h"
#include "editor/window/CaptureHistory.h"
#include "editor/window/CollaboratorWindows.h"
#include "editor/window/EditorFullScreen.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorSharing.h"
#include "editor/window/EditorToolPills.h"
#include "editor/window/EditorWindowGeometry.h"
#include "editor/window/ExportProgressPanel.h"
#include "editor/wiring/CanvasWiring.h"
#include "editor/wiring/CentredPlacement.h"
#include "editor/wiring/CentredRowLayout.h"
#include "editor/wiring/LibraryFollower.h"
#include "editor/wiring/SidePanels.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/controls/EditorButtons.h"
#include "kit/feedback/EditorSelectionNotice.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/hosting/FillView.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/DragShareView.h"
#include "kit/pills/HoverPill.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "video/playback/VideoTrack.h"

#include "video/fcpxml/VideoObjectInfos.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>

namespace pictavo {

namespace {
// "window:" keys must never repeat while the process lives, unlike object addresses.
std::uint64_t nextEditorSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// The header: the inspector toggle on the left, the tool strip centred between the groups,
// save and Done on the right.
class EditorHeaderBar : public FillView {
public:
    QWidget *left = nullptr;
    QWidget *right = nullptr;
    QWidget *tools = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override {
        FillView::resizeEvent(e);
        const int h = height();
        const QSize ls = left->sizeHint(), rs = right->sizeHint();
        // Linux window managers draw the window buttons in their own title bar: the left group
        // needs no room for them.
        left->setGeometry(16, (h - ls.height()) / 2, ls.width(), ls.height());
        right->setGeometry(width() - 16 - rs.width(), (h - rs.height()) / 2, rs.width(),
                           rs.height());
        // The strip keeps 12 points from each group; centred unless a group comes closer.
        const int minX = left->geometry().right() + 1 + 12;
        const int maxX = right->geometry().left() - 12;
        const QSize ts = tools->sizeHint();
        const int w = std::min(ts.width(), std::max(maxX - minX, 0));
        const int x = int(std::lround(centredWithin(width(), minX, maxX, w)));
        // Centred on the header at the strip's own height (it keeps that height whatever it is
        // given).
        tools->setGeometry(x, (h - ts.height()) / 2, w, ts.height());
    }
};
// The drag-to-share chip: the kit's drag source drawn as a rounded chip around its icon and label.
class ShareChip : public DragShareView {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, EditorTheme::chip());
    }
};
// A rounded chip behind an icon.
class ShareChipBackground : public QWidget {
public:
    explicit ShareChipBackground(double radius) : radius_(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.fillPath(path, EditorTheme::chip());
    }

private:
    double radius_;
};

} // namespace

AnnotationEditor::ShellHooks &AnnotationEditor::shellHooks() {
    static ShellHooks hooks;
    return hooks;
}

AnnotationEditor::AnnotationEditor(const CapturedImage &image)
    : serial_(nextEditorSerial()), state_(EditorState::initial(Defaults::standard())) {
    document_.currentHistoryURL = image.sourceURL;
    CaptureHistory::Hooks history;
    history.loadCapture = [this](const CapturedImage &capture, bool resetCropHistory) {
        loadCapture(capture, document_.currentHistoryURL, resetCropHistory);
    };
    history.current = [this] { return CaptureHistory::currentEntry(*canvas_); };
    history.isVideoMode = [this] { return isVideoMode(); };
    captureHistory_ = std::make_unique<CaptureHistory>(std::move(history));
    terminal_ = std::make_unique<EditorTerminal>(CollaboratorWindows::terminal(*this));
    installVideoMode();
    historySidebar_ = std::make_unique<HistorySidebar>(CollaboratorWindows::historySidebar(*this));
    // The canvas's select-all and vertical arrows go to the sidebar while the pointer is over it.
    wiringHooks_.selectAllOverride = [sidebar = QPointer(historySidebar_.get())] {
        return sidebar && sidebar->selectAllOverride();
    };
    wiringHooks_.historyNav = [sidebar = QPointer(historySidebar_.get())](int step) {
        const bool extend = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        return sidebar && sidebar->historyNav(step, extend);
    };
    documentSwitch_ = std::make_unique<DocumentSwitch>(CollaboratorWindows::documentSwitch(*this));
    buildWindow(image);
    installZoomControls();
    fullScreen_ = std::make_unique<EditorFullScreen>(window_, headerBar_, shell_, shell_,
                                                     state_.window.hideAfterFullScreenExit);
    installDocumentHooks();
    applyInitialFraming(image.isBlankCanvas, image.pointSize);
    // Image objects placed from other library documents follow them on every save.
    new LibraryFollower(this, [self = QPointer(this)] {
        if (self && self->canvas_)
            self->canvas_->refreshLinkedInstances();
    });
    historySidebar_->reload();
    registerAndShow();
    restorePanelState();
    installObservers();
    buildAnnotationRowsAfterFirstFrame();
}

void AnnotationEditor::installObservers() {
    NotificationCenter &center = NotificationCenter::shared();
    QPointer<AnnotationEditor> self(this);
    // The terminal is offered only while the control server runs; switching it off closes an
    // open terminal panel.
    observers_.push_back(
        center.addObserver(Settings::controlServerEnabledChanged, [self](const Notification &) {
            if (!self)
                return;
            const bool enabled = Settings::shared().controlServerEnabled();
            self->shell_->setTerminalAvailable(enabled);
            if (!enabled && self->state_.window.panelState.selected == EditorPanel::terminal)
                self->setTerminalOpen(false);
        }));
    observers_.push_back(center.addObserver(HistoryStore::didChange, [self](const Notification &) {
        if (self)
            self->historySidebar_->libraryChanged();
    }));
}

AnnotationEditor::~AnnotationEditor() {
    for (auto token : observers_)
        NotificationCenter::shared().removeObserver(token);
    // The track's callbacks and the kept image canvas go before the window they point into.
    video_.reset();
    EditorRegistry::shared().removeEverywhere(this);
    // A session shown here outlives the window: its pane leaves the host first.
    if (terminal_)
        terminal_->detach();
    if (window_) {
        window_->removeEventFilter(this);
        delete window_;
    }
}

void AnnotationEditor::debugToggleFullScreen() {
    fullScreen_->debugToggleFullScreen();
}

nlohmann::json AnnotationEditor::debugFullScreenConfig(const nlohmann::json &args) {
    return fullScreen_->debugFullScreenConfig(args);
}

nlohmann::json AnnotationEditor::debugFullScreenInfo() const {
    return fullScreen_->debugFullScreenInfo();
}

void AnnotationEditor::buildWindow(const CapturedImage &image) {
    window_ = new EditorKeyWindow;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(LE("Pictavo — 注釈") + QStringLiteral("[*]"));
    window_->setMinimumSize(EditorWindowGeometry::minWidth, EditorWindowGeometry::minHeight);
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, EditorTheme::canvasMat());
    pal.setColor(QPalette::WindowText, EditorTheme::text());
    window_->setPalette(pal);
    const QScreen *screen = QGuiApplication::primaryScreen();
    std::optional<QSize> visible;
    if (screen)
        visible = screen->availableGeometry().size();
    window_->resize(EditorWindowGeometry::contentSize(image.pointSize, visible));
    window_->installEventFilter(this);

    canvas_ = new CanvasView(image);
    pills_ = std::make_unique<EditorToolPills>([self = QPointer(this)](std::int64_t tag) {
        if (self)
            self->toolPillClicked(tag);
    });
    QWidget *header = buildHeader();
    QWidget *center = buildCenter();
    centerContainer_ = center;
    shell_ = new EditorShellView(header, toolStrip_, center, buildInspector(),
                                 historySidebar_->scroll(), terminal_->host());
    if (auto it = shell_->buttons().find(EditorPanel::history); it != shell_->buttons().end())
        it->second->setToolTip(LE("履歴を表示/隠す") + QStringLiteral(" (Ctrl+B)"));
    buildSidePanels(terminal_->host());
    shell_->onGeometryChanged = [self = QPointer(this)] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->applyFit();
        });
    };
    // The shell fills the window; no layout, so no child's minimum can stretch the window past
    // the size worked out for the capture.
    shell_->setParent(window_);
    shell_->setGeometry(window_->rect());
    installCanvas(canvas_);
}

QWidget *AnnotationEditor::buildHeader() {
    auto *bar = new EditorHeaderBar;
    bar->fill = EditorTheme::titleBg();
    bar->bottomHair = true;
    bar->setObjectName(QStringLiteral("headerBar"));
    headerBar_ = bar;

    // Left: the inspector toggle.
    auto *left = new QWidget(bar);
    left->setObjectName(QStringLiteral("headerLeftGroup"));
    auto *ll = new QHBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(8);
    inspectorToggle_ = EditorImages::toggleButton(QStringLiteral("sidebar.left"),
                                                  QStringLiteral("インスペクタを表示/隠す"));
    inspectorToggle_->setToolTip(LE("インスペクタを表示/隠す") + QStringLiteral(" (Ctrl+Alt+B)"));
    inspectorToggle_->setToggleActive(true);
    QObject::connect(inspectorToggle_, &QAbstractButton::clicked, this, [this] {
        if (panels_)
            panels_->toggleInspector();
    });
    ll->addWidget(inspectorToggle_);

    // Right: save pill, then Done.
    auto *right = new QWidget(bar);
    right->setObjectName(QStringLiteral("headerRightGroup"));
    auto *rl = new QHBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(8);
    savePill_ =
        new PulldownPill(LE("保存"), EditorTheme::font(12, QFont::Medium), EditorTheme::text());
    savePill_->setFixedHeight(26);
    savePill_->setMinimumWidth(64);
    QObject::connect(savePill_, &QAbstractButton::clicked, this, [this] { showSaveMenu(); });
    doneButton_ = new EditorActionButton(LE("完了"));
    QObject::connect(doneButton_, &QAbstractButton::clicked, this, [this] { donePressed(); });
    rl->addWidget(savePill_);
    rl->addWidget(doneButton_);

    std::vector<QAbstractButton *> buttons;
    for (const auto &entry : EditorToolPills::layout())
        if (entry)
            buttons.push_back(pills_->buttons().at(*entry));
    toolStrip_ = new EditorToolStrip(pills_->row(), buttons, bar);
    toolStrip_->setObjectName(QStringLiteral("toolStrip"));
    bar->left = left;
    bar->right = right;
    bar->tools = toolStrip_;
    return bar;
}

QWidget *AnnotationEditor::buildCenter() {
    auto *center = new QWidget;
    scroll_ = new CanvasScrollView(center);
    scroll_->setStyleSheet(QString());
    QPalette pal = scroll_->palette();
    pal.setColor(QPalette::Window, EditorTheme::canvasMat());
    scroll_->setPalette(pal);
    scroll_->viewport()->setPalette(pal);
    scroll_->viewport()->setAutoFillBackground(true);
    scroll_->hooks.magnify = [self = QPointer(this)](double m) {
        if (!self || !self->canvas_)
            return;
        self->canvas_->sizer().setMagnification(m);
        self->canvas_->applyWorkspaceFrame();
    };
    scroll_->hooks.deselectAll = [self = QPointer(this)] {
        if (self && self->canvas_)
            self->canvas_->deselectAll();
    };
    scroll_->hooks.handleHit = [self = QPointer(this)](QPointF p) {
        return self && self->canvas_ && self->canvas_->handleHit(p);
    };

    // The image bar: zoom, the drag-to-share chip centred, then share, pin and copy. The zoom
    // menu, sharing, pinning and copying are not built yet: those buttons show disabled.
    auto *bar = new FillView(center);
    bar->fill = EditorTheme::imageFooterBg();
    bar->topHair = true;
    bar->setObjectName(QStringLiteral("imageBottomBar"));
    imageBottomBar_ = bar;
    // The chip sits as near the middle of the bar as the zoom pill and the buttons allow.
    auto *row = new CentredRowLayout(bar, 12, 8, 8);
    zoomButton_ = new PulldownPill(QStringLiteral("100%"), EditorTheme::font(11.5, QFont::Medium),
                                   EditorTheme::text());
    zoomButton_->setFixedSize(78, 24);
    zoomButton_->setEnabled(false);
    row->addLeading(zoomButton_);
    auto *chip = new ShareChip;
    chip->setObjectName(QStringLiteral("dragShareChip"));
    chip->setToolTip(LE("ドラッグで共有"));
    chip->setFixedHeight(26);
    auto *cl = new QHBoxLayout(chip);
    cl->setContentsMargins(14, 0, 14, 0);
    cl->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(KitIcons::tinted(
        EditorImages::safeSymbol(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), 9),
        EditorTheme::textFaint()));
    auto *label = new QLabel(LE("ドラッグで共有"));
    label->setFont(EditorTheme::font(11.5, QFont::Medium));
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, EditorTheme::textDim());
    label->setPalette(lp);
    // The label gives way first when the bar runs out of room.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    cl->addWidget(icon);
    cl->addWidget(label);
    chip->imageProvider = [self = QPointer(this)]() -> std::optional<DragShareView::Item> {
        return self ? EditorSharing::masterForSharing(*self) : std::nullopt;
    };
    row->setCentre(chip);
    struct QuickAction {
        const char *symbol;
        const char *tip;
        void (*run)(AnnotationEditor &);
        bool needsPin;
    };
    const QuickAction quickActions[] = {
        {"square.and.arrow.up", "共有", [](AnnotationEditor &e) { EditorSharing::shareImage(e); },
         false},
        {"pin", "画面にピン留め", [](AnnotationEditor &e) { EditorSharing::pinImage(e); }, true},
        {"doc.on.doc", "画像をコピー", [](AnnotationEditor &e) { EditorSharing::copyImage(e); },
         false},
    };
    for (const QuickAction &qa : quickActions) {
        EditorIconButton *b = nullptr;
        row->addTrailing(EditorImages::toolbarButton(QString::fromLatin1(qa.symbol),
                                                     QString::fromUtf8(qa.tip), &b));
        b->setObjectName(QString::fromLatin1(qa.symbol));
        // Pinning needs the shell's pinned windows; without them the button stays off.
        b->setEnabled(!qa.needsPin || bool(shellHooks().pinCapture));
        QObject::connect(b, &QAbstractButton::clicked, this, [this, run = qa.run] { run(*this); });
    }

    // The scroll view fills the centre above the 42-point bar.
    class CenterLayout : public QObject {
    public:
        CenterLayout(QWidget *c, QWidget *s, QWidget *b) : QObject(c), c_(c), s_(s), b_(b) {
            c->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *e) override {
            // In video mode the video bar lays out the centre (the image bar is hidden).
            if (e->type() == QEvent::Resize && !b_->isHidden()) {
                const int w = c_->width(), h = c_->height();
                s_->setGeometry(0, 0, w, std::max(h - 42, 0));
                b_->setGeometry(0, std::max(h - 42, 0), w, 42);
            }
            return false;
        }

    private:
        QWidget *c_, *s_, *b_;
    };
    new CenterLayout(center, scroll_, bar);
    return center;
}

QWidget *AnnotationEditor::buildInspector() {
    // The header: the icon chip, then the title over the subtitle.
    auto *headerRow = new QWidget;
    headerRow->setObjectName(QStringLiteral("inspectorHeaderRow"));
    headerRow->setFixedWidth(268);
    auto *hl = new QHBoxLayout(headerRow);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(10);
    auto *chip = new ShareChipBackground(4);
    chip->setFixedSize(30, 30);
    inspectorIcon_ = new QLabel(chip);
    inspectorIcon_->setObjectName(QStringLiteral("inspectorHeaderIcon"));
    inspectorIcon_->setGeometry(7, 7, 16, 16);
    inspectorIcon_->setAlignment(Qt::AlignCenter);
    hl->addWidget(chip, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    inspectorTitle_ = new QLabel(LE("額装"));
    inspectorTitle_->setFont(EditorTheme::font(13.5, QFont::Bold));
    inspectorSubtitle_ = new QLabel(QStringLiteral("IMAGE FRAMING"));
    inspectorSubtitle_->setFont(EditorTheme::font(9.5, QFont::DemiBold));
    for (auto [label, colour] : {std::pair{inspectorTitle_, EditorTheme::text()},
                                 std::pair{inspectorSubtitle_, EditorTheme::textFaint()}}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titles->addWidget(label);
    }
    hl->addLayout(titles);
    hl->addStretch(1);
    setInspectorSymbol(QStringLiteral("square.on.square"));

    auto *selectionNotice = new EditorSelectionNotice(268);
    selectionNotice->setObjectName(QStringLiteral("selectionNotice"));
    // The video track's summary and the keyframe bar belong to video mode, which shows them.
    auto *trackSummary = new EditorTrackSummary(268);
    trackSummary->setObjectName(QStringLiteral("videoTrackSummary"));
    trackSummary->hide();
    auto *hair = new FillView;
    hair->setObjectName(QStringLiteral("inspectorHeaderHair"));
    hair->fill = EditorTheme::hair();
    hair->setFixedSize(268, 1);
    auto *keyframeBar = new KeyframeBar;
    video_->attachKeyViews(keyframeBar, trackSummary);
    auto *tabBar = new InspectorTabBar({LE("基本"), LE("カラー"), LE("詳細")}, 244, false);
    tabBar->setObjectName(QStringLiteral("inspectorTabBar"));
    tabBar->hide();
    tabBar->onSelect = [self = QPointer(this)](int i) {
        if (!self)
            return;
        self->state_.inspector.currentInspectorTab =
            i == 1 ? InspectorTab::color : (i == 2 ? InspectorTab::detail : InspectorTab::basic);
        if (self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    // The picker lives with its section, in the editor's window: the commands find it there.
    auto *picker = new ObjectPicker(
        [self = QPointer(this)]() -> CanvasView * { return self ? self->canvas_ : nullptr; });
    QWidget *objectPicker = picker->makeObjectPickerSection();
    objectPicker->hide();

    // The annotation rows wait for their first need (see placeAnnotationRows).
    buildAnnotationInspector();
    QWidget *global = buildFramingInspector();

    auto *doc = new QWidget;
    doc->setObjectName(QStringLiteral("inspectorStack"));
    doc->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(doc);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);
    for (QWidget *view :
         {headerRow, static_cast<QWidget *>(selectionNotice), static_cast<QWidget *>(trackSummary),
          static_cast<QWidget *>(hair), static_cast<QWidget *>(keyframeBar),
          static_cast<QWidget *>(tabBar), global, objectPicker})
        stack->addWidget(view, 0, Qt::AlignLeft);
    stack->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("inspectorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column is exactly as wide as the rows' 268 points: it scrolls by wheel and keys, with
    // no scroller taking width from the rows.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    QPalette pal = scroll->palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    scroll->setPalette(pal);
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(true);
    scroll->setWidget(doc);
    inspector_->hooks().rowsBuilt =
        [self = QPointer(this),
         at = InspectorStack{scroll, doc, stack, headerRow, hair, picker, objectPicker}] {
            if (self)
                self->placeAnnotationRows(at);
        };
    inspector_->hooks().scrollInspectorToBottom = [scroll = QPointer<QScrollArea>(scroll)] {
        // At the next turn, once the rows just added are laid out, with a short glide.
        QTimer::singleShot(0, scroll, [scroll] {
            if (!scroll)
                return;
            QScrollBar *bar = scroll->verticalScrollBar();
            auto *glide = new QPropertyAnimation(bar, "value", bar);
            glide->setDuration(200);
            glide->setEasingCurve(QEasingCurve::OutCubic);
            glide->setEndValue(bar->maximum());
            glide->start(QAbstractAnimation::DeleteWhenStopped);
        });
    };
    return scroll;
}

void AnnotationEditor::setInspectorSymbol(const QString &symbol) {
    if (inspectorIcon_)
        inspectorIcon_->setPixmap(
            KitIcons::tinted(EditorImages::safeSymbol(symbol, 12), EditorTheme::text()));
}

void AnnotationEditor::placeAnnotationRows(const InspectorStack &at) {
    // The annotations' paint grids take the framing side's choosers: those come first.
    if (framing_)
        framing_->completeBuild();
    QWidget *rows = inspector_->column();
    rows->setAutoFillBackground(false);
    // The object rows the framing inspector carries: the shadow section.
    ObjectShadowSection::build(*inspector_);
    // The stack shows the object section, whose card builder places the rows of the current
    // layout; the column keeps the other rows out of sight.
    QWidget *section = inspector_->rows().get("objectSection");
    rows->layout()->removeWidget(section);
    section->setObjectName(QStringLiteral("objectSection"));
    inspector_->rows().add("objectPickerSection", at.pickerSection);
    // Between the framing section and the object picker, as the stack was built.
    at.stack->insertWidget(at.stack->indexOf(at.pickerSection), section, 0, Qt::AlignLeft);
    // The rows' own column stays in this window, hidden: rows move into the cards and back
    // without leaving the window.
    rows->setParent(at.doc);
    rows->hide();
    at.picker->attachInspector({at.scroll, at.doc, at.stack, at.headerRow, at.hair, section});
    video_->wireKeyframeDiamonds();
    // The annotations' fill, stroke and outline choosers take their art and pictures from here.
    if (framing_)
        framing_->attachObjectPaintGrids(*inspector_);
    // The framing section's colour group holds the colour rows; the pass shows what the
    // selection and tool ask for.
    showInspectorSide();
    modeController_->updateInspectorMode();
}

void AnnotationEditor::buildAnnotationRowsAfterFirstFrame() {
    inspector_->holdBuild(false);
    if (framing_)
        framing_->holdBuild(false);
    QWindow *handle = window_->windowHandle();
    if (inspector_->isBuilt() || !handle)
        return;
    // Some platforms expose a window as it is shown: its first frame is drawn already.
    if (handle->isExposed())
        buildAnnotationRowsNextTurn();
    else
        handle->installEventFilter(this);
}

void AnnotationEditor::buildAnnotationRowsNextTurn() {
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self)
            return;
        if (self->framing_)
            self->framing_->completeBuild();
        if (self->inspector_)
            self->inspector_->build();
    });
}

void AnnotationEditor::buildAnnotationInspector() {
    QPointer<AnnotationEditor> self(this);
    AnnotationInspector::Hooks hooks;
    hooks.canvas = [self]() -> CanvasView * { return self ? self->canvas_ : nullptr; };
    hooks.focusCanvas = [self] {
        if (self && self->canvas_)
            self->canvas_->setFocus(Qt::OtherFocusReason);
    };
    hooks.setActiveTool = [self](Tool tool) {
        if (self)
            self->selectTool(tool);
    };
    hooks.rememberShapeKind = [self](Tool tool) {
        if (self)
            self->state_.tools.shapeKind = tool;
    };
    hooks.rememberLineKind = [self](Tool tool) {
        if (self)
            self->state_.tools.lineKind = tool;
    };
    hooks.refreshEditedMark = [self] {
        if (self)
            self->refreshEditedMark();
    };
    // The image objects' frame, balance and silhouette rows, and the shadow switch.
    ObjectFramingActions::Hooks objectHooks;
    objectHooks.canvas = hooks.canvas;
    objectHooks.focusCanvas = hooks.focusCanvas;
    // A frame, balance, silhouette or shadow change shows in the inspector at once (the finish
    // row of a device frame, the frame buttons' mark).
    objectHooks.updateInspectorMode = [self] {
        if (self && self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    objectHooks.showToast = [](const QString &text, double seconds) { Toast::show(text, seconds); };
    objectHooks.shadowBodyExpanded = [self](bool on) {
        if (self && self->inspector_)
            ObjectShadowSection::setBodyExpanded(*self->inspector_, on);
    };
    objectHooks.scrollToBottom = [self] {
        if (self && self->inspector_ && self->inspector_->hooks().scrollInspectorToBottom)
            self->inspector_->hooks().scrollInspectorToBottom();
    };
    auto objectActions = std::make_shared<ObjectFramingActions>(std::move(objectHooks));
    hooks.objectAction = [objectActions](const char *action, int value, QWidget *sender) {
        objectActions->perform(action, value, sender);
    };
    hooks.updateInspectorMode = [self] {
        if (self && self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    hooks.syncObjectControls = [self] {
        if (self && self->modeController_)
            self->modeController_->syncObjectControls();
    };
    hooks.updateContextualControls = [self](Tool tool) {
        if (self && self->modeController_)
            self->modeController_->updateContextualControls(tool);
    };
    hooks.toggleAccordion = [self](AccordionHeaderView *header) {
        if (self && self->modeController_ && header)
            self->modeController_->toggleAccordion(header->title(), header->isOpen());
    };
    // Video mode's keyframe and easing replies.
    hooks.objectAction = [self, framing = std::move(hooks.objectAction)](
                             const char *action, int value, QWidget *sender) {
        if (self && std::string_view(action) == "easingSegChanged")
            self->video_->easingSegChanged(value);
        else if (framing)
            framing(action, value, sender);
    };
    hooks.updateEasingSection = [self] {
        if (self)
            self->video_->updateEasingSection();
    };
    // A curve edit shows at once on a paused video.
    hooks.editEasing = [self](std::int64_t index, const std::function<bool()> &write) {
        if (self)
            self->video_->editEasing(index, write);
    };
    // The document tone curve grades the movie while a video shows.
    hooks.setVideoCurve = [self](const std::vector<std::vector<double>> &points) {
        return self && self->video_->setVideoCurve(points);
    };
    hooks.videoColor = [self]() -> std::optional<ColorAdjustment> {
        return self ? self->video_->videoColor() : std::nullopt;
    };
    hooks.setVideoColor = [self](const ColorAdjustment &adjustment) {
        return self && self->video_->setVideoColor(adjustment);
    };
    inspector_ = new AnnotationInspector(std::move(hooks), &Defaults::standard(), this);
    // Nothing selected shows none of the rows: the window goes on screen first.
    inspector_->holdBuild(true);
    {
        VideoMode::KeysHooks &keys = video_->keysHooks();
        keys.inspector = [self]() -> AnnotationInspector * {
            return self ? self->inspector_ : nullptr;
        };
        keys.globalSection = [self]() -> QWidget * {
            return self && self->framing_ ? self->framing_->section() : nullptr;
        };
        keys.kindName = [](const Annotation &a) {
            return QString::fromUtf8(EditorToolTables::typeNameSource(a.tool));
        };
    }
    InspectorModeController::Hooks modeHooks;
    modeHooks.canvas = [self]() -> CanvasView * { return self ? self->canvas_ : nullptr; };
    // Video mode lays the object rows out for clips and shows a selected audio clip.
    modeHooks.videoMode = [self] { return self && self->isVideoMode(); };
    modeHooks.videoAudioSelection = [self] {
        return self && self->video_ ? self->video_->inspectorAudioSelection()
                                    : std::pair<bool, std::optional<QString>>{};
    };
    modeHooks.showHeader = [self](const InspectorModePlan &plan) {
        if (!self)
            return;
        self->inspectorTitle_->setText(plan.title);
        self->inspectorSubtitle_->setText(plan.subtitle);
        // The shape tools show the shape pill's own drawing, not the last tool's symbol.
        if (plan.shapeToolIcon)
            self->inspectorIcon_->setPixmap(
                KitIcons::tinted(EditorImages::shapeToolIcon(), EditorTheme::text()));
        else if (!plan.symbol.isEmpty())
            self->setInspectorSymbol(plan.symbol);
    };
    // Rows not built yet are brought up to date once they are (placeAnnotationRows).
    modeHooks.rebuildAnnoPresets = [self] {
        if (self && self->inspector_ && self->inspector_->isBuilt() &&
            self->inspector_->presetGrids())
            self->inspector_->presetGrids()->showAnnoPresets(self->modeController_->annoPresetTool);
    };
    // The object picker's header and rows follow each pass, once laid out.
    const auto picker = [self]() -> ObjectPicker * {
        return self && self->inspector_ && self->inspector_->isBuilt()
                   ? ObjectPicker::inSection(self->inspector_->rows().get("objectPickerSection"))
                   : nullptr;
    };
    modeHooks.updateObjectStickyPosition = [picker] {
        if (ObjectPicker *p = picker())
            p->updateObjectStickyPosition();
    };
    inspector_->hooks().updateObjectStickyPosition = modeHooks.updateObjectStickyPosition;
    modeHooks.layoutObjectGridWindow = [picker] {
        if (ObjectPicker *p = picker())
            p->layoutObjectGridWindow();
    };
    // The pass decides whether the framing section shows (hidden under a selection, the object
    // picker and the annotation tools).
    modeHooks.globalSectionShown = [self] {
        QWidget *section = self && self->framing_ ? self->framing_->section() : nullptr;
        return section && !section->isHidden();
    };
    modeHooks.setGlobalSectionHidden = [self](bool hidden) {
        if (QWidget *section = self && self->framing_ ? self->framing_->section() : nullptr)
            section->setHidden(hidden);
    };
    // The framing pass shows the card as the document has it: a loaded or reopened card's
    // tilt, colours and sizes, not the values the inspector showed before.
    modeHooks.refreshFraming = [self] {
        if (self)
            self->showInspectorSide();
    };
    modeHooks.updateKeyframeBar = [self] {
        if (self)
            self->video_->updateKeyframeBar();
    };
    modeHooks.updateVideoTrackSummary = [self] {
        if (self)
            self->video_->updateVideoTrackSummary();
    };
    modeController_ = new InspectorModeController(*inspector_, std::move(modeHooks), this);
}

QWidget *AnnotationEditor::buildFramingInspector() {
    QPointer<AnnotationEditor> self(this);
    FramingInspector::Hooks hooks;
    hooks.canvas = [self]() -> CanvasView * { return self ? self->canvas_ : nullptr; };
    hooks.isVideoMode = [self] { return self && self->isVideoMode(); };
    hooks.videoBaseHidden = [self]() -> std::optional<bool> {
        if (!self || !self->video_ || !self->video_->track())
            return std::nullopt;
        return self->video_->track()->timeline.baseHidden;
    };
    hooks.seekVideo = [self] {
        if (self && self->video_)
            self->video_->showFrameAtPlayhead();
    };
    hooks.setUserEditedFraming = [self] {
        if (self)
            self->document_.setUserEditedFraming(true);
    };
    hooks.refreshEditedMark = [self] {
        if (self)
            self->refreshEditedMark();
    };
    hooks.showToast = [](const QString &text, double seconds) { Toast::show(text, seconds); };
    hooks.syncBackgroundControls = [self] {
        if (self)
            self->syncBackgroundControls();
    };
    hooks.openColorPopover = [self](QWidget *content, ColorWellRow *well) {
        if (self && self->inspector_)
            self->inspector_->openColorPopover(content, well);
    };
    hooks.colorSection = [self]() -> QWidget * {
        return self && self->inspector_ ? self->inspector_->rows().get("videoColorSection")
                                        : nullptr;
    };
    hooks.popUpMenu = [self](QWidget *pill, QMenu *menu) {
        if (self && self->inspector_)
            self->inspector_->popUpMenu(pill, menu);
    };
    hooks.updateInspectorMode = [self] {
        if (self && self->modeController_)
            self->modeController_->updateInspectorMode();
    };
    hooks.focusCanvas = [self] {
        if (self && self->canvas_)
            self->canvas_->setFocus(Qt::OtherFocusReason);
    };
    framing_ = new FramingInspector(std::move(hooks), state_, Defaults::standard(), this);
    // The groups the panel does not show wait until the window is on screen.
    framing_->holdBuild(true);
    QWidget *section = framing_->build();
    framing_->refreshPanel();
    return section;
}

void AnnotationEditor::showInspectorSide() {
    if (!framing_ || !canvas_)
        return;
    // Which sections show is the inspector pass's to decide; the framing controls follow the
    // card whenever the selection empties.
    const bool global = canvas_->document().selection().empty();
    if (global) {
        framing_->refreshPanel();
        syncBackgroundControls();
    }
}

void AnnotationEditor::syncBackgroundControls() {
    // The colour panel first: the framing pass below reads nothing of it.
    if (inspector_)
        InspectorBuild::syncVideoColorSliders(*inspector_);
    if (framing_)
        syncFramingControls(*framing_);
}

void AnnotationEditor::installCanvas(CanvasView *canvas) {
    // A load can start inside the old canvas's own handler (a key that undoes a crop): it is
    // taken out now and deleted once that handler has returned.
    if (QWidget *old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    canvas_ = canvas;
    document_.setCanvas(canvas);
    scroll_->setCanvas(canvas);
    canvas->sizer().setMagnification(scroll_->magnification());
    canvas->applyWorkspaceFrame();
    wireCanvas();
    if (modeController_)
        modeController_->updateInspectorMode();
}

void AnnotationEditor::wireCanvas() {
    // A typed digit applies the preset at that place of the grid; a card drag refreshes the bar.
    QPointer<AnnotationEditor> self(this);
    wiringHooks_.applyPresetDigit = [self](int index) {
        if (FramingPresetSection *presets =
                self && self->framing_ ? presetSectionOf(*self->framing_) : nullptr)
            presets->commands().applyPresetByIndex(index);
    };
    wiringHooks_.updatePresetBar = [self] {
        if (FramingPresetSection *presets =
                self && self->framing_ ? presetSectionOf(*self->framing_) : nullptr)
            presets->updatePresetBar();
    };
    wiringHooks_.editSmartObject = [self](int index) {
        if (self)
            editSmartObject(*self, index);
    };
    CanvasWiring::wire(CollaboratorWindows::canvasWiring(*this));
    showInspectorSide();
}

void AnnotationEditor::installDocumentHooks() {
    EditorDocument::Hooks h;
    h.isVideoMode = [self = QPointer(this)] { return self && self->isVideoMode(); };
    h.videoHasUnsavedEdits = [self = QPointer(this)] {
        return self && self->video_->hasUnsavedEdits();
    };
    h.videoSaveProjectReporting = [self = QPointer(this)] {
        return self ? self->video_->saveProjectReporting()
                    : nlohmann::json{{"ok", false}, {"error", "not video mode"}};
    };
    h.terminalContentKey = [self = QPointer(this)] {
        return self ? QString::fromStdString(self->terminalContentKey()) : QString();
    };
    h.rebindTerminalKey = [self = QPointer(this)](const QString &oldKey) {
        if (self)
            self->terminal_->rebindKey(oldKey.toStdString());
    };
    h.dialogParent = [self = QPointer(this)]() -> QWidget * {
        return self ? self->window_ : nullptr;
    };
    h.questionShown = [](QMessageBox &box) {
        if (shellHooks().questionShown)
            shellHooks().questionShown(box);
    };
    document_.setHooks(std::move(h));
    document_.onUnsavedStateChanged = [self = QPointer(this)](bool unsaved) {
        if (self && self->window_)
            self->window_->setWindowModified(unsaved);
    };
}

void AnnotationEditor::refreshEditedMark() {
    window_->setWindowModified(document_.hasUnsavedEdits());
    if (wiringHooks_.showUnsavedBadge)
        wiringHooks_.showUnsavedBadge(document_.hasUnsavedEdits());
}

std::string AnnotationEditor::terminalContentKey() const {
    ContentKeyInput in;
    in.activeHistoryURL = document_.currentHistoryURL;
    if (document_.cloudEditSession)
        in.cloudFileID = document_.cloudEditSession->file.id;
    in.editorSerial = serial_;
    return pictavo::terminalContentKey(in);
}

void AnnotationEditor::installVideoMode() {
    // The editor outlives its video mode (it is reset first in the destructor).
    VideoMode::Hooks h;
    h.canvas = [this] { return canvas_; };
    h.scrollView = [this]() -> QScrollArea * { return scroll_; };
    h.window = [this]() -> QWidget * { return window_; };
    h.installCanvas = [this](CanvasView *canvas) { installCanvas(canvas); };
    h.applyFit = [this] { applyFit(); };
    h.setVideoChrome = [this](bool video) { setVideoChrome(video); };
    h.syncTerminalPane = [this] { syncTerminalPane(); };
    h.documentClean = [this] {
        document_.setUserEditedFraming(false);
        refreshEditedMark();
        historySidebar_->updateRowStates();
    };
    h.terminalContentKey = [this] { return QString::fromStdString(terminalContentKey()); };
    h.rebindTerminalKey = [this](const QString &oldKey) {
        terminal_->rebindKey(oldKey.toStdString());
    };
    h.syncFramingControls = [this] { syncBackgroundControls(); };
    h.relieveMallocPressure = [](double seconds) { relieveMallocPressure(seconds); };
    h.centerContainer = [this]() -> QWidget * { return centerContainer_; };
    h.imageBottomBar = [this]() -> QWidget * { return imageBottomBar_; };
    video_ = std::make_unique<VideoMode>(std::move(h));
    TimelineEditHooks &edits = video_->timelineEditHooks();
    edits.questionShown = [](QMessageBox &box) {
        if (shellHooks().questionShown)
            shellHooks().questionShown(box);
    };
    // The rows' menu reaches the audio clips' own edits (each one undo step).
    VideoMode *video = video_.get();
    edits.deleteTimelineSelection = [video] { video->deleteTimelineSelection(); };
    edits.duplicateAudioClip = [video](int i) { video->duplicateAudioClip(i); };
    edits.deleteAudioClip = [video](int i) { video->deleteAudioClip(i); };
    edits.rippleDeleteAudio = [video](int i) { video->rippleDeleteAudio(i); };
    edits.setAudioLink = [video](int i, bool linked) { video->setAudioLink(i, linked); };
    video->keysHooks().deleteAudioClip = [video](int i) { video->deleteAudioClip(i); };
    edits.refreshEditedState = [this] {
        refreshEditedMark();
        historySidebar_->updateRowStates();
    };

    // The video exports use the editor's progress sheet, its mixed sound and the shell's hooks.
    VideoExports::Hooks &x = video_->exports().hooks();
    x.request = [this] {
        VideoBakeRequest r;
        r.clips = video_->state().clips;
        r.transitions = video_->state().transitions;
        r.audioClips = effectiveAudioClips();
        if (canvas_)
            r.objects = videoObjectInfos(canvas_->document().annotations());
        return r;
    };
    x.showProgress = [this](const std::optional<QString> &title) { showExportProgress(title); };
    x.updateProgress = [this](double f) { updateExportProgress(f); };
    x.endProgress = [this] { endExportProgress(); };
    x.progressShown = [this] { return exportProgress_ && exportProgress_->isShown(); };
    x.cancelRequested = [this] { return exportCancelRequested(); };
    x.chooseSavePath = [this](const QString &suggested, const QString &ext, const QString &title,
                              bool folder) {
        if (shellHooks().chooseSavePath)
            return shellHooks().chooseSavePath(suggested, ext);
        return VideoExports::fileDialog(window_, suggested, ext, title, folder);
    };
    x.questionShown = [](QMessageBox &box) {
        if (shellHooks().questionShown)
            shellHooks().questionShown(box);
    };
    x.recordUsage = [](const QString &name, const QVariantMap &properties) {
        if (shellHooks().recordUsage)
            shellHooks().recordUsage(name, properties);
    };
}

void AnnotationEditor::setVideoChrome(bool video) {
    if (imageBottomBar_)
        imageBottomBar_->setVisible(!video);
    if (!video && centerContainer_) {
        // The canvas goes back down to the image bar.
        QResizeEvent again(centerContainer_->size(), centerContainer_->size());
        QCoreApplication::sendEvent(centerContainer_, &again);
    }
    const auto &pills = pills_->pills();
    if (auto crop = pills.find(Tool::crop); crop != pills.end() && crop->second)
        crop->second->setVisible(!video);
    if (video && state_.tools.currentTool == Tool::crop) {
        // The crop tool has nothing to cut in a video; an open terminal pane stays open.
        const bool terminalOpen = state_.window.terminalOpen;
        selectTool(Tool::select);
        if (terminalOpen && !state_.window.terminalOpen)
            setTerminalOpen(true);
    }
    if (window_)
        window_->setWindowTitle(
            (video ? LE(QString::fromUtf8("Pictavo — 動画編集")) : QStringLiteral("Pictavo")) +
            QStringLiteral("[*]"));
    historySidebar_->updateRowStates();
    if (modeController_)
        modeController_->updateInspectorMode();
    if (window_ && window_->layout())
        window_->layout()->activate();
}

bool AnnotationEditor::isVideoMode() const {
    return video_ && video_->isVideoMode();
}

void AnnotationEditor::enterVideoMode(const std::filesystem::path &url, bool force) {
    endCloudSession();
    video_->enterVideoMode(url, force);
}

void AnnotationEditor::exitVideoMode() {
    video_->exitVideoMode();
}

void AnnotationEditor::openVideoHere(const std::filesystem::path &url) {
    document_.currentHistoryURL = url;
    video_->enterVideoMode(url, false);
    historySidebar_->updateRowStates();
    syncTerminalPane();
}

void AnnotationEditor::awaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) {
    video_->awaitVideoReady(timeoutSeconds, std::move(done));
}

nlohmann::json AnnotationEditor::videoSaveProjectReporting() {
    // An HTML object's nested editor has no project of its own: it saves into its parent.
    if (applyHtmlNested(false))
        return {{"ok", true}, {"appliedToParent", true}};
    return video_->saveProjectReporting();
}

std::optional<std::filesystem::path> AnnotationEditor::documentURL() const {
    if (isVideoMode())
        return video_->documentURL();
    return document_.currentHistoryURL;
}

bool AnnotationEditor::hasTerminalSession() const {
    return TerminalSessionRegistry::shared().hasSessionFor(terminalContentKey());
}

void AnnotationEditor::toolPillClicked(std::int64_t tag) {
    panels_->returnToEditing(false);
    const auto tool = state_.tools.toolForPill(tag);
    if (!tool)
        return;
    switchCanvasTool(*tool);
    setActiveTool(*tool);
    if (modeController_) {
        modeController_->updateContextualControls(*tool);
        modeController_->updateInspectorMode();
    }
    canvas_->setFocus(Qt::OtherFocusReason);
}

void AnnotationEditor::setActiveTool(Tool tool) {
    // A movie is not cropped with the crop tool: in video mode choosing it changes nothing.
    if (tool == Tool::crop && isVideoMode())
        return;
    // Choosing a tool means going back to the picture: an open terminal pane closes.
    if (state_.window.terminalOpen)
        setTerminalOpen(false);
    state_.tools.makeCurrent(tool);
    pills_->setActive(tool);
}

void AnnotationEditor::setActiveToolPillsOnly(Tool tool) {
    state_.tools.currentTool = tool;
    pills_->setActive(tool);
}

void AnnotationEditor::switchCanvasTool(Tool tool) {
    canvas_->pointer().setTool(tool);
    ToolSwitching::enterTool(*canvas_, tool, state_.tools.lastStyleFamily);
}

void AnnotationEditor::selectTool(Tool tool) {
    switchCanvasTool(tool);
    setActiveTool(tool);
    if (modeController_)
        modeController_->updateInspectorMode();
    canvas_->setFocus(Qt::OtherFocusReason);
}

void AnnotationEditor::debugSelectTool(std::int64_t raw) {
    if (const auto tool = ToolInfo::fromRaw(raw))
        selectTool(*tool);
}

} // namespace pictavo
