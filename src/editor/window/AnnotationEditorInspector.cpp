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

// The inspector column: its tabs, the annotation rows built after the window's first frame,
// the framing inspector, and which side shows.
namespace pictavo {

namespace {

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
    // The bar shows only for a selection in video mode, never in the first frame: it is made
    // with the annotation rows (placeAnnotationRows), its font and style out of the window's
    // first construction.
    auto *trackSummary = new EditorTrackSummary(268);
    trackSummary->setObjectName(QStringLiteral("videoTrackSummary"));
    trackSummary->hide();
    auto *hair = new FillView;
    hair->setObjectName(QStringLiteral("inspectorHeaderHair"));
    hair->fill = EditorTheme::hair();
    hair->setFixedSize(268, 1);
    video_->attachKeyViews(nullptr, trackSummary);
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
          static_cast<QWidget *>(hair), static_cast<QWidget *>(tabBar), global, objectPicker})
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
    inspector_->hooks().rowsBuilt = [self = QPointer(this),
                                     at = InspectorStack{scroll, doc, stack, headerRow, hair,
                                                         picker, objectPicker, trackSummary}] {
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
    showInspectorIcon(KitIcons::tinted(EditorImages::safeSymbol(symbol, 12), EditorTheme::text()));
}

void AnnotationEditor::showInspectorIcon(const QPixmap &icon) {
    if (!inspectorIcon_)
        return;
    // The header is refreshed on every mode pass (the inspector's late build among them): the
    // same picture again draws nothing.
    const QPixmap shown = inspectorIcon_->pixmap();
    if (!shown.isNull() && shown.devicePixelRatio() == icon.devicePixelRatio() &&
        shown.toImage() == icon.toImage())
        return;
    inspectorIcon_->setPixmap(icon);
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
    // Hidden until video mode shows it (the mode pass below brings it up to date).
    auto *keyframeBar = new KeyframeBar;
    keyframeBar->hide();
    at.stack->insertWidget(at.stack->indexOf(at.hair) + 1, keyframeBar, 0, Qt::AlignLeft);
    video_->attachKeyViews(keyframeBar, at.trackSummary);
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
    // A window that shows its picture first builds the inspector itself after the first frame
    // (the turn below), then comes here again.
    if (inspector_)
        inspector_->holdBuild(false);
    if (framing_)
        framing_->holdBuild(false);
    QWindow *handle = window_->windowHandle();
    if ((inspector_ && inspector_->isBuilt()) || !handle)
        return;
    // Some platforms expose a window as it is shown: its first frame is drawn already.
    if (handle->isExposed())
        buildAnnotationRowsNextTurn();
    else
        handle->installEventFilter(this);
}

void AnnotationEditor::buildAnnotationRowsNextTurn() {
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && !self->panelsBuilt()) {
            self->ensurePanelsBuilt();
            return;
        }
        // Held by a movie's loading: its release builds them.
        if (!self || self->annotationRowsHeld_)
            return;
        if (self->framing_)
            self->framing_->completeBuild();
        if (self->inspector_)
            self->inspector_->build();
    });
}

void AnnotationEditor::holdAnnotationRows(bool held) {
    annotationRowsHeld_ = held;
    if (framing_)
        framing_->holdBuild(held);
    if (inspector_)
        inspector_->holdBuild(held);
    if (held)
        return;
    if (framing_)
        framing_->completeBuild();
    if (inspector_)
        inspector_->build();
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
            self->showInspectorIcon(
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
        return self && self->inspector_ && self->inspector_->isBuilt()
                   ? self->inspector_->rows().get("videoColorSection")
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

} // namespace pictavo
