#pragma once

#include "document/payload/CapturedImage.h"
#include "editor/document/EditorDocument.h"
#include "editor/state/EditorState.h"
#include "editor/window/CloseDecision.h"
#include "editor/window/RegisteredEditor.h"
#include "editor/wiring/EditorWiringHooks.h"
#include "editor/wiring/ZoomSteps.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace pictavo {

class AnnotationInspector;
class FramingInspector;
class InspectorModeController;
class ObjectPicker;
class CanvasScrollView;
class DocumentSwitch;
class ScrollerFade;
class EditorTerminal;
class HistorySidebar;
class CanvasView;
class CaptureHistory;
class EditorActionButton;
class EditorFullScreen;
class EditorIconButton;
class EditorKeyWindow;
class EditorShellView;
class EditorTrackSummary;
class EditorToolPills;
class EditorToolStrip;
class ExportProgressPanel;
struct AudioClip;
struct CloudFile;
struct Color;
class FillView;
class PulldownPill;
class SidePanels;
class VideoMode;

// One editor window and the document in it. Only the registry holds editors; a closed window is
// normally hidden and kept (parked, or held in the background) rather than destroyed. Editors
// are made, shown, reused and closed on the main thread; one that really closes is deleted later
// (deleteLater), so work queued for it holds a QPointer.
// One class because every part acts on the same window and document; its code is kept in files
// by what it serves: AnnotationEditor.cpp (the window's build, canvas wiring and tools),
// AnnotationEditorInspector.cpp (the inspector column), AnnotationEditorVideo.cpp (the window's
// side of video mode), AnnotationEditorLoad, -Present, -Lifecycle, -Save, -Export, -Panels,
// -Zoom and -Control (the control server's calls).
class AnnotationEditor : public QObject, public RegisteredEditor {
public:
    // What the editor asks of layers above it and of tests (type-level; any may be empty).
    struct ShellHooks {
        // After parking, holding or closing left no open editor: the application shell decides
        // what the application does (the Dock icon on macOS; on Linux main() may quit).
        std::function<void()> applyActivationPolicy;
        // Done shows the saved capture in the quick-access overlay.
        std::function<void(const CapturedImage &)> showQuickAccess;
        // The pin button floats the flattened image in a pinned window; empty: the button is off.
        std::function<void(const CapturedImage &)> pinCapture;
        // The question boxes (unsaved changes, apply to parent, leave) once they show: tests
        // answer them here.
        std::function<void(QMessageBox &)> questionShown;
        // The save-as file dialog: answers the chosen path, or none (cancelled). Tests choose
        // here; empty: a window-modal file dialog.
        std::function<std::optional<QString>(const QString &suggestedPath, const QString &ext)>
            chooseSavePath;
        // A usage event (a save-as's "export.result"); empty: nothing is recorded.
        std::function<void(const QString &name, const QVariantMap &properties)> recordUsage;
        // Gives free heap memory back to the system; empty: malloc_trim on a pool thread.
        std::function<void()> mallocTrim;
        // Runs the memory's giving back `ms` after a window or an export ended; empty: a
        // single-shot timer. Tests hold the work and run it when they choose.
        std::function<void(int ms, std::function<void()> work)> afterDelay;
    };
    static ShellHooks &shellHooks();

    // --- Presentation (type-level)
    // Shows a capture: brings back the editor bound to its file, reuses the current or parked
    // editor, or makes a new one.
    static void present(const CapturedImage &capture);
    // The status item's double click: the current, held or parked editor, else the newest
    // library file, else a blank canvas.
    static void showLast();
    // A library file in a new window (a movie waits for video mode and logs a line).
    static void openInNewWindow(const std::filesystem::path &url,
                                std::optional<QRect> frame = std::nullopt);
    // A new editor on `capture`, its editable document restored.
    static AnnotationEditor *makeEditorRestoring(const CapturedImage &capture,
                                                 std::optional<std::filesystem::path> historyURL);
    // A child editor for an embedded smart object; `onDone` gets the flattened PNG and document.
    static AnnotationEditor *presentNested(const CapturedImage &image,
                                           EditorDocument::NestedDone onDone);
    // The image file a linked smart object points to.
    static AnnotationEditor *presentLinkedSmartObject(const std::filesystem::path &sourceURL);
    // A new editor on the blank base capture; none when the bitmap cannot be made.
    static AnnotationEditor *makeBlankBaseEditor();
    // A movie: the held editor of that file, else the front window switches to it (asking about
    // unsaved work), else a new window.
    static void presentVideo(const std::filesystem::path &url);
    // A movie in a new window; none when the window cannot be made.
    static AnnotationEditor *presentVideoNewWindow(const std::filesystem::path &url);
    // A new blank video, in the front window (after its leave question) or a new one; none when
    // cancelled or the window cannot be made.
    static AnnotationEditor *presentBlankVideo(QSizeF size, double seconds, const Color &color,
                                               bool newWindow);
    // The movie a linked video object points to, in a new window.
    static void presentLinkedVideoSmartObject(const std::filesystem::path &url);
    // A downloaded cloud file in a new editor (in video mode for a movie), at `frame` when given,
    // bound to that cloud file; none opens when the copy cannot be read.
    static AnnotationEditor *openCloudInNewWindow(const CloudFile &file,
                                                  const std::filesystem::path &tmp,
                                                  std::optional<QRect> frame = std::nullopt);
    // A transparent square of `side` pixels and points marked as a blank canvas.
    static std::optional<CapturedImage> blankCanvasImage(int side);

