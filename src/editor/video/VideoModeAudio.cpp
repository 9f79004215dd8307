// The audio side of video mode: the preview players kept in step with the playhead, the
// mixer's strips and meters, the audio clips' edits and the control hooks over the sound.
#include "canvas/CanvasView.h"
#include "editor/video/AudioClipEdits.h"
#include "editor/video/AudioHooks.h"
#include "editor/video/AudioPreviewEngine.h"
#include "editor/video/Mixer.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "foundation/PathText.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "platform/AudioReader.h"
#include "platform/Defaults.h"
#include "video/export/VideoCanvasExport.h"
#include "video/model/EffectiveAudioClips.h"
#include "video/playback/HostClock.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/MixerChannelView.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/VUMeterView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace pictavo {

namespace {

// An annotation counts as a video clip when it names a movie, has a source in point of zero or
// more and carries no HTML source. debugSetClipAudio refuses every index that fails this, so a
// negative videoSrcIn is enough to keep an annotation out of its edits.
bool isVideoClip(const Annotation &a) {
    return !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0 && a.htmlSource.isEmpty();
}

} // namespace

// ------------------------------------------------------------------------ the preview

void VideoMode::setAudioPlayerFactory(
    std::function<std::unique_ptr<AudioPreviewPlayer>(const fs::path &)> f) {
    // The preview was handed a copy of the factory when it was built, so a new factory has no
    // effect on it. Dropping the preview makes the next audioPreview() call build one with the new
    // factory; the file lists given to the old preview are not carried over here.
    audioPlayerFactory_ = std::move(f);
    audioPreview_.reset();
}

// Builds the preview on first use, so calling this is never a pure query. Code that only wants to
// look, such as updateMixerMeters and debugAudioClips, reads audioPreview_ directly and takes null
// to mean that nothing is playing.
AudioPreview &VideoMode::audioPreview() {
    if (!audioPreview_) {
        // This is a copy because it is moved into the preview below; the member has to keep its
        // value for a later rebuild.
        auto make = audioPlayerFactory_;
        if (!make) {
            if (!audioEngine_)
                audioEngine_ = std::make_shared<AudioPreviewEngine>();
            // The closure shares ownership of the engine, so the engine outlives the players'
            // factory even if the member is cleared first. With the member still set, a preview
            // rebuilt after a reset reuses the same engine.
            make = [engine = audioEngine_](const fs::path &p) { return engine->open(p); };
        }
        audioPreview_ = std::make_shared<AudioPreview>(std::move(make), hostSeconds);
    }
    return *audioPreview_;
}

// Gathers by value what the preview needs, so the result describes the state at the moment of the
// call and a later edit reaches the preview only through another sync. Without a track the track
// part is left as default constructed.
AudioPreview::Snapshot VideoMode::audioSnapshot() const {
    AudioPreview::Snapshot s;
    s.audioClips = state_.audioClips;
    s.soloedClips = state_.soloedClips;
    s.masterVolume = state_.masterVolume;
    if (track_)
        s.track = AudioPreview::TrackInfo{track_->timeline.duration, track_->timeline.trimOut,
                                          track_->timeline.tailExtension,
                                          track_->timeline.baseHidden, track_->playbackRate()};
    if (const CanvasView *cv = canvas()) {
        const auto &anns = cv->document().annotations();
        for (std::size_t j = 0; j < anns.size(); ++j) {
            const Annotation &a = anns[j];
            // Entries are keyed by the annotation's place in the document, with gaps for clips
            // whose sound is off. With three annotations and sound on only in the last, the map
            // holds a single entry under 2.
            if (!a.clipAudioOn)
                continue;
            s.clipSounds[int(j)] = {a.clipAudioOn,      a.timelineHidden,  a.clipAudioMuted,
                                    a.clipAudioSolo,    a.clipAudioVolume, a.clipAudioFadeIn,
                                    a.clipAudioFadeOut, a.animTIn,         a.animTOut,
                                    a.videoSrcIn};
        }
    }
    return s;
}

bool VideoMode::anyAudioSolo() const {
    // What the preview's snapshot would answer, without copying the clips into one.
    if (!state_.soloedClips.empty())
        return true;
    if (const CanvasView *cv = canvas()) {
        const auto &anns = cv->document().annotations();
        // A solo counts only while the clip's sound is on. Being muted or hidden does not cancel
        // it, so such a clip can still silence others.
        return std::any_of(anns.begin(), anns.end(),
                           [](const Annotation &a) { return a.clipAudioOn && a.clipAudioSolo; });
    }
    return false;
}

// A stop has to reach an existing preview as well, which is why playing == false returns early
// only when no preview was ever built.
void VideoMode::syncAudioPreview(double t, bool playing) {
    if (!audioPreview_ && !playing)
        return; // nothing plays yet: no players to stop
    audioPreview().sync(audioSnapshot(), t, playing);
}

void VideoMode::refreshClipAudioPlayers(bool force) {
    // One path per audio clip, in order and with duplicates kept, so place k in this list is clip
    // k. updateMixerMeters relies on that numbering when it asks for the player of clip k.
    std::vector<QString> paths;
    for (const AudioClip &c : state_.audioClips)
        paths.push_back(c.path);
    audioPreview().setAudioClipFiles(paths, force);

    std::vector<std::pair<int, fs::path>> files;
    if (const CanvasView *cv = canvas()) {
        const auto &anns = cv->document().annotations();
        for (std::size_t j = 0; j < anns.size(); ++j) {
            const Annotation &a = anns[j];
            // Clip sounds carry their annotation index along with the file, because skipped
            // annotations would otherwise shift the numbering. A movie for which soundOf gives
            // nothing is left out of the list as well.
            if (!a.clipAudioOn || a.videoSrcIn < 0 || a.videoObjectPath.isEmpty())
                continue;
            if (auto sound = clipAudio_->soundOf(toPath(a.videoObjectPath)))
                files.emplace_back(int(j), std::move(*sound));
        }
    }
    // The extracted files' waveforms feed the meters of a stopped clip sound.
    for (const auto &[j, file] : files)
        if (!peaksCache_.count(file.string())) {
            peaksCache_[file.string()]; // asked once; filled when the computation returns
            computePeaks(file, false);
        }
    audioPreview().setClipSoundFiles(files, force);
}

