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
    takePictureFirstRequest();
    if (panelsBuilt())
        buildHistorySidebar();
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
    // A window that shows its picture first lists the library with the rest (ensurePanelsBuilt).
    if (panelsBuilt())
        historySidebar_->reload();
    registerAndShow();
    restorePanelState();
    installObservers();
    buildAnnotationRowsAfterFirstFrame();
}

void AnnotationEditor::buildHistorySidebar() {
    historySidebar_ = std::make_unique<HistorySidebar>(CollaboratorWindows::historySidebar(*this));
    // The canvas's select-all and vertical arrows go to the sidebar while the pointer is over it.
    wiringHooks_.selectAllOverride = [sidebar = QPointer(historySidebar_.get())] {
        return sidebar && sidebar->selectAllOverride();
    };
    wiringHooks_.historyNav = [sidebar = QPointer(historySidebar_.get())](int step) {
        const bool extend = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        return sidebar && sidebar->historyNav(step, extend);
    };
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
        // A sidebar not built yet lists the library as it is when it is.
        if (self && self->historySidebar_)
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
    QWidget *history = historySidebar_ ? historySidebar_->scroll() : panelStandIn("historyStandIn");
    shell_ = new EditorShellView(header, toolStrip_, center, buildInspectorOrStandIn(), history,
                                 terminal_->host());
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
