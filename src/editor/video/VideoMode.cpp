/*
 * Runs a video session in the editor: it swaps the still-image canvas for a video canvas, opens a
 * movie or a blank base, lays the saved project over it and writes the project back.
 * beginVideoMode only starts a load; readyStep finishes it when the track reports ready, then
 * answers whoever waits. track_ is null while no video is shown, and most methods return early on
 * that. state_ holds the sound clips and the mix beside the canvas document, so undo and saving
 * have to gather both. Timeline refreshes are queued and merged, and the editor window is reached
 * through hooks_.
 */
#include "editor/video/VideoMode.h"
#include "foundation/PathText.h"
#include "imaging/PNGBytes.h"

#include "canvas/CanvasView.h"
#include "canvas/painters/ImageObjectPainter.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "editor/document/BuiltInFramings.h"
#include "editor/framing/FramingApply.h"
#include "editor/video/BaseToClip.h"
#include "editor/video/TimelineThumbnails.h"
#include "editor/video/UnreadableProject.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoProjectAssembly.h"
#include "editor/video/VideoProjectRestore.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "html/HTMLRenderer.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "platform/AtomicFile.h"
#include "platform/AudioPeaks.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/MovieReader.h"
#include "platform/NotificationCenter.h"
#include "video/model/VideoProjectStore.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// A size that frameSize gives no value for becomes 640 by 360, so callers get an image they can
// draw.
QImage blackImage(QSizeF size) {
    const auto px = VideoTrack::frameSize(size).value_or(QSize(640, 360));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// Spaces and tabs at either end go; line breaks stay part of the path.
QString trimmedBlanks(const QString &s) {
    // The second loop stops at a, so a text of blanks alone gives an empty string. With two
    // blanks, x and one blank, a ends at 2 and b at 3, and mid(2, 1) is x.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return s.mid(a, b - a);
}

} // namespace

VideoMode::VideoMode(Hooks hooks) : hooks_(std::move(hooks)) {
    installPlayback();
}

// Here the track is stopped and then freed with the other members, without the deleteLater that
// teardownVideoMode uses. Waits still open are answered by the destructor of waiters_.
VideoMode::~VideoMode() {
    if (track_)
        track_->teardown();
}

// The file the edits belong to, which need not be the file being played: once a save has copied
// the movie into the save folder, redirectURL_ names the copy while track_ goes on reading the
// original.
std::optional<fs::path> VideoMode::documentURL() const {
    if (!track_)
        return std::nullopt;
    if (track_->isBlank)
        return blankSaveURL_; // none until the first save
    return redirectURL_ ? redirectURL_ : std::optional<fs::path>(track_->url);
}

bool VideoMode::hasUnsavedEdits() const {
    return track_ && canvas() && revision_.hasUnsavedEdits(canvas()->document().editRevision());
}

void VideoMode::markClean() {
    if (canvas())
        revision_.markClean(canvas()->document().editRevision());
    if (hooks_.documentClean)
        hooks_.documentClean();
}

void VideoMode::rebindTerminal(const QString &oldKey) const {
    if (hooks_.rebindTerminalKey)
        hooks_.rebindTerminalKey(oldKey);
}

void VideoMode::toast(const QString &text, double seconds) const {
    if (hooks_.showToast)
        hooks_.showToast(text, seconds);
    else
        Toast::show(text, seconds);
}

// ------------------------------------------------------------------------ entering and leaving

void VideoMode::enterVideoMode(const fs::path &url, bool force) {
    // Opening the movie already shown changes nothing unless forced. A blank base never counts as
    // already shown, so its project file is loaded again.
    if (!force && track_ && track_->url == url && !track_->isBlank)
        return;
    redirectURL_.reset();
    std::optional<VideoProject> project;
    // A project that cannot be read counts as none here, and url is opened as a plain movie. The
    // unreadable file is dealt with on saving, by keepUnreadableAside.
    try {
        project = VideoProjectStore::load(url);
    } catch (const std::exception &e) {
        DebugLog::log(std::string("video mode: project of ") + url.string() +
                      " not read: " + e.what());
    }
    // Three or more values in blankBase mark a project that has no movie under it. Its own file
    // then becomes the save target, so the next save writes back to where it was opened from.
    if (project && project->blankBase.size() >= 3) {
        blankSaveURL_ = url;
        const VideoProject p = *project;
        // Carries the project already read over to readyStep, which runs later:
        // restoreVideoProjectIfAny has nowhere else to get the project of a blank track from.
        pendingRestore_ = p;
        auto track = std::make_unique<VideoTrack>(p.blankSize(), p.blankDuration(), p.blankColor());
        beginVideoMode(std::move(track));
        return;
    }
    blankSaveURL_.reset();
    beginVideoMode(std::make_unique<VideoTrack>(url));
}

void VideoMode::presentBlankVideo(QSizeF size, double seconds, const Color &color) {
    // With both targets empty, documentURL gives nothing and the first save picks a fresh name in
    // the save folder instead of writing over the last video's file.
    blankSaveURL_.reset();
    redirectURL_.reset();
    beginVideoMode(std::make_unique<VideoTrack>(size, seconds, color));
}