// ------------------------------------------------------------------------ the mixer

void VideoMode::rebuildMixerChannels(bool force) {
    // Works in three steps: describe the current selection and volumes in a Choice, let
    // Mixer::plan turn it into a key and strip specs, then replace the strip widgets if the key
    // differs from the one last shown. Without a bar or a stack there is nowhere to put strips, so
    // the shown key stays untouched.
    if (!bar_ || !bar_->mixerStack)
        return;
    CanvasView *cv = canvas();
    Mixer::Choice choice;
    choice.masterVolume = state_.masterVolume;
    // The base strip is offered only for a base movie that is visible and whose card is selected.
    // GIFs and blank bases are excluded, as the base meter in updateMixerMeters excludes them.
    if (track_ && !track_->isGIF && !track_->isBlank && !track_->timeline.baseHidden && cv &&
        cv->document().cardSelected()) {
        choice.baseCandidate = true;
        choice.baseVolume = track_->volume.baseVolume;
        choice.baseMuted = track_->baseMuted;
    }
    // Only a selection of exactly one annotation can give a clip sound strip; with two selected
    // there is no single clip to show. The index is checked against the list before use because
    // the selection holds plain numbers.
    if (cv && cv->document().selection().size() == 1) {
        const std::int64_t i = *cv->document().selection().begin();
        const auto &anns = cv->document().annotations();
        if (i >= 0 && std::size_t(i) < anns.size() && anns[std::size_t(i)].clipAudioOn) {
            const Annotation &a = anns[std::size_t(i)];
            choice.clipSound = Mixer::Choice::ClipSound{int(i), a.clipAudioVolume, a.clipAudioMuted,
                                                        a.clipAudioSolo};
        }
    }
    // A clip sound takes precedence over the selected audio clip, so the plan receives at most one
    // of the two.
    if (!choice.clipSound) {
        if (const auto k = Mixer::shownAudio(state_.selectedAudio, state_.selectedAudioSet,
                                             state_.audioClips.size())) {
            const AudioClip &c = state_.audioClips[std::size_t(*k)];
            choice.audio = Mixer::Choice::Audio{int(*k), c.name(), c.volume, c.muted,
                                                state_.soloedClips.count(*k) > 0};
        }
    }
    auto [key, specs] = Mixer::plan(choice);
    // Rebuilding destroys the widgets, so an unchanged key leaves the present strips alone unless
    // the caller forces it. This return also skips the visibility update at the end, which is
    // needed only when the number of strips may have changed.
    if (!force && key == mixerShownKey_)
        return;
    mixerShownKey_ = key;
    // The list holds guarded pointers, so a strip already destroyed along with its parent reads as
    // null here and deleting it does nothing.
    for (const auto &strip : mixerChannels_)
        delete strip.data();
    mixerChannels_.clear();

    QWidget *stack = bar_->mixerStack;
    for (const Mixer::StripSpec &spec : specs) {
        // One integer tells the kinds of strip apart. Audio clips use their own index from 0 up,
        // clip sounds count downwards from clipSoundIndex(0), and base and master have an index
        // each. Only an audio clip's name is shown as it stands; the others are passed through the
        // localization.
        const bool japanese = spec.index == Mixer::baseIndex || spec.index == Mixer::masterIndex ||
                              spec.index <= Mixer::clipSoundIndex(0);
        auto *strip =
            new MixerChannelView(spec.index, japanese ? LE(spec.name) : spec.name, spec.volume,
                                 spec.muted, false, spec.isMaster, spec.showScale, stack);
        // Its height is the stack's less the layout's margins, following the stack.
        strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        if (stack->layout())
            stack->layout()->addWidget(strip);
        strip->show();
        const int index = spec.index;
        // onVolume records no undo step of its own, so this has to run before the first change of
        // a gesture. That keeps a whole drag in one step instead of one step per value.
        const auto begin = [self = QPointer<VideoMode>(this)] {
            if (self && self->canvas())
                self->canvas()->recordUndo();
        };
        strip->onBegin = begin;
        if (strip->fader())
            strip->fader()->onBegin = begin;
        // The closure keeps the index and not a reference to the clip, because clips can be
        // removed while the strip still exists. Each branch therefore looks its target up again
        // and drops the value if it is gone. The branches for base and master must come before the
        // range test for clip sounds.
        strip->onVolume = [self = QPointer<VideoMode>(this), index](double v) {
            if (!self)
                return;
            VideoMode &m = *self;
            if (index == Mixer::baseIndex) {
                if (!m.track_)
                    return;
                m.track_->volume.baseVolume = v;
                m.noteEdit();
                m.syncAudioPreview(m.track_->currentTime, m.track_->isPlaying());
            } else if (index == Mixer::masterIndex) {
                m.state_.masterVolume = v;
                m.noteEdit();
                m.syncAudioPreview(m.track_ ? m.track_->currentTime : 0,
                                   m.track_ && m.track_->isPlaying());
            } else if (index <= Mixer::clipSoundIndex(0)) {
                CanvasView *c = m.canvas();
                // Undoes the downward numbering: the strip at clipSoundIndex(0) is annotation 0
                // and the one numbered one lower is annotation 1. The enclosing test guarantees
                // that j is not negative, so only the upper bound is left to check.
                const std::int64_t j = Mixer::clipSoundIndex(0) - index;
                if (!c || std::size_t(j) >= c->document().annotations().size())
                    return;
                // The annotation is copied, changed and put back whole, so the edit goes through
                // the document and not around it.
                Annotation a = c->document().annotations()[std::size_t(j)];
                a.clipAudioVolume = std::clamp(v, 0.0, 2.0);
                c->document().replaceAnnotation(std::size_t(j), std::move(a));
                c->update();
                m.syncAudioPreview(m.track_ ? m.track_->currentTime : 0,
                                   m.track_ && m.track_->isPlaying());
            } else if (std::size_t(index) < m.state_.audioClips.size()) {
                // The next frame applies it to the player.
                m.state_.audioClips[std::size_t(index)].volume = v;
                m.noteEdit();
            }
        };
        mixerChannels_.emplace_back(strip);
    }
    updateMixerVisibility();
}