    // --- Look-ups (type-level)
    static AnnotationEditor *debugCurrent();
    // The open editor owning a top-level window; none for held and parked editors' windows.
    static AnnotationEditor *editorFor(const QWidget *window);
    static AnnotationEditor *from(RegisteredEditor *editor);

    explicit AnnotationEditor(const CapturedImage &image);
    ~AnnotationEditor() override;

    EditorKeyWindow *window() const { return window_; }
    CanvasView *canvas() const { return canvas_; }
    // The scroll view that hosts the canvas (QScrollArea has no type of its own for findChild).
    CanvasScrollView *scrollView() const { return scroll_; }
    EditorDocument &document() { return document_; }
    EditorState &state() { return state_; }
    EditorShellView *shell() const { return shell_; }
    // The annotation inspector's rows and controls (built first when the window showed its
    // picture first and has not built them yet).
    AnnotationInspector *inspector() const;
    // The framing inspector's global section (shown while nothing is selected).
    FramingInspector *framingInspector() const;
    InspectorModeController *inspectorMode() const;

    // --- The picture first (AnnotationEditorFirstFrame.cpp)
    // The next editor window made shows its picture before its inspector is built: its first
    // frame holds the window at its final size, the header and the canvas with the picture at
    // its final place and scale, and the inspector's place in the panel's own colour; the
    // inspector is built on the event loop's turn right after that frame, or before at its first
    // need (an input event to the window, a look-up of the editor, video mode, a load); the
    // history sidebar is built and lists the library with it. For a launch with files: what
    // the user waits for is the picture. Once per call.
    static void showPictureFirstInNextWindow();
    // Runs `done` once the window that shows its picture first has built the rest: also when it
    // is only asked for (showPictureFirstInNextWindow) and not made yet; at once when none waits.
    static void whenPictureFirstWindowComplete(std::function<void()> done);
    // Builds what a window that showed its picture first has left for later; nothing otherwise.
    void ensurePanelsBuilt();
    bool panelsBuilt() const { return !panelsPending_; }
    EditorToolPills &toolPills() { return *pills_; }
    EditorActionButton *doneButton() const { return doneButton_; }
    PulldownPill *savePill() const { return savePill_; }
    std::uint64_t serial() const { return serial_; }
    // The video mode: entering and leaving, the ready waiters, the project save and the video
    // state every undo step carries.
    VideoMode &videoMode() { return *video_; }
    // Shows a movie, an animated GIF or a blank video's project file here (see VideoMode).
    void enterVideoMode(const std::filesystem::path &url, bool force = false);
    void exitVideoMode();
    // A library movie replaces this window's document (the leave question was asked already).
    void openVideoHere(const std::filesystem::path &url);
    void awaitVideoReady(double timeoutSeconds, std::function<void(bool)> done);
    nlohmann::json videoSaveProjectReporting();
    // Capture-level undo of the edits that replaced the capture (crops).
    CaptureHistory &captureHistory() { return *captureHistory_; }

    // --- RegisteredEditor
    std::string terminalContentKey() const override;
    std::optional<std::filesystem::path> documentURL() const override;
    bool isVideoMode() const override;
    bool hasUnsavedEdits() const override { return document_.hasUnsavedEdits(); }
    bool hasTerminalSession() const;

