/*
 * Carries out the control commands on editor windows by turning them into calls on a window's
 * canvas, inspectors, sidebars, terminal and video mode. The host takes an editor from the
 * registry or makes a new one, and adapterFor() wraps it in an Adapter, one for each editor, kept
 * in adapters_. An Adapter holds its editor weakly and caches the object ids of the canvas shown.
 * Where an inspector or window is absent, the calls that check for it do nothing or give an empty
 * answer. Exports are started through an Adapter, while their outcome is asked for through the
 * host.
 */
#include "app/EditorCommandHost.h"
#include "app/EditorCommandHostVideo.h"

#include "app/EditorCommandHostMedia.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "editor/document/DocumentExport.h"
#include "editor/framing/FramingApply.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/StylePresetActions.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/SidebarFrame.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CloseDecision.h"
#include "editor/window/EditorControlHooks.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/InspectorCommands.h"
#include "editor/window/SmartObjectOpening.h"
#include "editor/wiring/SidePanels.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/AtomicFile.h"
#include "video/playback/VideoTrack.h"

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <limits>

namespace pictavo {

// The video hooks live in EditorVideoHooks (EditorCommandHostVideo.cpp).
class EditorCommandHost::Adapter : public EditorVideoHooks {
public:
    explicit Adapter(AnnotationEditor *editor) : editor_(editor) {}

    // Null once the editor is destroyed; adapterFor() and setCommandTarget() rely on this to
    // recognise a dead adapter.
    AnnotationEditor *editor() const override { return editor_; }