// Applies the visibility flag to the strips, the header, the button and the reserved width. The
// stored setting is read at most once and counts as hidden when absent. Because the width depends
// on the number of strips, rebuildMixerChannels ends with a call to this.
void VideoMode::updateMixerVisibility() {
    if (!mixerVisibleRead_) {
        mixerVisibleRead_ = true;
        mixerVisible_ = Defaults::standard().boolValue("video.mixerVisible").value_or(false);
    }
    if (!bar_)
        return;
    // Keyboard focus inside the strips is moved to the mixer button before they are hidden.
    // Otherwise Qt would pass it on to whichever widget comes next in the focus chain.
    if (!mixerVisible_ && bar_->mixerScroll) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && bar_->mixerScroll->isAncestorOf(focus) && bar_->mixerButton)
            bar_->mixerButton->setFocus();
    }
    if (bar_->mixerScroll)
        bar_->mixerScroll->setVisible(mixerVisible_);
    if (bar_->mixerHeaderRow)
        bar_->mixerHeaderRow->setVisible(mixerVisible_);
    bar_->mixerWidth = Mixer::width(mixerVisible_, mixerChannels_.size());
    if (TLHoverButton *b = bar_->mixerButton) {
        b->setCheckable(true);
        b->setChecked(mixerVisible_);
        QColor tint = EditorTheme::accent();
        tint.setAlphaF(0.18f);
        b->setPersistentBg(mixerVisible_ ? std::optional<QColor>(tint) : std::nullopt);
        b->setAccessibleDescription(mixerVisible_ ? QStringLiteral("1") : QStringLiteral("0"));
        b->update();
    }
    // The layout must run after the visibility and mixerWidth are set, as it works from them. The
    // minimap's viewport comes last so that it is taken from the new layout.
    bar_->relayout();
    bar_->updateMinimapViewport();
}

// The first update matters when the toggle is the first thing to touch the flag. Without it the
// flip would act on a value not yet read, and the second update would then load the setting just
// stored from it. The playhead is centred again because the mixer takes width from the timeline.
void VideoMode::videoToggleMixer() {
    updateMixerVisibility(); // reads the saved state once
    mixerVisible_ = !mixerVisible_;
    Defaults::standard().setBool("video.mixerVisible", mixerVisible_);
    updateMixerVisibility();
    if (bar_)
        bar_->centerTimelinePlayhead(track_ ? track_->currentTime : 0, false);
}