    // --- Loading
    // Covers the canvas area with the loading cover and `text` (only the text changes when it
    // is shown already); endCanvasLoading takes it away.
    void showCanvasLoading(const QString &text);
    void endCanvasLoading();
    // The document stops being a cloud file's: the rows and the terminal follow.
    void endCloudSession();
    // Replaces the document with `capture` on a new canvas (see EditorLoad).
    void loadCapture(const CapturedImage &capture, std::optional<std::filesystem::path> historyURL,
                     bool resetCropHistory);

    // --- Lifecycle
    void bringToFront();
    void reveal(std::optional<QRect> frame = std::nullopt);
    void park();
    void holdInBackground();
    LeaveResolution resolveLeaving();
    // Closes the window for real: no question, no parking; the editor is deleted later.
    void closeForReal();
    // An editor of the native conversion of a parent's HTML object: set by the HTML objects'
    // code, which answers for the conversion. Closing such an editor asks to apply changed
    // annotations to the parent and then closes it for real, never parking it.
    struct HtmlNestedHooks {
        std::function<bool()> loading;           // the conversion is still running
        std::function<bool()> changedSinceApply; // the annotations differ from the last apply
        std::function<void()> applyAndClose;     // writes back and closes the window itself
        // Writes back, closing the window afterwards when asked: Done (true), Ctrl+S, the
        // video project save and the control server before it leaves the content (false).
        std::function<void(bool closeAfter)> apply;
    };
    void setHtmlNested(std::optional<HtmlNestedHooks> hooks) { htmlNested_ = std::move(hooks); }
    bool isHtmlNested() const { return htmlNested_.has_value(); }
    // In an HTML object's nested editor: writes back to the parent object in place of the
    // ordinary save (true); false otherwise, when the caller does its ordinary work.
    bool applyHtmlNested(bool closeAfter);
    // Returns freed memory to the system on a worker, `seconds` from now.
    static void relieveMallocPressure(double seconds);

    // --- Tools
    // A pill click: the shape pill gives the current shape, the line pill the line kind.
    void toolPillClicked(std::int64_t tag);
    // The editor's side of a tool change: the current tool, the remembered shape and line kinds
    // and the lit pills. The canvas's tool is the caller's business.
    void setActiveTool(Tool tool);
    // The current tool and the lit pills only (the remembered kinds stay).
    void setActiveToolPillsOnly(Tool tool);
    // The canvas's side of a switch: its tool, its selection and its next annotation's style.
    void switchCanvasTool(Tool tool);
    // A whole switch: the canvas's tool, the editor's, the inspector, then the canvas's focus.
    void selectTool(Tool tool);
    // The control server's tool choice: a code that names no tool changes nothing; rect and
    // arrow are taken as they are, not as the kinds their pills stand for.
    void debugSelectTool(std::int64_t raw);

    // --- Saving
    void donePressed();
    bool quickSave();
    // Saves through a file dialog; the data is made first when absent.
    void saveAs(const QString &ext, std::optional<QByteArray> data = std::nullopt);
    QMenu *buildSaveMenu(QWidget *parent);
    void showSaveMenu();

    // Full screen through the window manager, and the control server's three hooks on it.
    EditorFullScreen &fullScreen() { return *fullScreen_; }
    void debugToggleFullScreen();
    nlohmann::json debugFullScreenConfig(const nlohmann::json &args);
    nlohmann::json debugFullScreenInfo() const;