void VideoMode::beginVideoMode(std::unique_ptr<VideoTrack> track) {
    if (track_)
        teardownVideoMode(false);
    state_ = VideoEditState{};
    peaksCache_.clear();
    // The master gain and link group belong to the last video: a movie without a project must
    // not play through the previous one's mix.
    state_.masterVolume = 1;
    state_.baseLinkGroup = 0;
    if (!savedImageCanvas_) {
        // The image canvas is set aside, not deleted: leaving brings it back as it was.
        QScrollArea *scroll = hooks_.scrollView ? hooks_.scrollView() : nullptr;
        // takeWidget hands the widget's ownership to the caller, so the canvas gets the window as
        // its parent until it is installed again. The block is skipped when going from one video
        // to the next, where the canvas on show is a video's.
        if (QWidget *old = scroll ? scroll->takeWidget() : nullptr) {
            old->hide();
            old->setParent(hooks_.window ? hooks_.window() : nullptr);
            savedImageCanvas_ = dynamic_cast<CanvasView *>(old);
        }
    }
    track_ = std::move(track);
    // Answers the waits of older loads with false. The number then travels through onReady and
    // readyStep to fulfillVideoReady, so that only waits made for this load hear true.
    const std::int64_t generation = waiters_.beginLoad();
    holdInspectorBuild(true);
    // A black canvas of 640 by 360 fills the place until readyStep swaps in one of the track's own
    // size. track_ has to be set by now, because the swap reads its time and its blank flag.
    swapToVideoCanvas(CapturedImage(blackImage(QSizeF(640, 360)), QSizeF(640, 360)), std::nullopt);
    if (!track_->isBlank)
        showLoadingOverlay();

    // The callbacks live in the track, which can outlast its turn as the current one and is
    // deleted late. The guarded pointers turn null when their object is destroyed, so a late
    // callback does nothing.
    const QPointer<VideoMode> self(this);
    VideoTrack *raw = track_.get();
    const QPointer<VideoTrack> weakTrack(raw);
    track_->onReady = [self, weakTrack, generation] {
        if (self && weakTrack)
            self->readyStep(weakTrack.data(), generation);
    };
    track_->onFrame = [self](double t, double sourceTime, std::optional<QImage> image) {
        if (self)
            self->onTrackFrame(t, sourceTime, std::move(image));
    };
    track_->onPlayStateChanged = [self] {
        if (!self)
            return;
        self->updateGPUPlayback(false);
        // The play button shows what a click does next: pause while playing.
        if (self->bar_ && self->track_)
            self->bar_->updatePlayButtonIcon(self->track_->isPlaying());
    };
    buildVideoBar();
    if (hooks_.setVideoChrome)
        hooks_.setVideoChrome(true);
    // A refresh queued before the bar was built is done right now. Clearing the flag makes the
    // queued call return without refreshing a second time.
    if (timelineSyncScheduled_) {
        timelineSyncScheduled_ = false;
        syncVideoTimelineNow();
    }
    if (hooks_.syncTerminalPane)
        hooks_.syncTerminalPane();
}

// Finishes a load, and the order matters: the project is restored before the base is converted,
// because the conversion is decided by the restored clips, trims and hidden flag, and markClean
// comes after both, so that loading does not show up as unsaved edits.
void VideoMode::readyStep(VideoTrack *track, std::int64_t generation) {
    if (track != track_.get() || editorClosing_)
        return; // a superseded load or a closed window: its waiters were released already
    readBaseClipStripAhead();
    // If the first frame cannot be read, a black one of the track's size takes its place and the
    // load still completes. No PNG is started for it, nor for a blank track.
    std::optional<QImage> first = track->frameAccurate(0);
    const QImage frame = first && !first->isNull() ? *first : blackImage(track->size);
    if (first && !first->isNull() && !track->isBlank)
        firstFramePNG_ = PendingPNG::start(*first);
    swapToVideoCanvas(CapturedImage(frame, track->size), frame);
    restoreVideoProjectIfAny();
    // The inspector's rows held while the movie loaded are built now, while the still encodes
    // on its own thread: the frame below is drawn with them, not followed by them.
    holdInspectorBuild(false);
    syncVideoColorSliders();
    // The conversion makes the filmstrip of the movie it hides; without it the base's is made.
    const bool converted =
        track_ && !track_->timeline.baseHidden && convertBaseVideoToClip(false, true);
    // The early PNG is meant for the conversion just above, which may have been skipped or
    // refused, so it is let go either way.
    firstFramePNG_ = {};
    markClean();
    if (!converted)
        generateVideoThumbnails();
    removeLoadingOverlay();
    // The loading's decoders and the frames they went through are let go by now: the pages
    // they freed go back to the system once the first frames have been drawn.
    if (hooks_.relieveMallocPressure)
        hooks_.relieveMallocPressure(2.0);
    // The hook is moved out and the member cleared before the call, so it runs once and may itself
    // set a new readyHook_ without having it wiped afterwards.
    if (readyHook_) {
        auto hook = std::move(readyHook_);
        readyHook_ = nullptr;
        hook();
    }
    // What waits for the ready step hears it once the timeline's sync queued above has run:
    // it finds the timeline as the loading left it.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<VideoMode>(this), generation] {
            // A newer load may have begun before this runs. Fulfilling the captured number leaves
            // that load's waits alone: with 3 fulfilled and 4 current, isReady tests 3 >= 4 and
            // stays false.
            if (self)
                self->waiters_.fulfillVideoReady(generation);
        },
        Qt::QueuedConnection);
}