// Computes a left and right level for each sound at time x, then hands them to the strips by
// index. A playing player is measured directly; a stopped one is estimated from the cached peaks
// of its file. A negative x leaves every level at zero, which empties the meters.
void VideoMode::updateMixerMeters(double x) {
    const CanvasView *cv = canvas();
    // Gives null both for a file never asked about and for the empty entry that
    // refreshClipAudioPlayers leaves while the peaks are being computed. Callers need only one
    // test, and such a sound shows as silent.
    const auto peaksOf = [this](const fs::path &p) -> const std::vector<float> * {
        const auto it = peaksCache_.find(p.string());
        return it == peaksCache_.end() || it->second.empty() ? nullptr : &it->second;
    };
    double b = 0;
    if (track_ && x >= 0 && !track_->isGIF && !track_->isBlank && !track_->baseMuted &&
        !track_->timeline.baseHidden && track_->timeline.trimIn <= x &&
        x <= track_->timeline.trimOut) {
        if (const auto *peaks = peaksOf(track_->url)) {
            // As soon as the envelope has a point it replaces the base volume and does not
            // multiply it. With a base volume of 0.5 and an envelope value of 0.8 at x, the gain
            // is 0.8.
            const double gain = track_->volume.points.empty() ? track_->volume.baseVolume
                                                              : track_->volume.volumeAt(x);
            b = gain * Mixer::peakAt(*peaks, x);
        }
    }
    AudioPreview *preview = audioPreview_.get();
    // Each channel's power is turned from decibels into a meter level first and scaled by the
    // clip's volume afterwards, so the volume acts on the level and not on the decibel figure.
    const auto fromPlayer = [](const AudioPreviewPlayer &p, double v) {
        const auto [l, r] = p.averagePowerDb();
        return std::pair{v * Mixer::powerLevel(l), v * Mixer::powerLevel(r)};
    };
    double maxL = b, maxR = b;
    std::map<int, std::pair<double, double>> levels;
    for (std::size_t k = 0; k < state_.audioClips.size(); ++k) {
        const AudioClip &c = state_.audioClips[k];
        std::pair<double, double> lv{0, 0};
        if (x >= 0 && !c.muted &&
            (state_.soloedClips.empty() || state_.soloedClips.count(std::int64_t(k)))) {
            const AudioPreviewPlayer *p = preview ? preview->audioClipPlayer(k) : nullptr;
            if (p && p->isPlaying()) {
                lv = fromPlayer(*p, c.volume);
            } else if (c.start <= x && x <= c.start + c.duration) {
                if (const auto *peaks = peaksOf(toPath(c.path))) {
                    // Moves from timeline time to time within the file. A clip that starts at 10
                    // with a srcIn of 2 reads its peak at 5 when x is 13. The peaks serve both
                    // channels, so left and right are equal here.
                    const double v = c.volume * Mixer::peakAt(*peaks, x + c.srcIn - c.start);
                    lv = {v, v};
                }
            }
        }
        levels[int(k)] = lv;
        maxL = std::max(maxL, lv.first);
        maxR = std::max(maxR, lv.second);
    }
    if (cv && x >= 0) {
        const bool solo = anyAudioSolo();
        const auto &anns = cv->document().annotations();
        for (std::size_t j = 0; j < anns.size(); ++j) {
            const Annotation &a = anns[j];
            // Skipped clips get no entry in the levels, and a strip without an entry falls back to
            // zero below.
            if (!a.clipAudioOn || a.clipAudioMuted || a.timelineHidden ||
                (solo && !a.clipAudioSolo))
                continue;
            std::pair<double, double> lv{0, 0};
            const AudioPreviewPlayer *p = preview ? preview->clipSoundPlayer(int(j)) : nullptr;
            // A negative animTOut means that the clip has no end of its own and runs to the end of
            // the timeline. Without a track that end is 0.
            const double end =
                a.animTOut >= 0 ? a.animTOut : (track_ ? track_->timeline.durationSafe() : 0);
            if (p && p->isPlaying()) {
                lv = fromPlayer(*p, a.clipAudioVolume);
            } else if (a.animTIn <= x && x <= end) {
                // The peaks are stored under the extracted sound's path and not the movie's, so
                // the movie has to be mapped to its sound first. This uses the sounds already
                // known and does not call soundOf, as this is a per-update path.
                const auto it = clipAudio_->sources().find(toPath(a.videoObjectPath).string());
                if (it != clipAudio_->sources().end())
                    if (const auto *peaks = peaksOf(it->second)) {
                        const double v =
                            a.clipAudioVolume * Mixer::peakAt(*peaks, x + a.videoSrcIn - a.animTIn);
                        lv = {v, v};
                    }
            }
            levels[Mixer::clipSoundIndex(int(j))] = lv;
            maxL = std::max(maxL, lv.first);
            maxR = std::max(maxR, lv.second);
        }
    }
    for (const auto &strip : mixerChannels_) {
        if (!strip || !strip->meterL() || !strip->meterR())
            continue;
        double l = 0, r = 0;
        if (strip->clipIndex() == Mixer::baseIndex) {
            l = r = b;
        } else if (strip->clipIndex() == Mixer::masterIndex) {
            // The master shows the loudest single sound and not the sum. With the base at 0.4, one
            // clip at 0.7 and a master volume of 0.5, it reads 0.35.
            l = maxL * state_.masterVolume;
            r = maxR * state_.masterVolume;
        } else if (const auto it = levels.find(strip->clipIndex()); it != levels.end()) {
            std::tie(l, r) = it->second;
        }
        Mixer::setMeter(*strip->meterL(), l);
        Mixer::setMeter(*strip->meterR(), r);
    }
}

// Answers from the peaks alone, leaving out mute, solo, the master volume and the players. -1
// means a bad index, -2 that no peaks are cached yet, and 0 that t lies outside the clip. For a
// clip with start 5 and srcIn 1, t = 7 gives e = 2 and reads the peak at 3.
double VideoMode::debugMixerLevel(std::int64_t clip, double t) const {
    if (clip < 0 || std::size_t(clip) >= state_.audioClips.size())
        return -1;
    const AudioClip &c = state_.audioClips[std::size_t(clip)];
    const auto it = peaksCache_.find(toPath(c.path).string());
    if (it == peaksCache_.end() || it->second.empty())
        return -2;
    const double e = t - c.start;
    // Written as a negated range so that a NaN time, which fails both comparisons, also ends here
    // and never reaches the peak lookup.
    if (!(e >= 0 && e <= c.duration))
        return 0;
    return c.volume * Mixer::peakAt(it->second, e + c.srcIn);
}

// ------------------------------------------------------------------------ audio clip edits

void VideoMode::audioRefresh() {
    // The common ending of an audio edit. Callers record the undo step, change the state and only
    // then call this, because the mixer, the preview and the timeline are all brought up to date
    // from the state as it is now. Without a track the preview is told time 0 and stopped.
    noteEdit();
    rebuildMixer();
    syncAudioPreview(track_ ? track_->currentTime : 0, track_ && track_->isPlaying());
    syncVideoTimeline();
}

// Sets the pattern for the edits below: check the index, record undo, change the state, refresh.
// The check comes first so that a bad index leaves no empty undo step behind. The timeline's
// length is passed on only when there is a track to take it from.
void VideoMode::duplicateAudioClip(std::int64_t index) {
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return;
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    AudioClipEdits::duplicate(
        state_, index, track_ ? std::optional(track_->timeline.durationSafe()) : std::nullopt);
    audioRefresh();
}