    // --- Control hooks (EditorControlHooks, CurrentFileReport): the control server's interface
    bool debugExport(const std::string &path, bool selectionOnly);
    bool debugExportEditable(const std::string &path);
    bool debugWindowImage(const std::string &path);
    void debugQuickSave();
    void debugDone();
    void debugClose();
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace);
    nlohmann::json debugCurrentFileInfo();
    std::string debugPrimaryVideoPath();
    int debugAnnotationCount();
    std::vector<std::int64_t> debugBgImageTags();
    bool isBlankCanvasDebug();

    // --- Zoom and fit (centred on the framed canvas's centre)
    // A zoom step (5 %...1000 %) leaves fit mode; `fit` enters it and fits.
    void performZoom(ZoomSteps::Action action);
    // In fit mode: the framed canvas fits the visible area; outside it nothing happens.
    void applyFit();
    // The fit asked for once a shown window has its final size: nothing is done (and nothing
    // drawn again) when the visible area and the canvas are those of the last fit.
    void refitIfViewportChanged();
    // The zoom pill shows the magnification in percent.
    void updateZoomLabel();
    // The control server's exact zoom; fit mode is left as it is (see ZoomSteps::debugFactor).
    void debugZoom(double factor);
    // The control server's key equivalent: the key takes a typed key's route through the window.
    bool debugKeyEquivalent(const QString &chars, Qt::KeyboardModifiers mods);
    // The zoom pill's menu, built anew from the zoom state on each click.
    void showZoomMenu();
    // A level of the zoom menu: leaves fit mode, magnifies to percent / 100 about the framed
    // canvas's centre and gives the canvas the keyboard back.
    void zoomToPercent(int percent);
    // A live magnification (Ctrl+wheel, pinch): its start leaves fit mode, its end brings the
    // label and the canvas's workspace up to date.
    void liveMagnifyStarted();
    void liveMagnifyEnded();
    // The fading scrollers of the inspector and the history sidebar.
    ScrollerFade *scrollerFade() const { return scrollerFade_; }
    bool isFitMode() const { return state_.window.isFitMode; }
    double magnification() const;
    PulldownPill *zoomButton() const { return zoomButton_; }
    // The edited mark of the window and the history row's badge.
    void refreshEditedMark();

    // --- Side panel and the parts of the editor the canvas wiring reaches through hooks
    SidePanels &panels() { return *panels_; }
    EditorWiringHooks &wiringHooks() { return wiringHooks_; }
    // Whether the video mode exists yet (the canvas reports while the window is being built).
    bool videoModeBuilt() const { return video_ != nullptr; }
    // The global section with nothing selected, the annotation rows otherwise.
    void showInspectorSide();
    // The document colour panel, then the framing controls, loaded from what the editor shows.
    void syncBackgroundControls();
    // --- Side panels, terminal sessions, the history sidebar and switching documents
    // Copies the panel state into the shell (panel widths, rail, inspector toggle); the open
    // terminal panel mounts its session. `save` writes the panel keys of the user defaults.
    void applyPanelState(bool save);
    // The restored panel state, the terminal width and availability of a new window.
    void restorePanelState();
    // A rail click: the editing panels select, the history and terminal panels toggle.
    void choosePanel(EditorPanel panel);
    // The container of the canvas scroll view and the image bar.
    QWidget *centerContainer() const { return centerContainer_; }
    EditorTerminal &terminal() { return *terminal_; }
    HistorySidebar &historySidebar();
    DocumentSwitch &documentSwitch() { return *documentSwitch_; }
    // The interactive switch of this window to a library file, behind the leave question.
    void requestSwitch(const std::filesystem::path &url);
    void setTerminalOpen(bool open);
    // After the document changed: the pane follows the content key.
    void syncTerminalPane();
    nlohmann::json debugTerminalInfo();
    bool debugUISwitchHistory(int index);
    bool debugSwitchHistory(int index);
    bool debugOpenHere(std::optional<CapturedImage> capture, const std::filesystem::path &url);
    void debugPrepareLeaveContent();

    // --- Long exports: the progress sheet and the sound they mix (main thread)
    // Opens the sheet ("動画を書き出し中…" without a title); nothing while one is shown.
    void showExportProgress(const std::optional<QString> &title = std::nullopt);
    void updateExportProgress(double fraction);
    // Closes the sheet; every export calls it when it ends, in any way.
    void endExportProgress();
    // The sheet's キャンセル: the running export is asked to stop.
    void exportCancelPressed();
    bool exportCancelRequested() const;
    ExportProgressPanel &exportProgress();
    // The clips every movie export mixes, with final volumes.
    std::vector<AudioClip> effectiveAudioClips() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow(const CapturedImage &image);
    // The inspector, or while the panels wait (showPictureFirstInNextWindow) an empty stand-in
    // that leaves the panel host's colour showing.
    QWidget *buildInspectorOrStandIn();
    // Takes the picture-first request, when one is waiting, for this window.
    void takePictureFirstRequest();
    // An empty, unpainted stand-in for a side panel not built yet: the panel host under it
    // shows the panels' colour.
    static QWidget *panelStandIn(const char *name);
    // The history sidebar and the canvas's keys that go to it.
    void buildHistorySidebar();
    // The floating, fading scrollers of the inspector's column and of the history sidebar.
    void watchInspectorScrollers();
    void watchHistoryScrollers();
    QWidget *buildHeader();
    QWidget *buildCenter();
    QWidget *buildInspector();
    void buildAnnotationInspector();
    QWidget *buildFramingInspector();
    // The annotation rows, once built, go into the inspector's stack and are brought up to date;
    // video mode's keyframe bar is made with them, below the header's hair.
    struct InspectorStack {
        QScrollArea *scroll;
        QWidget *doc;
        QVBoxLayout *stack;
        QWidget *headerRow, *hair;
        ObjectPicker *picker;
        QWidget *pickerSection;
        EditorTrackSummary *trackSummary;
    };
    void placeAnnotationRows(const InspectorStack &at);
    // The annotation rows are built after the window's first frame, or before at their first need.
    void buildAnnotationRowsAfterFirstFrame();
    void buildAnnotationRowsNextTurn();
    // While a movie loads, the rows not built yet wait; the release builds them at once.
    void holdAnnotationRows(bool held);
    void installCanvas(CanvasView *canvas);
    void wireCanvas();
    void buildSidePanels(QWidget *terminalHost);
    // Magnification `m` within [lo, hi], keeping the framed canvas's centre still.
    void setMagnificationCentred(double m, double lo, double hi);
    // The canvas re-applies its workspace frame, redraws and tells its chrome.
    void refreshCanvasAfterZoom();
    // The zoom pill's menu, live magnification and the fading scrollers.
    void installZoomControls();
    void installDocumentHooks();
    void installVideoMode();
    // The window's look for a video or an image (see VideoMode::Hooks::setVideoChrome).
    void setVideoChrome(bool video);
    void applyInitialFraming(bool blank, QSizeF pointSize);
    void registerAndShow();
    void installObservers();
    void setInspectorSymbol(const QString &symbol);
    void showInspectorIcon(const QPixmap &icon);
    void hideWindow();
    bool handleCloseRequest();
    void reallyClosed();
    CloseActions closeActions();

    std::uint64_t serial_;
    EditorState state_;
    // What the last fit was made for: the visible area, the canvas and the magnification.
    struct FitInputs {
        QSize viewport;
        QSizeF canvas;
        double magnification = 0;
        bool operator==(const FitInputs &) const = default;
    };
    std::optional<FitInputs> lastFit_;
    std::optional<FitInputs> currentFitInputs() const;
    EditorDocument document_;
    EditorKeyWindow *window_ = nullptr;
    CanvasView *canvas_ = nullptr;
    CanvasScrollView *scroll_ = nullptr;
    EditorShellView *shell_ = nullptr;
    FillView *headerBar_ = nullptr;
    FillView *imageBottomBar_ = nullptr;
    std::unique_ptr<EditorToolPills> pills_;
    EditorToolStrip *toolStrip_ = nullptr;
    EditorActionButton *doneButton_ = nullptr;
    PulldownPill *savePill_ = nullptr;
    PulldownPill *zoomButton_ = nullptr;
    ScrollerFade *scrollerFade_ = nullptr;
    std::optional<HtmlNestedHooks> htmlNested_;
    EditorIconButton *inspectorToggle_ = nullptr;
    QLabel *inspectorTitle_ = nullptr;
    QLabel *inspectorSubtitle_ = nullptr;
    AnnotationInspector *inspector_ = nullptr;
    bool annotationRowsHeld_ = false;
    FramingInspector *framing_ = nullptr;
    InspectorModeController *modeController_ = nullptr;
    SidePanels *panels_ = nullptr; // a child of the shell
    EditorWiringHooks wiringHooks_;
    std::unique_ptr<CaptureHistory> captureHistory_;
    std::unique_ptr<EditorFullScreen> fullScreen_;
    std::unique_ptr<EditorTerminal> terminal_;
    std::unique_ptr<HistorySidebar> historySidebar_;
    std::unique_ptr<DocumentSwitch> documentSwitch_;
    std::unique_ptr<ExportProgressPanel> exportProgress_;
    std::unique_ptr<VideoMode> video_;
    std::vector<std::uint64_t> observers_;
    QPointer<QWidget> centerContainer_;
    QLabel *inspectorIcon_ = nullptr;
    bool reallyClosing_ = false;
    bool closed_ = false;
    // The inspector and the history sidebar wait for the turn after the first frame
    // (showPictureFirstInNextWindow);
    // until then input to the window builds it first (the guard).
    bool panelsPending_ = false;
    QObject *panelsInputGuard_ = nullptr;
    std::vector<std::function<void()>> whenPanelsBuilt_;
};

} // namespace pictavo