void VideoMode::editorClosing() {
    if (editorClosing_)
        return;
    // Set before the waits are released, so that a completion already finds the editor closing.
    // beginLoad starts no movie here: it raises the generation, which answers the open waits with
    // false, and readyStep returns early from now on, so the new number is not fulfilled.
    editorClosing_ = true;
    waiters_.beginLoad();
}

void VideoMode::awaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) {
    waiters_.await(timeoutSeconds, isVideoMode(), std::move(done));
}

void VideoMode::swapToVideoCanvas(const CapturedImage &base, std::optional<QImage> initialFrame) {
    auto *canvas = new CanvasView(base);
    CanvasDocument &doc = canvas->document();
    doc.videoTime = track_ ? track_->currentTime : 0.0;
    canvas->viewState().videoFrameOverride = initialFrame ? *initialFrame : base.cgImage;
    doc.videoBlankChecker = track_ && track_->isBlank;
    canvas->viewState().videoTransparencyChecker = true;
    const auto defaultDuration = Defaults::standard().number("videoAnnotationDefaultDuration");
    // A missing, zero or negative setting falls back to 2 seconds, so a new annotation does not
    // get an empty time window.
    doc.videoDefaultDuration = defaultDuration && *defaultDuration > 0 ? *defaultDuration : 2.0;

    QWidget *window = hooks_.window ? hooks_.window() : nullptr;
    QWidget *focused = window ? window->focusWidget() : nullptr;
    const bool wasOldCanvas = focused && focused == this->canvas();
    // Unlike the other hooks in this code, installCanvas is called without a test for being set:
    // the owner has to supply it before a video is entered.
    hooks_.installCanvas(canvas);
    DebugLog::log(std::string("swapToVideoCanvas firstResponder=") +
                  (focused ? focused->metaObject()->className() : "nil") +
                  " wasOldCanvas=" + (wasOldCanvas ? "true" : "false"));
    // The new canvas takes the focus only from nothing, from the window itself or from the canvas
    // it replaces. A text field or terminal the user is typing in keeps it while the movie loads.
    if (!focused || wasOldCanvas || focused == window) {
        canvas->setFocus(Qt::OtherFocusReason);
        DebugLog::log("swapToVideoCanvas → focus transferred to new canvas");
    }
    // Each swap starts from the neutral framing, with the background fixed to the size of the
    // base. A project's own framing is laid over this later, which is why readyStep swaps first
    // and restores second.
    FramingApply(*canvas).applyFraming(BuiltInFramings::neutralFraming(false));
    canvas->setBgFixedSize(base.pointSize.width(), base.pointSize.height());
    if (hooks_.applyFit)
        hooks_.applyFit();
}

void VideoMode::holdInspectorBuild(bool held) {
    // Only changes reach the hook, so teardownVideoMode can release the hold without knowing
    // whether one was taken.
    if (held == inspectorHeld_)
        return;
    inspectorHeld_ = held;
    if (hooks_.holdInspectorBuild)
        hooks_.holdInspectorBuild(held);
}

void VideoMode::showLoadingOverlay(const std::optional<QString> &text) {
    // The canvas area's one loading cover: a cover shown already only changes its text.
    QScrollArea *scroll = hooks_.scrollView ? hooks_.scrollView() : nullptr;
    QWidget *host = scroll ? scroll->viewport() : nullptr;
    if (!host)
        return;
    loadingOverlay_ =
        CanvasLoadingCover::cover(host, text ? *text : LE(QString::fromUtf8("読み込み中…")));
}

void VideoMode::removeLoadingOverlay() {
    // Null means no cover is up, as for a blank track, so both readyStep and teardownVideoMode can
    // call this freely.
    if (loadingOverlay_)
        CanvasLoadingCover::remove(loadingOverlay_->parentWidget());
    loadingOverlay_ = nullptr;
}

void VideoMode::exitVideoMode() {
    if (!track_)
        return;
    if (hooks_.relieveMallocPressure)
        hooks_.relieveMallocPressure(1.0);
    // The save targets are cleared here and not in teardownVideoMode: beginVideoMode calls that
    // too, after enterVideoMode has already set blankSaveURL_ for the video about to open, and
    // clearing it there would lose the new target.
    blankSaveURL_.reset();
    redirectURL_.reset();
    teardownVideoMode(true);
    syncVideoColorSliders();
    if (hooks_.setVideoChrome)
        hooks_.setVideoChrome(false);
    if (hooks_.syncTerminalPane)
        hooks_.syncTerminalPane();
}

// Called with false when another video follows, which leaves the still-image canvas set aside, and
// with true on leaving, which puts it back. The hold, the cover and the bar go first, while the
// track and canvas they belong to still exist.
void VideoMode::teardownVideoMode(bool restoreImage) {
    holdInspectorBuild(false);
    removeLoadingOverlay();
    removeVideoBar();
    if (CanvasView *canvas = this->canvas())
        canvas->viewState().videoObjectFrames.clear();
    refresh_->setLinkActive(false, 0, 1);
    gpu_->teardown();
    live_->clear();
    // The sound previews go with the video: none plays on into the next document.
    audioPreview_.reset();
    audioEngine_.reset();
    mixerChannels_.clear();
    mixerShownKey_.clear();
    if (track_) {
        // After the release below, track_ is null at once although the object lives on until the
        // event loop deletes it, so code that runs from then on sees no video.
        track_->teardown();
        // The track may be inside one of its own callbacks: it goes once that has returned.
        track_.release()->deleteLater();
    }
    if (restoreImage && savedImageCanvas_) {
        CanvasView *image = savedImageCanvas_;
        // Cleared so that the next video sets the still canvas aside again; beginVideoMode skips
        // that step while this member is set.
        savedImageCanvas_ = nullptr;
        hooks_.installCanvas(image);
        image->show();
        if (hooks_.applyFit)
            hooks_.applyFit();
    }
}