void VideoMode::deleteAudioClip(std::int64_t index) {
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return;
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    AudioClipEdits::remove(state_, index);
    audioRefresh();
}

void VideoMode::rippleDeleteAudio(std::int64_t index) {
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return;
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    AudioClipEdits::rippleRemove(state_, index);
    audioRefresh();
}

void VideoMode::setAudioLink(std::int64_t index, bool linked) {
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return;
    CanvasView *cv = canvas();
    if (cv)
        cv->recordUndo();
    // Stands in for the annotations when there is no canvas, so setLink receives a list in either
    // case.
    static const std::vector<Annotation> none;
    AudioClipEdits::setLink(state_, index, linked, cv ? cv->document().annotations() : none);
    toast(LE(linked ? QString::fromUtf8("ベース動画とリンクしました")
                    : QString::fromUtf8("リンクを解除しました")),
          2);
    audioRefresh();
}

// Selected audio clips and selected annotations go in one undo step. The step is recorded once,
// before either is removed, and the canvas then deletes through its variant that records none; a
// second step would make the user undo twice to get everything back.
void VideoMode::deleteTimelineSelection() {
    CanvasView *cv = canvas();
    if (cv)
        cv->recordUndo();
    AudioClipEdits::removeSelected(state_);
    if (cv)
        cv->deleteSelectedNoUndo();
    audioRefresh();
}

// Replaces the whole envelope and does not merge points into the old one. No undo step is recorded
// here, so a caller that wants the change to be undoable records one first. The closing seek goes
// to the time already current, so the playhead stays where it is.
void VideoMode::setBaseVolumeEnvelope(const std::vector<std::vector<double>> &points) {
    if (track_) {
        track_->volume.points = AudioClipEdits::normalizedEnvelope(points);
        noteEdit();
    }
    if (VideoTimelineView *tl = timelineView())
        tl->update();
    if (track_)
        track_->seek(track_->currentTime);
}

void VideoMode::videoAddAudio() {
    if (!track_)
        return;
    std::optional<fs::path> file;
    // When chooseAudioFile is set it takes the place of the dialog entirely. Either way, a
    // cancelled choice leaves the file empty and nothing is changed.
    if (chooseAudioFile) {
        file = chooseAudioFile(hooks_.window ? hooks_.window() : nullptr);
    } else {
        QWidget *window = hooks_.window ? hooks_.window() : nullptr;
        if (window) {
            window->raise();
            window->activateWindow();
        }
        QFileDialog dialog(window);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(AudioHooks::fileFilter());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = toPath(dialog.selectedFiles().front());
    }
    // The dialog runs its own event loop, so the track may be gone by the time it returns.
    // addAudioClipAtPlayhead tests for it again and does not rely on the check made above.
    if (file)
        addAudioClipAtPlayhead(*file);
}

bool VideoMode::addAudioClipAtPlayhead(const fs::path &file) {
    if (!track_)
        return false;
    // The duration is read before anything is touched, so an unreadable file ends in a message,
    // with no undo step and no clip.
    const auto duration = AudioHooks::soundDuration(file);
    if (!duration) {
        toast(LE(QString::fromUtf8("音声を読み込めませんでした: %@"), toQString(file.filename())),
              2);
        return false;
    }
    // One undo step before the clip goes in, so undoing it does not take the previous edit too.
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    AudioClip clip;
    clip.path = toQString(file);
    // A playhead before zero places the clip at 0, and a very short sound still gets a clip of 0.1
    // seconds: a file of 0.03 seconds becomes a clip of 0.1.
    clip.start = std::max(track_->currentTime, 0.0);
    clip.duration = std::max(*duration, 0.1);
    state_.audioClips.push_back(std::move(clip));
    noteEdit();
    rebuildMixer();
    syncVideoTimeline();
    toast(LE(QString::fromUtf8("音声を追加しました: %@"), toQString(file.filename())), 2);
    return true;
}

} // namespace pictavo

// ------------------------------------------------------------------------ control hooks

namespace pictavo {

namespace {
const char *const notVideoMode = "not video mode";
} // namespace

std::map<QString, QString> VideoMode::clipAudioSourcesByMovie() const {
    std::map<QString, QString> out;
    for (const auto &[movie, audio] : clipAudio_->sources())
        out[toQString(fs::path(movie))] = toQString(audio);
    return out;
}

// Collects the inputs and lets EffectiveAudioClips work out the list. The annotations are passed
// by pointer and not copied, which holds because compute() runs before this method returns and the
// document is not changed in between.
std::vector<AudioClip> VideoMode::effectiveAudioClips() const {
    EffectiveAudioClips inputs;
    inputs.clips = state_.audioClips;
    for (const std::int64_t i : state_.soloedClips)
        inputs.soloedClips.insert(int(i));
    inputs.masterVolume = state_.masterVolume;
    inputs.clipAudioSources = clipAudioSourcesByMovie();
    if (track_)
        inputs.trackDuration = track_->timeline.durationSafe();
    if (const CanvasView *cv = canvas())
        inputs.annotations = &cv->document().annotations();
    return inputs.compute();
}

// Returns a reader and not a snapshot: each call lists the clips as they are at that moment. Once
// this object is destroyed the reader gives an empty list. The fields are filled by position, here
// and in clipRecord, and several neighbours are plain numbers, so a swapped pair would still
// compile.
AudioClipSource VideoMode::audioClipSource() {
    return AudioClipSource{[self = QPointer<VideoMode>(this)] {
        std::vector<AudioClipFields> out;
        if (!self)
            return out;
        for (const AudioClip &c : self->state_.audioClips)
            out.push_back({c.path, c.customName, c.start, c.duration, c.srcIn, c.volume, c.fadeIn,
                           c.fadeOut, c.muted, c.locked, c.hidden, c.linkGroup});
        return out;
    }};
}

namespace {
nlohmann::json clipRecord(const AudioClip &c, std::size_t index) {
    return nlohmann::json(
        AudioClipDict::of({c.path, c.customName, c.start, c.duration, c.srcIn, c.volume, c.fadeIn,
                           c.fadeOut, c.muted, c.locked, c.hidden, c.linkGroup},
                          std::int64_t(index)));
}
} // namespace

nlohmann::json VideoMode::debugSetMasterVolume(double volume) {
    if (!track_)
        return AudioHooks::error(notVideoMode);
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    // NaN needs its own case because std::clamp compares with < and would hand it back unchanged.
    // Infinity is handled by the clamp and becomes 2.
    state_.masterVolume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 2.0);
    noteEdit();
    rebuildMixer();
    syncAudioPreview(track_->currentTime, track_->isPlaying());
    return {{"ok", true}, {"masterVolume", state_.masterVolume}};
}