    // Needs a living editor with a canvas, which adapterFor() checks before it hands out an
    // adapter. The calls below that go straight to the canvas rest on the same condition.
    CanvasView &canvas() override { return *editor_->canvas(); }
    ObjectIds &objectIds() override {
        CanvasView *shown = editor_->canvas();
        // The ids belong to one canvas's document. They are kept between commands while that
        // canvas is shown and made anew when the editor shows another one.
        if (!ids_ || idsCanvas_ != shown) {
            ids_ = std::make_unique<ObjectIds>(shown->document());
            idsCanvas_ = shown;
        }
        return *ids_;
    }
    std::string terminalContentKey() const override { return editor_->terminalContentKey(); }
    void debugToggleTerminal() override {
        editor_->setTerminalOpen(!editor_->state().window.terminalOpen);
    }
    nlohmann::json debugCurrentFileInfo() override { return editor_->debugCurrentFileInfo(); }
    nlohmann::json debugTerminalInfo() override { return editor_->debugTerminalInfo(); }
    std::string debugPrimaryVideoPath() override { return editor_->debugPrimaryVideoPath(); }
    void debugDone() override { editor_->debugDone(); }
    void debugSelectTool(std::int64_t raw) override { editor_->debugSelectTool(raw); }
    // Null when the editor has no inspector, so the caller has to test it.
    StylePresetGrids *debugPresetGrids() override {
        return editor_->inspector() ? editor_->inspector()->presetGrids() : nullptr;
    }
    void debugOpenGradientPicker(bool fill) override {
        if (AnnotationInspector *in = editor_->inspector())
            in->openGradientPicker(fill ? AnnotationInspector::GradientTarget::fill
                                        : AnnotationInspector::GradientTarget::stroke,
                                   std::nullopt);
    }
    void debugSyncObjectControls() override {
        if (editor_->inspectorMode())
            editor_->inspectorMode()->syncObjectControls();
    }
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace) override {
        return editor_->debugImportAnnotations(path, replace);
    }
    // Video mode is not part of this build: the clip duration stays unbounded.
    void debugSyncKeyframeDuration() override {}
    bool debugApplyAnnoPresetNamed(const std::string &name, std::int64_t index) override {
        return StylePresetActions(*editor_->canvas())
            .debugApplyAnnoPresetNamed(QString::fromStdString(name), index);
    }
    void debugFixCanvas(std::optional<double> width, std::optional<double> height, double alignX,
                        double alignY) override {
        // The size is set before the card is moved, so that the alignment is applied to the canvas
        // at its new size.
        CanvasView &canvas = *editor_->canvas();
        canvas.setBgFixedSize(width, height);
        FramingApply(canvas).debugMoveCard(alignX, alignY, 0, 0);
    }
    bool debugExport(const std::string &path, bool selectionOnly) override {
        return editor_->debugExport(path, selectionOnly);
    }
    std::optional<QSize> debugExportReducedTo() override {
        return DocumentExport::reducedExportSize(*editor_->canvas());
    }
    bool debugExportEditable(const std::string &path) override {
        return editor_->debugExportEditable(path);
    }
    bool debugWindowImage(const std::string &path) override {
        return editor_->debugWindowImage(path);
    }
    void debugQuickSave() override { editor_->debugQuickSave(); }
    void debugClose() override { editor_->debugClose(); }
    bool hasTerminalSession() override { return editor_->hasTerminalSession(); }
    nlohmann::json debugFullScreenInfo() override { return editor_->debugFullScreenInfo(); }
    void debugToggleFullScreen() override { editor_->debugToggleFullScreen(); }
    nlohmann::json debugFullScreenConfig(const nlohmann::json &args) override {
        return editor_->debugFullScreenConfig(args);
    }
    bool debugOpenHere(const std::string &path, const CapturedImage &image) override {
        // Asked before anything is loaded: if leaving the present document is cancelled, it stays
        // open and the command gets false.
        if (editor_->resolveLeaving() == LeaveResolution::cancelled)
            return false;
        editor_->loadCapture(image, std::filesystem::path(path), true);
        return true;
    }
    // Sets the same fixed size as debugFixCanvas() but does not move the card.
    void debugSetCanvasSize(std::optional<double> width, std::optional<double> height) override {
        editor_->canvas()->setBgFixedSize(width, height);
    }
    void debugSyncInspector() override {
        if (FramingInspector *framing = editor_->framingInspector())
            framing->syncControls();
    }
    nlohmann::json debugFramingState() override {
        FramingInspector *framing = editor_->framingInspector();
        // Without a framing inspector the answer is an empty object rather than a JSON null, so a
        // caller can look up keys in it.
        return framing ? framing->debugFramingState() : nlohmann::json::object();
    }
    std::vector<std::int64_t> debugBgImageTags() override { return editor_->debugBgImageTags(); }
    void debugSetInspectorTab(std::int64_t index) override {
        InspectorCommands::setTab(*editor_, index);
    }
    void debugOpenColorWell(std::int64_t index) override {
        InspectorCommands::openColorWell(*editor_, index);
    }
    std::optional<InspectorViews> debugInspectorViews() override {
        if (!editor_->window())
            return std::nullopt;
        return EditorControlHooks::inspectorViews(*editor_);
    }
    QWidget *debugWindow() override { return editor_->window(); }
    QWidget *debugKeyReceiver() override {
        QWidget *window = editor_->window();
        if (!window)
            return nullptr;
        // The child that has, or would get, the window's keyboard focus. When there is none the
        // keys go to the canvas, so the result is null only without a window.
        QWidget *focus = window->focusWidget();
        return focus ? focus : static_cast<QWidget *>(editor_->canvas());
    }
    nlohmann::json debugFitState() override { return EditorControlHooks::debugFitState(*editor_); }
    void debugToggleSidebar() override { editor_->panels().toggleSidebar(); }
    void debugToggleInspector() override { editor_->panels().toggleInspector(); }
    void debugZoom(double factor) override { editor_->debugZoom(factor); }
    bool debugSwitchHistory(std::int64_t index) override {
        // The range check comes first, because the editor takes an int and the conversion must not
        // change the index.
        return fitsRowIndex(index) && editor_->debugSwitchHistory(int(index));
    }
    bool debugUISwitchHistory(std::int64_t index) override {
        return fitsRowIndex(index) && editor_->debugUISwitchHistory(int(index));
    }
    void debugRequestSwitch(const std::string &path) override {
        editor_->requestSwitch(std::filesystem::path(path));
    }
    void debugSetSidebarMode(bool cloud) override {
        editor_->historySidebar().frame().debugSetSidebarMode(cloud);
    }
    bool debugEasingCurveShot(const std::string &path) override {
        AnnotationInspector *inspector = editor_->inspector();
        // The row may be missing even when there is an inspector; either case gives false and
        // writes nothing.
        QWidget *curve = inspector ? inspector->rows().get("easingCurve") : nullptr;
        return curve && writeEasingCurveShot(*curve, path);
    }