// ------------------------------------------------------------------------ restore

bool VideoMode::restoreVideoProjectIfAny() {
    std::optional<VideoProject> project = std::move(pendingRestore_);
    // Moving from an optional leaves it holding an emptied value, not nothing. Without this reset
    // the next load would take that hollow project for its own and not look beside its movie.
    pendingRestore_.reset();
    if (!track_ || !canvas())
        return false;
    if (!project) {
        if (track_->isBlank)
            return false; // a blank base has no movie to have a project beside
        try {
            project = VideoProjectStore::load(track_->url);
        } catch (const std::exception &e) {
            DebugLog::log(std::string("video restore: ") + e.what());
            return false;
        }
        if (!project)
            return false;
    }
    VideoProjectRestore::Environment env;
    env.movie = track_->url;
    env.tempDir = toPath(QDir::tempPath());
    env.clipDir = HTMLRenderer::animClipDirectory();
    // The error-code forms do not throw: a path that cannot be examined counts as not there.
    env.exists = [](const fs::path &p) {
        std::error_code ec;
        return fs::exists(p, ec);
    };
    // copy_options::none refuses to write over an existing target, and any failure comes back as
    // false.
    env.copy = [](const fs::path &from, const fs::path &to) {
        std::error_code ec;
        fs::create_directories(to.parent_path(), ec);
        return fs::copy_file(from, to, fs::copy_options::none, ec);
    };
    // Has to run before the parts of the project are handed out below. Its answer goes on to
    // applyProject.
    const bool gradeMoved = VideoProjectRestore::convert(*project, env);

    CanvasView &canvas = *this->canvas();
    canvas.document().setAnnotations(project->annotations);
    // The indexes come from the project's list but are used on the canvas, so this relies on
    // setAnnotations having just put the same list there.
    for (std::size_t i = 0; i < project->annotations.size(); ++i)
        if (project->annotations[i].clipAudioOn &&
            !project->annotations[i].videoObjectPath.isEmpty())
            ensureClipAudioSource(i);
    VideoProjectAssembly::applyProject(*project, gradeMoved, *track_, state_);
    // The card's place is a position between layers, so it may equal the number of annotations.
    // With 3 annotations a saved 7 becomes 3 and a saved -1 becomes 0.
    canvas.document().framing.cardLayerIndex = std::clamp<std::int64_t>(
        project->cardLayerIndex, 0, std::int64_t(canvas.document().annotations().size()));
    if (project->framing) {
        canvas.document().framing.applyFramingState(*project->framing);
        canvas.refreshCard(CardRefresh::relayout);
        if (hooks_.syncFramingControls)
            hooks_.syncFramingControls();
    }
    // The mixer is built from the sound clips that applyProject has just put into state_, so it
    // cannot come earlier.
    rebuildMixer();
    syncVideoTimeline();
    syncReverseButton();

    const auto missing = VideoProjectRestore::missingSourceNames(
        canvas.document().annotations(), [this](const fs::path &p) {
            // missingSourceNames asks whether a file is there, while both checks answer whether it
            // is missing, hence the negation.
            return !(hooks_.fileMissing ? hooks_.fileMissing(toQString(p))
                                        : ImageObjectPainter::fileMissing(toQString(p)));
        });
    // Missing sources are reported but do not stop the restore: the annotations stay in the
    // document.
    if (!missing.isEmpty())
        toast(VideoProjectRestore::missingSourcesMessage(missing), 6);
    return true;
}

void VideoMode::readBaseClipStripAhead() {
    // Uses the same verdict as convertBaseVideoToClip to foresee the clip it will make, so that
    // the clip's filmstrip can be started early. readyStep calls this before the project is
    // restored, so the guess goes by the track alone.
    if (!track_ || BaseToClip::verdict({track_->isBlank, track_->timeline.baseHidden,
                                        track_->timeline.clips.size(), track_->reversed,
                                        track_->timeline.removedRanges.size()}) !=
                       BaseToClip::Verdict::convert)
        return;
    BaseToClip::Source source;
    source.canvasSize = track_->size;
    source.moviePath = toQString(track_->url);
    source.trimIn = track_->timeline.trimIn;
    source.trimOut = track_->timeline.trimOut;
    thumbnails().readAhead(BaseToClip::clip(source));
}