// Applies the same optional settings to a list of clips; a setting that is not given leaves that
// field as it was. An index listed twice does no harm, since the same values are written again,
// but it appears twice in the reply.
nlohmann::json VideoMode::debugSetClipAudio(const std::vector<std::int64_t> &indices,
                                            std::optional<double> volume, std::optional<bool> muted,
                                            std::optional<bool> solo, std::optional<double> fadeIn,
                                            std::optional<double> fadeOut, std::optional<bool> on) {
    if (!track_)
        return AudioHooks::error(notVideoMode);
    if (indices.empty())
        return AudioHooks::error("missing index / id / indices");
    CanvasView *cv = canvas();
    if (!cv)
        return AudioHooks::error(notVideoMode);
    CanvasDocument &doc = cv->document();
    // Every index is checked before anything changes.
    for (const std::int64_t i : indices)
        if (i < 0 || std::size_t(i) >= doc.annotations().size() ||
            !isVideoClip(doc.annotations()[std::size_t(i)]))
            return AudioHooks::error("index " + std::to_string(i) +
                                     " is not a video clip with audio (see audioMix.clipAudio)");
    // Recorded once for the whole list and only after validation, so one undo restores all the
    // clips and a refused call leaves no step.
    cv->recordUndo();
    // Treats NaN and infinity as if the value had not been given. The tests below ask whether a
    // value is present and not whether it is non-zero, so a volume of 0 is still applied.
    const auto finite = [](std::optional<double> v) {
        return v && std::isfinite(*v) ? v : std::nullopt;
    };
    for (const std::int64_t i : indices) {
        Annotation a = doc.annotations()[std::size_t(i)];
        if (finite(volume))
            a.clipAudioVolume = std::clamp(*volume, 0.0, 2.0);
        if (finite(fadeIn))
            a.clipAudioFadeIn = std::max(*fadeIn, 0.0);
        if (finite(fadeOut))
            a.clipAudioFadeOut = std::max(*fadeOut, 0.0);
        if (muted)
            a.clipAudioMuted = *muted;
        if (solo)
            a.clipAudioSolo = *solo;
        if (on)
            a.clipAudioOn = *on;
        doc.replaceAnnotation(std::size_t(i), std::move(a));
        cv->update();
    }
    rebuildMixer();
    syncVideoTimeline();
    syncAudioPreview(track_->currentTime, track_->isPlaying());
    nlohmann::json clips = nlohmann::json::array();
    // The reply is read back from the document and does not echo the arguments, so it shows what
    // was stored: a requested volume of 3 is reported as 2.
    for (const std::int64_t i : indices) {
        const Annotation &a = doc.annotations()[std::size_t(i)];
        clips.push_back({{"index", i},
                         {"volume", a.clipAudioVolume},
                         {"muted", a.clipAudioMuted},
                         {"solo", a.clipAudioSolo},
                         {"on", a.clipAudioOn},
                         {"fadeIn", a.clipAudioFadeIn},
                         {"fadeOut", a.clipAudioFadeOut}});
    }
    return {{"ok", true}, {"clips", clips}, {"masterVolume", state_.masterVolume}};
}

// Without a track the reply arrives before this returns; otherwise it comes from the analysis
// callback, so callers must cope with both. The base sound's settings are copied into a struct of
// their own, so the analysis does not reach back into the track.
void VideoMode::debugAnalyzeAudio(double from, double to,
                                  std::function<void(nlohmann::json)> reply) {
    if (!track_) {
        reply(AudioHooks::error(notVideoMode));
        return;
    }
    VideoCanvasExport::BaseSound base;
    base.path = track_->url;
    base.isGIF = track_->isGIF;
    base.isBlank = track_->isBlank;
    base.baseMuted = track_->baseMuted;
    base.timeline = track_->timeline;
    base.volume = track_->volume;
    // The samples are read on a worker: an hour of mix would hold the interface for seconds.
    VideoCanvasExport::analyzeAudio(std::move(base), effectiveAudioClips(), from, to,
                                    [self = QPointer<VideoMode>(this),
                                     reply = std::move(reply)](VideoCanvasExport::Analysis result) {
                                        if (!result.report) {
                                            reply(AudioHooks::error(result.error));
                                            return;
                                        }
                                        // The master volume added here is the one current when the
                                        // result arrives, which may differ from the one the mix
                                        // was analysed with. If this object is gone by then, 1.0
                                        // is reported.
                                        nlohmann::json out = nlohmann::json(*result.report);
                                        out["masterVolume"] =
                                            self ? self->state_.masterVolume : 1.0;
                                        reply(std::move(out));
                                    });
}