    // HTML objects.
    void debugEditSmartObject(std::int64_t index) override {
        if (fitsRowIndex(index))
            editSmartObject(*editor_, int(index));
    }
    VideoObjectPlacement addVideoObjectAt(const std::filesystem::path &path, QPointF at) override {
        CanvasView &canvas = *editor_->canvas();
        // addVideoObject() is judged by its effect: the annotation count is compared before and
        // after. If it grows from 3 to 4, the new object is the last one and index 3 is returned;
        // if it does not grow, the answer is -1 with the reason.
        const std::size_t before = canvas.document().annotations().size();
        canvas.addVideoObject(path, at);
        const std::size_t after = canvas.document().annotations().size();
        if (after <= before)
            return {-1, "the movie gave no frame to show"};
        return {std::int64_t(after) - 1, {}};
    }
    void debugResetLiveObj(std::int64_t index) override {
        // The qualified name reaches the free function, which this member of the same name would
        // otherwise hide.
        pictavo::debugResetLiveObj(*editor_, index);
    }
    void debugReseekPausedVideo() override {
        VideoMode &video = editor_->videoMode();
        // Seeks to the time the track already has, so the position stays the same. A playing track
        // is left alone, and so is an editor without a track.
        if (VideoTrack *track = video.track(); track && !track->isPlaying())
            video.debugVideoSeek(track->currentTime);
    }