// Turns the base movie into an ordinary clip among the annotations, hides the base, and returns
// the clip's index, or nothing if the conversion does not apply. Loading calls it with no undo
// record and quiet, so it leaves no selection, no message and no noted edit; a refusal is then
// silent too.
std::optional<std::size_t> VideoMode::convertBaseVideoToClip(bool recordingUndo, bool quiet) {
    if (!track_ || !canvas())
        return std::nullopt;
    const BaseToClip::Verdict verdict = BaseToClip::verdict(
        {track_->isBlank, track_->timeline.baseHidden, track_->timeline.clips.size(),
         track_->reversed, track_->timeline.removedRanges.size()});
    if (verdict != BaseToClip::Verdict::convert) {
        if (!quiet && verdict != BaseToClip::Verdict::nothingToConvert)
            toast(BaseToClip::refusalText(verdict), 2);
        return std::nullopt;
    }
    CanvasView &canvas = *this->canvas();
    CanvasDocument &doc = canvas.document();
    // Recorded before the first change, so that undoing brings back the shown base and its trims
    // together with the old list.
    if (recordingUndo)
        canvas.recordUndo();
    // Copied because trimIn and trimOut are set to 0 further down, while the clip still needs the
    // original window.
    const double in = track_->timeline.trimIn, out = track_->timeline.trimOut;
    std::optional<QByteArray> png;
    if (auto frame = track_->frameAccurate(in)) {
        const QImage still = track_->applyColorAdjust(*frame);
        // The PNG started by readyStep is used if it can be had for this still; otherwise the
        // still is encoded here. If the frame cannot be read at all, the clip is made without a
        // picture.
        png = firstFramePNG_.take(still);
        if (!png)
            png = pngBytes(still);
        // The clip's first drawing shows the picture itself rather than decoding its bytes.
        if (png)
            canvas.objectPictures().adopt(*png, still);
    }
    bool hasAudio = false;
    // An empty movieHasAudio means the track has not found out yet, so the file is opened to look.
    // A file that cannot be opened counts as having no sound.
    if (track_->movieHasAudio) {
        hasAudio = *track_->movieHasAudio;
    } else {
        std::string error;
        const auto reader = MovieReader::open(track_->url, &error);
        hasAudio = reader && reader->hasAudio();
    }

    const auto count = std::int64_t(doc.annotations().size());
    // The clip goes in at the card's place in the layers. With 5 annotations and the card at 2, it
    // becomes number 2 and the former 2 to 4 move up to 3 to 5.
    const auto index = std::size_t(std::clamp<std::int64_t>(doc.framing.cardLayerIndex, 0, count));
    BaseToClip::Source source{
        track_->size,     toQString(track_->url), in, out, png, hasAudio, track_->volume.baseVolume,
        track_->baseMuted};
    std::vector<Annotation> list = doc.annotations();
    list.insert(list.begin() + std::ptrdiff_t(index), BaseToClip::clip(source));
    // The clip brings its own time window: no new-annotation window is stamped on it.
    const std::optional<double> time = doc.videoTime;
    doc.videoTime.reset();
    doc.setAnnotations(std::move(list));
    doc.videoTime = time;
    doc.setSelection({std::int64_t(index)});
    canvas.update();
    if (hasAudio)
        ensureClipAudioSource(index);
    // Sound clips linked to the base lose their link, since the base they were tied to is no
    // longer shown; group 0 means not linked. Clips in other groups keep theirs.
    if (state_.baseLinkGroup != 0) {
        for (AudioClip &clip : state_.audioClips)
            if (clip.linkGroup == state_.baseLinkGroup)
                clip.linkGroup = 0;
        state_.baseLinkGroup = 0;
    }
    // The base stays in the track but hidden, and its trims go to 0 because the clip now carries
    // the window itself.
    track_->timeline.baseHidden = true;
    track_->timeline.trimIn = 0;
    track_->timeline.trimOut = 0;
    track_->pause();
    if (quiet)
        doc.setSelection({});
    rebuildMixer();
    syncVideoTimeline();
    generateVideoThumbnails();
    // A seek to the present time has the frame shown again, now with the base hidden and the clip
    // in its place.
    track_->seek(track_->currentTime);
    if (!quiet) {
        noteEdit();
        toast(QString::fromUtf8("ベース動画をクリップにしました"), 2);
    }
    return index;
}

// ------------------------------------------------------------------------ saving

bool VideoMode::keepUnreadableAside(const fs::path &projectFile) {
    // Saving goes ahead only when this returns true, so an unreadable project that could not be
    // kept is not overwritten. True also covers the case where there was nothing to keep. The
    // message appears once, however many saves follow.
    try {
        const auto aside = UnreadableProject::keepAside(projectFile);
        if (aside && !unreadableToastShown_) {
            unreadableToastShown_ = true;
            toast(LE(QString::fromUtf8("読み込めないプロジェクトを別名で残しました: %@"),
                     toQString(aside->filename())),
                  4);
        }
        return true;
    } catch (const std::exception &e) {
        DebugLog::log(std::string("video save: an unreadable project could not be kept: ") +
                      e.what());
        return false;
    }
}

void VideoMode::writePoster(const fs::path &projectOf, double atTime, bool emptyFrame) {
    if (!track_ || !canvas())
        return;
    // A hidden base gives a clear frame for the annotations to be drawn on. Otherwise the frame at
    // atTime is used, or the one at 0 if that cannot be read. The poster is an extra: when it
    // fails, the save still counts as done.
    std::optional<QImage> frame =
        emptyFrame ? VideoTrack::clearFrame(track_->size) : track_->frameAccurate(atTime);
    if (!frame && !emptyFrame)
        frame = track_->frameAccurate(0);
    if (!frame)
        return;
    const auto rendered = canvas()->renderVideoFrame(atTime, *frame);
    const auto png = rendered ? pngBytes(*rendered) : std::nullopt;
    if (!png)
        return;
    if (!writeFileAtomically(VideoProjectStore::posterURL(projectOf), png->toStdString()))
        DebugLog::log("video save: poster not written for " + projectOf.string());
}