nlohmann::json VideoMode::debugAudioClips() {
    nlohmann::json audio = nlohmann::json::array();
    for (std::size_t i = 0; i < state_.audioClips.size(); ++i)
        audio.push_back(clipRecord(state_.audioClips[i], i));
    nlohmann::json clips = nlohmann::json::array();
    nlohmann::json selectedAnns = nlohmann::json::array();
    if (const CanvasView *cv = canvas()) {
        const auto &anns = cv->document().annotations();
        for (std::size_t j = 0; j < anns.size(); ++j) {
            const Annotation &a = anns[j];
            // An annotation is listed if it has a movie or belongs to a link group. Linked items
            // without a movie therefore appear too, with an empty audioSrc.
            if (a.videoObjectPath.isEmpty() && a.linkGroup == 0)
                continue;
            QString src;
            const auto it = clipAudio_->sources().find(toPath(a.videoObjectPath).string());
            if (!a.videoObjectPath.isEmpty() && it != clipAudio_->sources().end())
                src = toQString(it->second.filename());
            clips.push_back({{"index", j},
                             {"tIn", a.animTIn},
                             {"tOut", a.animTOut},
                             {"srcIn", a.videoSrcIn},
                             {"srcOut", a.videoSrcOut},
                             {"linkGroup", a.linkGroup},
                             {"audioOn", a.clipAudioOn},
                             {"audioVolume", a.clipAudioVolume},
                             {"audioMuted", a.clipAudioMuted},
                             {"audioFadeIn", a.clipAudioFadeIn},
                             {"audioFadeOut", a.clipAudioFadeOut},
                             {"audioSrc", src.toStdString()}});
        }
        for (const std::int64_t i : cv->document().selection())
            selectedAnns.push_back(i);
    }
    // Unlike the other hooks here this one answers without a track as well. The player count reads
    // the member directly, so asking for it does not build a preview.
    return {{"ok", true},
            {"audio", audio},
            {"clips", clips},
            {"baseLinkGroup", state_.baseLinkGroup},
            {"selectedAnns", selectedAnns},
            {"selectedAudio", state_.selectedAudioSet},
            {"playersPlaying", audioPreview_ ? audioPreview_->playingCount() : 0}};
}

nlohmann::json VideoMode::debugAudioMix() {
    if (!track_)
        return {{"ok", false}, {"error", "not video mode"}};
    // Built key by key, in key order: a brace list builds each pair as an array of two first,
    // which over a mix's hundreds of entries costs more than all else the command does.
    using Object = nlohmann::json::object_t;
    // The hint at the end makes each insertion cheap only if the key sorts after all those already
    // there, so new keys must go in at their alphabetical place. A key out of order still ends up
    // correct, only slower. A repeated key is ignored and the first value stays.
    const auto put = [](Object &o, const char *key, nlohmann::json value) {
        o.emplace_hint(o.end(), key, std::move(value));
    };
    const double master = state_.masterVolume;
    const bool anySolo = anyAudioSolo();
    // With a solo anywhere, whether on an audio clip or on a clip sound, only soloed sounds count
    // as heard. Mute beats solo: a sound that is both muted and soloed is not heard.
    const auto heard = [&](bool hasAudio, bool on, bool muted, bool solo) {
        return hasAudio && on && !muted && (!anySolo || solo);
    };
    const double outputEnd = track_->timeline.durationSafe();
    // Whether each movie's extracted sound is there, looked at once per movie: clips often share
    // a movie, and every look is a file system call on the main thread.
    std::map<std::string, bool> sounded;
    nlohmann::json clipAudio = nlohmann::json::array();
    if (const CanvasView *cv = canvas()) {
        const auto &anns = cv->document().annotations();
        for (std::size_t j = 0; j < anns.size(); ++j) {
            const Annotation &a = anns[j];
            // The negated comparison drops clips with an empty or reversed source range, and also
            // those where either end is NaN.
            if (a.videoObjectPath.isEmpty() || !(a.videoSrcOut > a.videoSrcIn))
                continue;
            const fs::path source = toPath(a.videoObjectPath);
            // try_emplace reports whether the movie is new to the map, and only then is its sound
            // looked up. Three clips cut from one movie cost one lookup, and the later two read
            // the stored answer, including a stored no.
            const auto known = sounded.try_emplace(source.string(), false);
            if (known.second)
                known.first->second = clipAudio_->soundOf(source).has_value();
            const bool hasAudio = known.first->second;
            const bool audible = heard(hasAudio, a.clipAudioOn, a.clipAudioMuted, a.clipAudioSolo);
            Object o;
            // The plain product of master and clip volume, without the fades: a master of 0.5 and
            // a clip volume of 1.2 give 0.6. An unheard clip reports 0 here, while its own volume
            // is still reported further down.
            put(o, "effectiveVolume", audible ? master * a.clipAudioVolume : 0.0);
            put(o, "end", a.animTOut >= 0 ? a.animTOut : outputEnd);
            put(o, "fadeIn", a.clipAudioFadeIn);
            put(o, "fadeOut", a.clipAudioFadeOut);
            put(o, "hasAudio", hasAudio);
            put(o, "index", j);
            put(o, "muted", a.clipAudioMuted);
            put(o, "on", a.clipAudioOn);
            put(o, "solo", a.clipAudioSolo);
            put(o, "source", source.filename().string());
            put(o, "start", a.animTIn);
            put(o, "volume", a.clipAudioVolume);
            clipAudio.push_back(std::move(o));
        }
    }
    nlohmann::json audioClips = nlohmann::json::array();
    audioClips.get_ref<nlohmann::json::array_t &>().reserve(state_.audioClips.size());
    for (std::size_t i = 0; i < state_.audioClips.size(); ++i) {
        const AudioClip &c = state_.audioClips[i];
        const bool soloed = state_.soloedClips.count(std::int64_t(i)) > 0;
        const bool audible = heard(true, true, c.muted, soloed);
        Object o;
        put(o, "effectiveVolume", audible ? master * c.volume : 0.0);
        put(o, "end", c.start + c.duration);
        put(o, "fadeIn", c.fadeIn);
        put(o, "fadeOut", c.fadeOut);
        put(o, "index", i);
        put(o, "muted", c.muted);
        put(o, "name", c.name().toStdString());
        put(o, "start", c.start);
        put(o, "volume", c.volume);
        audioClips.push_back(std::move(o));
    }
    const bool basePresent = !track_->isBlank && !track_->timeline.baseHidden;
    Object reply;
    put(reply, "anySolo", anySolo);
    put(reply, "audioClips", std::move(audioClips));
    put(reply, "baseAudio",
        {{"envelopePoints", track_->volume.points.size()},
         {"muted", track_->baseMuted},
         {"present", basePresent},
         {"volume", track_->volume.baseVolume}});
    put(reply, "clipAudio", std::move(clipAudio));
    put(reply, "masterVolume", master);
    put(reply, "note",
        "volumes are linear (1 = 100%, max 2). Check the real mix level with "
        "audioAnalyze before exporting");
    put(reply, "ok", true);
    return reply;
}