    // --- Video export, video objects and the still-to-movie export (EditorCommandHostMedia).
    std::optional<std::int64_t> debugAddVideoObject(const std::string &path,
                                                    QPointF centre) override {
        return EditorCommandHostMedia::addVideoObject(*editor_, path, centre);
    }
    bool debugReplaceVideoObject(std::int64_t index, const std::string &path) override {
        return EditorCommandHostMedia::replaceVideoObject(*editor_, index, path);
    }
    void debugExportImageAsVideo() override {
        EditorCommandHostMedia::exportImageAsVideo(*editor_);
    }
    // --- Video mode's exports, sound, look and snapshots.
    static std::optional<QString> qPath(const std::optional<std::string> &path) {
        // An absent path stays absent instead of becoming an empty string, so the callee can tell
        // "none given" from a given one.
        if (!path)
            return std::nullopt;
        return QString::fromStdString(*path);
    }
    void debugStartVideoBake(const std::optional<std::string> &outputPath) override {
        editor_->videoMode().exports().debugStartVideoBake(qPath(outputPath));
    }
    void exportVideoGIF(const std::optional<std::string> &outputPath,
                        std::optional<std::pair<double, double>> range, double fps,
                        double maxWidth) override {
        // The width arrives as a double and is rounded to the nearest whole pixel, not cut off:
        // 799.6 becomes 800.
        editor_->videoMode().exports().exportVideoGIF(qPath(outputPath), range, fps,
                                                      int(std::lround(maxWidth)), false);
    }
    double debugOutputDuration() override {
        // A negative duration is reported as 0.
        return std::max(editor_->videoMode().debugOutputDuration(), 0.0);
    }
    nlohmann::json debugAudioMix() override {
        nlohmann::json mix = editor_->videoMode().debugAudioMix();
        // Video mode names the clips by index only; the id that the other object commands use is
        // added here. Each entry must have an "index", since at() throws without one.
        if (auto clips = mix.find("clipAudio"); clips != mix.end())
            for (nlohmann::json &clip : *clips)
                clip["id"] = objectIds().debugUID(clip.at("index").get<std::int64_t>());
        return mix;
    }
    nlohmann::json debugSetMasterVolume(double volume) override {
        return editor_->videoMode().debugSetMasterVolume(volume);
    }
    nlohmann::json debugSetClipAudio(const ClipAudioChange &c) override {
        return editor_->videoMode().debugSetClipAudio(c.indices, c.volume, c.muted, c.solo,
                                                      c.fadeIn, c.fadeOut, c.on);
    }
    nlohmann::json debugAudioClips() override { return editor_->videoMode().debugAudioClips(); }
    double debugMixerLevel(std::int64_t clip, double t) override {
        return editor_->videoMode().debugMixerLevel(clip, t);
    }
    void debugAnalyzeAudio(double from, double to,
                           std::function<void(nlohmann::json)> completion) override {
        editor_->videoMode().debugAnalyzeAudio(from, to, std::move(completion));
    }
    void debugSetVolumeEnvelope(const std::vector<std::vector<double>> &points) override {
        editor_->videoMode().setBaseVolumeEnvelope(points);
    }
    void debugSetBaseAudio(std::optional<bool> muted, std::optional<double> volume) override {
        editor_->videoMode().debugSetBaseAudio(muted, volume);
    }
    nlohmann::json debugAddAudioClip(const std::string &path, double start,
                                     std::optional<double> volume, std::optional<double> fadeIn,
                                     std::optional<double> fadeOut) override {
        return editor_->videoMode().debugAddAudioClip(QString::fromStdString(path), start, volume,
                                                      fadeIn, fadeOut);
    }
    nlohmann::json debugSetAudioClip(std::int64_t index, const nlohmann::json &opts) override {
        return editor_->videoMode().debugSetAudioClip(index, opts);
    }
    nlohmann::json debugDeleteAudioClip(std::int64_t index, bool ripple) override {
        return editor_->videoMode().debugDeleteAudioClip(index, ripple);
    }
    void debugSetVideoAspect(double ratio) override {
        EditorCommandHostMedia::setVideoAspect(*editor_, ratio);
    }
    void debugSetVideoColor(const VideoColorChange &c) override {
        std::optional<std::vector<std::vector<double>>> curve;
        // An absent curve stays absent, while an empty one is passed on as a present, empty list.
        // The points (0, 0) and (0.5, 0.7) become [[0, 0], [0.5, 0.7]].
        if (c.curve) {
            curve.emplace();
            for (const auto &[x, y] : *c.curve)
                curve->push_back({x, y});
        }
        editor_->videoMode().debugSetVideoColor(c.brightness, c.contrast, c.saturation,
                                                c.temperature, curve);
    }
    std::optional<Snapshot> debugVideoSnapshot(std::optional<double> seekTo, bool refreshObjects,
                                               const std::optional<std::string> &path) override {
        VideoMode &video = editor_->videoMode();
        // Outside video mode there is nothing to picture, so the answer is empty and no seek is
        // made.
        if (!video.isVideoMode())
            return std::nullopt;
        // The order matters: seek first, then refresh the video objects' frames for that time,
        // then take the picture that shows both.
        if (seekTo)
            video.debugVideoSeek(*seekTo);
        if (refreshObjects)
            video.debugRefreshVideoObjectFrames();
        const std::optional<std::filesystem::path> written = video.videoSnapshot(qPath(path));
        if (!written)
            return std::nullopt;
        // The transparency flag describes the latest snapshot, so it is read only after
        // videoSnapshot() has succeeded.
        return Snapshot{written->string(), video.lastSnapshotHadTransparency()};
    }
    void debugRequestExportCancel() override {
        EditorCommandHostMedia::requestExportCancel(*editor_);
    }

private:
    // The curve editor drawn at 244 x 190 points (at the window's pixel ratio) into a PNG at
    // `path`, written atomically; the inspector's row keeps its own size.
    static bool writeEasingCurveShot(QWidget &curve, const std::string &path) {
        if (path.empty())
            return false;
        // setFixedSize() overwrites both the minimum and the maximum size, so these are kept along
        // with the size itself to be put back after the drawing.
        const QSize kept = curve.size();
        const QSize minimum = curve.minimumSize(), maximum = curve.maximumSize();
        const QSize shot(244, 190);
        curve.setFixedSize(shot);
        const qreal ratio = curve.devicePixelRatioF();
        // The image is counted in device pixels: at a ratio of 2 it is 488 x 380. Setting the
        // ratio on it lets the widget still draw in points and fill it.
        QImage picture(shot * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised pixels, and the render call below leaves out the window
        // background, so whatever the widget does not paint must be cleared first.
        picture.fill(Qt::transparent);
        curve.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // The limits go back before the size: while the fixed size is in force, resize() would be
        // held at 244 x 190.
        curve.setMinimumSize(minimum);
        curve.setMaximumSize(maximum);
        curve.resize(kept);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The PNG is encoded in memory first, so that a failed encoding leaves a file already at
        // `path` untouched.
        if (!picture.save(&buffer, "PNG"))
            return false;
        return writeFileAtomically(std::filesystem::path(path),
                                   std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    // A row index the editor's int can hold; larger ones name no row either.
    static bool fitsRowIndex(std::int64_t index) {
        // Without the upper bound, 4294967296 would typically narrow to 0 and name the first row.
        // Negative indices are refused as well.
        return index >= 0 && index <= std::numeric_limits<int>::max();
    }

    // Weak: Qt clears it when the editor is destroyed, and the adapter never deletes the editor.
    // Most methods use it unchecked, so an adapter must be obtained through the host for each
    // command and not kept.
    QPointer<AnnotationEditor> editor_;
    std::unique_ptr<ObjectIds> ids_;
    // The canvas that ids_ was made for. It is only compared with the canvas shown and never
    // dereferenced, so it may outlive its canvas.
    const CanvasView *idsCanvas_ = nullptr;
};

// Constructor and destructor are defined here, where Adapter is complete: the unique_ptr elements
// of adapters_ cannot be destroyed with an incomplete type.
EditorCommandHost::EditorCommandHost() = default;
EditorCommandHost::~EditorCommandHost() = default;

// Gives the one adapter of an editor, or null when there is no editor or it has no canvas. The map
// is keyed by address, and a new editor may get the address of a destroyed one; sweeping first
// keeps it from inheriting a dead adapter. The host owns the result, which lives until a later
// call finds its editor gone.
CommandEditor *EditorCommandHost::adapterFor(RegisteredEditor *registered) {
    // Adapters of editors that have gone since the last command go with them.
    for (auto it = adapters_.begin(); it != adapters_.end();)
        it = it->second->editor() ? std::next(it) : adapters_.erase(it);
    AnnotationEditor *editor = AnnotationEditor::from(registered);
    if (!editor || !editor->canvas())
        return nullptr;
    std::unique_ptr<Adapter> &slot = adapters_[editor];
    // The lookup above inserts an empty slot for an editor not seen before; it is filled at once,
    // so that the loops over adapters_ find no null entry.
    if (!slot)
        slot = std::make_unique<Adapter>(editor);
    return slot.get();
}

CommandEditor *EditorCommandHost::debugCurrent() {
    return adapterFor(EditorRegistry::shared().debugCurrent());
}

CommandEditor *EditorCommandHost::editorForTerminalSession(const std::string &sessionId) {
    return adapterFor(EditorRegistry::shared().editorForTerminalSession(
        sessionId, TerminalSessionRegistry::shared()));
}

// Goes back from an adapter to its editor by searching the map. A null or unknown target, or one
// whose editor is gone, matches nothing, and the registry's command target is then cleared.
void EditorCommandHost::setCommandTarget(CommandEditor *target) {
    RegisteredEditor *registered = nullptr;
    for (const auto &[editor, adapter] : adapters_)
        if (adapter.get() == target && adapter->editor())
            registered = adapter->editor();
    EditorRegistry::shared().commandTarget = registered;
}

CommandEditor *EditorCommandHost::presentImage(const std::string &path,
                                               const CapturedImage &image) {
    (void)path; // the image carries its source file
    // present() hands back no editor here, so the result is whichever editor the registry names as
    // current afterwards.
    AnnotationEditor::present(image);
    return debugCurrent();
}

CommandEditor *EditorCommandHost::openInNewEditor(const std::string &path,
                                                  const CapturedImage &image) {
    // Unlike presentImage(), this wraps exactly the editor just made, without asking the registry
    // which one is current.
    return adapterFor(AnnotationEditor::makeEditorRestoring(image, std::filesystem::path(path)));
}

CommandEditor *EditorCommandHost::openTestImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage is null for a size that is not positive or too large to allocate; the command then
    // gets null and no editor is made.
    if (image.isNull())
        return nullptr;
    image.fill(QColor::fromRgbF(0.30f, 0.38f, 0.30f));
    return adapterFor(new AnnotationEditor(CapturedImage(image, QSizeF(width, height))));
}

CommandEditor *EditorCommandHost::openBlankCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return nullptr;
    // The fill is needed, because a new QImage's pixels are uninitialised and would show as noise.
    image.fill(Qt::transparent);
    return adapterFor(new AnnotationEditor(CapturedImage(image, QSizeF(width, height), true)));
}

std::optional<nlohmann::json> EditorCommandHost::debugVideoBake() {
    nlohmann::json status = VideoExports::status();
    // Empty while no bake has finished, and also when the status has no "done" entry. A result
    // therefore already means finished, which is why the key is dropped from it.
    if (!status.value("done", false))
        return std::nullopt;
    status.erase("done");
    return status;
}

double EditorCommandHost::debugVideoBakeProgress() {
    return VideoExports::progress().load();
}

std::optional<nlohmann::json> EditorCommandHost::debugImageVideoExport() {
    // Takes no editor: the state of this export is shared by the whole process, so the answer does
    // not depend on the current window.
    return EditorCommandHostMedia::imageVideoExport();
}

void EditorCommandHost::clearImageVideoExport() {
    EditorCommandHostMedia::clearImageVideoExport();
}

int EditorCommandHost::editorCount() {
    return int(EditorRegistry::shared().editors().size());
}

int EditorCommandHost::heldEditorCount() {
    return int(EditorRegistry::shared().heldEditors().size());
}

} // namespace pictavo