nlohmann::json VideoMode::saveProjectReporting() {
    // Read before anything changes, because the save can move the document to another path. The
    // guard below reports the old key on every way out, and after a copy the hook hears that same
    // key twice.
    const QString oldKey = hooks_.terminalContentKey ? hooks_.terminalContentKey() : QString();
    const auto rebind = qScopeGuard([&] { rebindTerminal(oldKey); });
    if (!track_ || !canvas())
        return {{"ok", false}, {"error", "not video mode"}};
    if (track_->isBlank)
        return saveBlankVideoProject(std::nullopt);

    // A linked video object's movie is saved where it lies: its object reads the project there,
    // so a copy in the save folder would take the edits away from it.
    if (!nested_.linked && !redirectURL_ && !ImageSaver::isInSaveFolder(track_->url)) {
        // substr(1) drops the dot, so a .mp4 movie gives mp4; a movie without an extension is
        // copied as mov.
        const std::string ext = track_->url.has_extension()
                                    ? track_->url.extension().string().substr(1)
                                    : std::string("mov");
        const fs::path copy = ImageSaver::directory() / ImageSaver::filename(ext);
        QString error;
        bool copied = false;
        if (hooks_.copyMovie) {
            copied = hooks_.copyMovie(track_->url, copy, &error);
        } else {
            // copy_file overwrites the error left by create_directories, but if the folder could
            // not be made the copy fails as well and reports its own error.
            std::error_code ec;
            fs::create_directories(copy.parent_path(), ec);
            copied = fs::copy_file(track_->url, copy, fs::copy_options::none, ec);
            error = QString::fromStdString(ec.message());
        }
        if (!copied) {
            toast(LE(QString::fromUtf8("保存先へのコピーに失敗しました: %@"), error), 2);
            return {{"ok", false},
                    {"error", "copy into the save folder failed: " + error.toStdString()}};
        }
        // Kept even if writing the project fails below: the next save then finds redirectURL_ set
        // and uses this copy instead of making another.
        redirectURL_ = copy;
        rebindTerminal(oldKey);
    }
    const fs::path movie = redirectURL_ ? *redirectURL_ : track_->url;
    CanvasView &canvas = *this->canvas();
    VideoProject project = VideoProjectAssembly::assemble(
        canvas.document().annotations(), *track_, state_, canvas.document().framing.cardLayerIndex,
        canvas.document().framing.currentFramingState(), false);
    // Clips made from the base movie still name the original file. In the project being written
    // they are pointed at the copy, so the saved pair does not depend on the original; the
    // annotations on the canvas keep their paths. Both sides are standardized first, so two
    // spellings of one path match.
    if (redirectURL_) {
        const QString original = VideoProjectRestore::standardized(toQString(track_->url));
        for (Annotation &a : project.annotations)
            if (!a.videoObjectPath.isEmpty() &&
                VideoProjectRestore::standardized(a.videoObjectPath) == original)
                a.videoObjectPath = toQString(*redirectURL_);
    }
    const fs::path sidecar = VideoProjectStore::sidecarURL(movie);
    // The order of the two tests matters: the new project is written only after an unreadable one
    // has been put aside. On failure the function leaves before markClean, so the edits still
    // count as unsaved.
    if (!keepUnreadableAside(sidecar) || !VideoProjectStore::save(project, movie)) {
        toast(QString::fromUtf8("書き出しに失敗しました"), 2);
        return {{"ok", false}, {"error", "project sidecar could not be saved"}};
    }
    writePoster(movie, track_->timeline.trimIn, track_->timeline.baseHidden);
    HistoryStore::touch(movie);
    NotificationCenter::shared().post(HistoryStore::didChange);
    toast(QString::fromUtf8("プロジェクトを保存しました (再編集可)"), 2);
    markClean();
    return {{"ok", true},
            {"savedInternally", true},
            {"path", sidecar.string()},
            {"video", movie.string()},
            {"annotations", std::int64_t(project.annotations.size())}};
}

nlohmann::json VideoMode::saveBlankVideoProject(std::optional<fs::path> requestedDest) {
    const QString oldKey = hooks_.terminalContentKey ? hooks_.terminalContentKey() : QString();
    const auto rebind = qScopeGuard([&] { rebindTerminal(oldKey); });
    if (!track_ || !canvas())
        return {{"ok", false}, {"error", "not video mode"}};
    // A path asked for wins over the file of the last save, and that wins over a fresh name in the
    // save folder.
    const fs::path dest = requestedDest ? *requestedDest
                          : blankSaveURL_
                              ? *blankSaveURL_
                              : ImageSaver::directory() / ImageSaver::filename("pvvproj");
    CanvasView &canvas = *this->canvas();
    const VideoProject project = VideoProjectAssembly::assemble(
        canvas.document().annotations(), *track_, state_, canvas.document().framing.cardLayerIndex,
        canvas.document().framing.currentFramingState(), true);
    std::error_code ec;
    fs::create_directories(dest.parent_path(), ec);
    const fs::path file = VideoProjectStore::sidecarURL(dest);
    if (!keepUnreadableAside(file) || !VideoProjectStore::save(project, dest)) {
        toast(QString::fromUtf8("書き出しに失敗しました"), 2);
        return {{"ok", false}, {"error", "project file could not be saved"}};
    }
    // Remembered only after a successful write, so a failed save to a new path leaves the earlier
    // target in place. Later saves without a path go here.
    blankSaveURL_ = dest;
    writePoster(dest, track_->timeline.trimIn, false);
    if (QString::fromStdString(dest.extension().string())
            .compare(QStringLiteral(".pvvproj"), Qt::CaseInsensitive) != 0)
        HistoryStore::touch(dest);
    NotificationCenter::shared().post(HistoryStore::didChange);
    toast(LE(QString::fromUtf8("保存しました: %@"), toQString(dest.filename())), 2);
    markClean();
    return {{"ok", true},
            {"blankVideo", true},
            {"path", file.string()},
            {"video", dest.string()},
            {"annotations", std::int64_t(project.annotations.size())}};
}