nlohmann::json VideoMode::debugAddAudioClip(const QString &path, double start,
                                            std::optional<double> volume,
                                            std::optional<double> fadeIn,
                                            std::optional<double> fadeOut) {
    if (!track_)
        return AudioHooks::error(notVideoMode);
    QString expanded = path;
    // Only a lone ~ or a leading ~/ stands for the home folder; a form such as ~name/x is taken
    // literally. The error below quotes the path as the caller gave it and not the expanded one.
    if (expanded == QStringLiteral("~") || expanded.startsWith(QStringLiteral("~/")))
        expanded.replace(0, 1, QDir::homePath());
    const fs::path file = toPath(expanded);
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined gets the same
    // answer as a missing file. Folders are refused here too.
    if (!fs::is_regular_file(file, ec))
        return AudioHooks::error("file not found: " + path.toStdString());
    const auto duration = AudioHooks::soundDuration(file);
    if (!duration)
        return AudioHooks::error(AudioHooks::noAudioText(file));
    // By now the file exists and its sound has been read, so the undo step always belongs to a
    // clip that is really added.
    if (CanvasView *cv = canvas())
        cv->recordUndo();
    state_.audioClips.push_back(
        AudioHooks::newClip(file, *duration, start, volume, fadeIn, fadeOut));
    audioRefresh();
    const std::size_t index = state_.audioClips.size() - 1;
    return {
        {"ok", true}, {"audioIndex", index}, {"clip", clipRecord(state_.audioClips[index], index)}};
}

nlohmann::json VideoMode::debugSetAudioClip(std::int64_t index, const nlohmann::json &opts) {
    if (!track_)
        return AudioHooks::error(notVideoMode);
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return AudioHooks::error(AudioHooks::badIndexText(index, state_.audioClips.size()));
    const AudioClip &clip = state_.audioClips[std::size_t(index)];
    // The fallback length is as far as the clip already reaches into its file: a srcIn of 2 and a
    // duration of 5 give 7. The file's own duration replaces it only when the file opens and
    // reports a finite, positive value, so a missing file does not stop the clip from being
    // edited.
    double length = clip.srcIn + clip.duration;
    if (const auto reader = AudioReader::open(toPath(clip.path)))
        if (const double d = reader->duration(); std::isfinite(d) && d > 0)
            length = d;
    // editClip's result is kept apart from the stored clip, so nothing changes until it is known
    // that at least one option applied. If none did, no undo step is recorded and the reply is an
    // error.
    AudioHooks::ClipEdit edit = AudioHooks::editClip(clip, opts, length);
    nlohmann::json out;
    if (edit.applied) {
        if (CanvasView *cv = canvas())
            cv->recordUndo();
        state_.audioClips[std::size_t(index)] = edit.clip;
        audioRefresh();
        out = {{"ok", true}, {"clip", clipRecord(edit.clip, std::size_t(index))}};
    } else {
        out = AudioHooks::error(AudioHooks::nothingToApplyText);
    }
    // Rejected keys are reported on success and on failure alike, so a caller can see which of its
    // options had no effect even when others were applied.
    if (!edit.invalidKeys.empty())
        out["invalidKeys"] = edit.invalidKeys;
    if (!edit.ignoredKeys.empty())
        out["ignoredKeys"] = edit.ignoredKeys;
    return out;
}

nlohmann::json VideoMode::debugDeleteAudioClip(std::int64_t index, bool ripple) {
    if (!track_)
        return AudioHooks::error(notVideoMode);
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return AudioHooks::error(AudioHooks::badIndexText(index, state_.audioClips.size()));
    // The name is copied out before the deletion, because the clip it belongs to is gone
    // afterwards. The count in the reply is taken after it.
    const QString name = state_.audioClips[std::size_t(index)].name();
    // Both methods record their own undo step, so none is recorded here; another one would make a
    // single deletion take two undos.
    if (ripple)
        rippleDeleteAudio(index);
    else
        deleteAudioClip(index);
    return {{"ok", true},
            {"deleted", name.toStdString()},
            {"audioCount", state_.audioClips.size()},
            {"rippled", ripple}};
}

} // namespace pictavo