nlohmann::json VideoMode::debugSaveVideoProject(std::optional<QString> requestedPath) {
    if (!track_)
        return {{"ok", false}, {"error", "not video mode"}};
    // A path of blanks alone becomes empty and counts as no path given.
    const QString path = trimmedBlanks(requestedPath.value_or(QString()));
    if (!track_->isBlank) {
        // A movie's project is saved in its usual place even when a path was given; the reply then
        // says that the path was ignored.
        nlohmann::json reply = saveProjectReporting();
        if (!path.isEmpty()) {
            reply["requestedPathIgnored"] = path.toStdString();
            reply["note"] =
                "path is honored only for blank (Ctrl+N) video projects. This project belongs to "
                "an existing video, so it is a hidden .pvproj sidecar next to that video (see "
                "`path`). For a file at a path of your choice use videoExport (baked) or "
                "exportEditable";
        }
        return reply;
    }
    std::optional<fs::path> dest;
    std::vector<std::string> notes;
    if (!path.isEmpty()) {
        QString expanded = path;
        // Only a lone ~ or a leading ~/ stands for the home folder: ~/a.pvvproj becomes the home
        // path followed by /a.pvvproj. A form such as ~name is left as it is.
        if (expanded == u'~' || expanded.startsWith(QStringLiteral("~/")))
            expanded = QDir::homePath() + expanded.mid(1);
        fs::path url = toPath(QDir::cleanPath(expanded));
        // The test ignores case, so CLIP.PVVPROJ is kept. Otherwise clip.mov and a bare clip both
        // become clip.pvvproj, and the reply mentions the change.
        if (QString::fromStdString(url.extension().string())
                .compare(QStringLiteral(".pvvproj"), Qt::CaseInsensitive) != 0) {
            url.replace_extension("pvvproj");
            notes.push_back("a blank video project is saved as a .pvvproj project file, so the "
                            "path became " +
                            url.filename().string() + " (use videoExport for a baked .mov)");
        }
        dest = url;
    }
    nlohmann::json reply = saveBlankVideoProject(dest);
    if (reply.value("ok", false)) {
        const fs::path video = reply.value("video", std::string());
        // A requested path has been given the .pvvproj ending above, so the older form can only
        // come from a blankSaveURL_ set when such a project was opened.
        const bool olderForm = QString::fromStdString(video.extension().string())
                                   .compare(QStringLiteral(".pvvproj"), Qt::CaseInsensitive) != 0;
        // Put in front, so the general note reads before the one about a changed path.
        notes.insert(notes.begin(),
                     olderForm
                         ? "blank video project from an older build (baked .mov + sidecar): the "
                           "sidecar (`path`) was updated instantly; the .mov itself is NOT "
                           "re-baked on save — use videoExport to render the current state"
                         : "blank video project: saved instantly as a re-editable project file "
                           "(`path`, listed in the history with its poster). No footage is baked "
                           "on save — use videoExport to render a .mov. Later saves overwrite the "
                           "same file");
        std::string joined;
        for (const auto &n : notes)
            joined += (joined.empty() ? "" : ". ") + n;
        reply["note"] = joined;
    }
    return reply;
}

// ------------------------------------------------------------------------ undo record

std::optional<QByteArray> VideoMode::captureExternalState() const {
    // The undo record's share that lies outside the canvas document, taken from the track and
    // state_. Without a video there is nothing to add.
    if (!track_)
        return std::nullopt;
    return VideoProjectAssembly::externalState(*track_, state_).data();
}

void VideoMode::applyExternalState(const QByteArray &bytes) {
    if (!track_)
        return;
    // Bytes that do not parse leave the track and state_ untouched.
    const auto state = VideoExternalState::fromData(bytes);
    if (!state)
        return;
    // Read before the state is applied, since applying it can change the flag this is compared
    // with.
    const bool wasHidden = track_->timeline.baseHidden;
    VideoProjectAssembly::applyExternalState(*state, *track_, state_);
    rebuildMixer();
    syncVideoTimeline();
    // A hidden base has no strip: the base shown again (an undone conversion) gets its own.
    if (wasHidden && !track_->timeline.baseHidden)
        generateVideoThumbnails();
}

// ------------------------------------------------------------------------ refreshes

void VideoMode::syncVideoTimeline() {
    // Any number of calls before the event loop runs lead to a single refresh, which sees the
    // state after the last of them.
    if (timelineSyncScheduled_)
        return;
    timelineSyncScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<VideoMode>(this)] {
            // The flag may have been cleared by beginVideoMode, which does a pending refresh
            // itself; this call then has nothing left to do.
            if (!self || !self->timelineSyncScheduled_)
                return;
            self->timelineSyncScheduled_ = false;
            self->syncVideoTimelineNow();
        },
        Qt::QueuedConnection);
}

void VideoMode::computePeaks(const fs::path &file, bool forBase) {
    const QPointer<VideoMode> self(this);
    QThreadPool::globalInstance()->start([self, file, forBase] {
        std::vector<float> peaks = AudioPeaks::compute(file, 60);
        // The result is posted back to the main thread, and self is tested only there: tested on
        // the worker, the object could be destroyed between the test and its use. The cache is
        // keyed by file, so a result that comes in after a switch of video is still filed under
        // the right sound.
        QMetaObject::invokeMethod(
            qApp,
            [self, file, forBase, peaks = std::move(peaks)]() mutable {
                if (!self)
                    return;
                self->peaksCache_[file.string()] = std::move(peaks);
                (void)forBase; // the base's waveform is drawn by the timeline once it exists
                self->syncVideoTimeline();
            },
            Qt::QueuedConnection);
    });
}

void VideoMode::rebuildMixer() {
    rebuildMixerChannels(true);
    refreshClipAudioPlayers(true);
    for (const AudioClip &clip : state_.audioClips) {
        const fs::path p = toPath(clip.path);
        if (!peaksCache_.count(p.string())) {
            peaksCache_[p.string()]; // asked once; filled when the computation returns
            computePeaks(p, false);
        }
    }
    // The base's waveform is asked for only while the base is shown and is neither a GIF nor
    // blank. When an undo brings a hidden base back, applyExternalState comes through here again
    // and it is asked for then.
    if (track_ && !track_->isGIF && !track_->isBlank && !track_->timeline.baseHidden &&
        !peaksCache_.count(track_->url.string())) {
        peaksCache_[track_->url.string()];
        computePeaks(track_->url, true);
    }
}

CanvasLoadingCover *VideoMode::loadingOverlay() const {
    return loadingOverlay_;
}

// ------------------------------------------------------------ nested and linked editing

std::pair<VideoProject, std::optional<QByteArray>> VideoMode::nestedResult() {
    if (!track_ || !canvas())
        return {VideoProject{}, std::nullopt};
    // Hands the project and poster to the caller without writing a file or marking the document
    // clean. The poster shows the playhead's moment, not the trim start that a save uses, and is
    // left out if no frame can be read.
    CanvasView &canvas = *this->canvas();
    VideoProject project = VideoProjectAssembly::assemble(
        canvas.document().annotations(), *track_, state_, canvas.document().framing.cardLayerIndex,
        canvas.document().framing.currentFramingState(), false);
    const double now = track_->currentTime;
    std::optional<QImage> frame = track_->frameAccurate(now);
    if (!frame || frame->isNull())
        frame = track_->frameAccurate(0);
    std::optional<QByteArray> poster;
    if (frame && !frame->isNull())
        if (const auto rendered = canvas.renderVideoFrame(now, *frame))
            poster = pngBytes(*rendered);
    return {std::move(project), std::move(poster)};
}

// ------------------------------------------------------------------------ the editor's replies

void VideoMode::showFrameAtPlayhead() {
    if (track_)
        track_->seek(track_->currentTime);
}

std::pair<bool, std::optional<QString>> VideoMode::inspectorAudioSelection() const {
    if (!track_ || !state_.selectedAudio)
        return {false, std::nullopt};
    const std::int64_t i = *state_.selectedAudio;
    // The chosen index can point past a list that has since become shorter; the answer is then
    // that a sound is selected, but without a name.
    if (i < 0 || i >= std::int64_t(state_.audioClips.size()))
        return {true, std::nullopt};
    return {true, state_.audioClips[std::size_t(i)].name()};
}

void VideoMode::canvasSelectionChanged(bool selectionEmpty, bool cardSelected) {
    // An emptied canvas selection also drops the chosen sound clip, except when the card has
    // become the selection or when selectAudioClip emptied it on purpose.
    if (!track_ || suppressAudioAutoClear_ || !selectionEmpty || cardSelected)
        return;
    state_.selectedAudioSet.clear();
    state_.selectedAudio.reset();
}

void VideoMode::canvasChromeChanged(bool cardSelected) {
    // Only a change in whether the card is selected refreshes the timeline; repeated calls with
    // the same answer cost nothing.
    if (!track_ || cardSelected == lastChromeCardSelected_)
        return;
    lastChromeCardSelected_ = cardSelected;
    syncVideoTimeline();
}

void VideoMode::selectAudioClip(int index) {
    // The canvas selection empties because an audio clip is chosen: that must not unchoose it.
    suppressAudioAutoClear_ = true;
    const auto restore = qScopeGuard([this] { suppressAudioAutoClear_ = false; });
    // Set before the canvas selection is emptied, so that a listener asking
    // inspectorAudioSelection during that change already gets the new clip. The index is not
    // checked here; inspectorAudioSelection copes with one outside the list.
    state_.selectedAudio = index;
    state_.selectedAudioSet = {index};
    if (CanvasView *cv = canvas()) {
        // The timeline's selection always tells the editor, so the inspector shows the clip
        // even when nothing was selected on the canvas.
        CanvasDocument &doc = cv->document();
        // Read before setSelection, since afterwards the selection is empty in either case. The
        // listener is called by hand only when there was nothing to clear.
        const bool unchanged = doc.selection().empty();
        doc.setSelection({});
        if (unchanged && doc.onSelectionChanged)
            doc.onSelectionChanged();
    }
    syncVideoTimeline();
}

} // namespace pictavo
