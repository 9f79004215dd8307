/*
 * Turns one snapshot of the editor's state into the rows, headers and badges the timeline views
 * draw. build settles the base's link first, then makes the picture rows and the sound rows, and
 * last the headers, which are laid out from both finished lists. Tuples come in bottom layer first
 * and leave as rows top layer first. Two number codes tie the lists together: annotation index -1
 * stands for the base video, and an audio index of -1000 or less for a video object's own sound.
 * outputLength and outputEnd supply the end of whatever is open-ended.
 */
#include "editor/video/TimelineSync.h"

#include "foundation/Localization.h"
#include "video/model/VideoTransitionType.h"
#include "video/timeline/TimelineRowSets.h"

#include <algorithm>
#include <cmath>

namespace pictavo::TimelineSync {

namespace {

const QColor baseGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
const QColor audioTeal = QColor(48, 176, 199); // the system teal

// The sign is tested before the cast, which would otherwise turn -1 into a huge index. A missing
// list gives false as well.
bool validAnnotation(const TimelineSyncModel &m, int k) {
    return m.annotations && k >= 0 && std::size_t(k) < m.annotations->size();
}

// A video object whose own sound gets a row.
bool hasSoundRow(const Annotation &a) {
    // A negative videoSrcIn marks an annotation without a movie range. Hidden objects drop out
    // here, so audioRows can set hidden to false on the rows it makes from annotations.
    return a.clipAudioOn && !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0 && !a.timelineHidden;
}

bool baseRowShown(const TimelineSyncModel &m) {
    return m.base && !m.base->isBlank && !m.base->timeline.baseHidden;
}

// Where the base row goes among the tuples: the card's layer index, held to the list.
std::size_t basePosition(const TimelineSyncModel &m) {
    // A position equal to the tuple count is allowed: the base then goes in last and, after the
    // reversal in timelineRows, ends up on top.
    return std::size_t(
        std::clamp<std::int64_t>(m.cardLayerIndex, 0, std::int64_t(m.tuples.size())));
}

QString linkText(const char *prefix, std::int64_t group) {
    return group != 0 ? QString::fromLatin1(prefix) + QString::number(group) : QString();
}

// Hands out a reference to one shared empty list when nothing is known for the path, so callers
// need no null check and copy what they want to keep.
const std::vector<float> &peaksOf(const TimelineSyncModel &m, const QString &path) {
    static const std::vector<float> none;
    if (!m.peaks)
        return none;
    const auto it = m.peaks->find(path.toStdString());
    return it == m.peaks->end() ? none : it->second;
}

TimelineRow annotationRow(const TimelineSyncModel &m, const VideoTimelineRowTuple &t) {
    TimelineRow r;
    r.annIndex = t.index;
    r.tIn = t.tIn;
    r.tOut = t.tOut;
    r.keys = t.keys;
    r.label = t.label;
    r.color = t.color;
    r.selected = t.selected;
    r.fadeIn = t.fadeIn;
    r.fadeOut = t.fadeOut;
    r.rowH = shownRowHeight(t.rowH, t.kind);
    r.hidden = t.hidden;
    r.locked = t.locked;
    r.linked = t.linkGroup != 0;
    r.linkRef = linkText("A", t.linkGroup);
    r.linkGroup = int(t.linkGroup);
    // -1 means the spare source material is unknown. It stays so for anything but a video object
    // whose file length can be found.
    r.srcAvailBefore = -1;
    r.srcAvailAfter = -1;
    if (!validAnnotation(m, t.index))
        return r;
    const Annotation &a = (*m.annotations)[std::size_t(t.index)];
    if (!a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0 && m.sourceDuration) {
        if (const auto d = m.sourceDuration(a.videoObjectPath)) {
            r.srcAvailBefore = a.videoSrcIn;
            // Held at 0 when the out point lies past the file's end. A 10 s file used up to 8 s
            // leaves 2 s after the clip.
            r.srcAvailAfter = std::max(0.0, *d - a.videoSrcOut);
        }
    }
    r.groupID = int(a.groupID);
    if (a.animLoop) {
        r.loopPeriod = a.animLoop->period;
        r.loopDelay = a.animLoop->delay;
        r.loopCount = a.animLoop->count;
        r.loopInfinite = a.animLoop->count <= 0;
    }
    return r;
}

// Reads m.base without a check, so it may be called only once baseRowShown has said yes. The trims
// become the row's span.
TimelineRow baseVideoRow(const TimelineSyncModel &m, bool linked, const QString &ref) {
    TimelineRow r;
    r.annIndex = -1;
    r.tIn = m.base->timeline.trimIn;
    r.tOut = m.base->timeline.trimOut;
    r.label = QString::fromUtf8("動画");
    r.color = baseGrey;
    r.selected = m.cardSelected;
    r.rowH = 30;
    r.linked = linked;
    r.linkRef = ref;
    r.linkGroup = linked && m.edit ? int(m.edit->baseLinkGroup) : 0;
    r.srcAvailBefore = -1;
    r.srcAvailAfter = -1;
    return r;
}

// The tuple of annotation `index`: the canvas gives one per annotation in list order, so it is
// looked up by place first.
const VideoTimelineRowTuple *tupleOf(const TimelineSyncModel &m, int index) {
    if (index >= 0 && std::size_t(index) < m.tuples.size() &&
        m.tuples[std::size_t(index)].index == index)
        return &m.tuples[std::size_t(index)];
    const auto it = std::find_if(m.tuples.begin(), m.tuples.end(),
                                 [&](const VideoTimelineRowTuple &t) { return t.index == index; });
    return it == m.tuples.end() ? nullptr : &*it;
}

TrackHeaderRow headerFor(const TimelineSyncModel &m, const TimelineRow &row) {
    TrackHeaderRow h;
    h.isAudio = false;
    h.index = row.annIndex;
    h.rowH = row.rowH;
    h.reorderable = true;
    // The base row takes its header from the card's state and returns early, so the rename and
    // duration settings further down do not reach it.
    if (row.annIndex == -1) {
        h.kind = 0;
        h.label = QString::fromUtf8("動画");
        h.color = baseGrey;
        h.selected = m.cardSelected;
        h.muted = m.base && m.base->baseMuted;
        return h;
    }
    if (const VideoTimelineRowTuple *it = tupleOf(m, row.annIndex)) {
        h.kind = it->kind;
        h.label = it->label;
        h.color = it->color;
        h.selected = it->selected;
        h.locked = it->locked;
        h.hidden = it->hidden;
    }
    h.renamable = true;
    // A negative tOut means open-ended, and the row then runs to the end of the output. Starting
    // at 2 s in a 10 s output, it reads "8.0 s".
    const double end = row.tOut >= 0 ? row.tOut : outputLength(m.base);
    h.detail = QString::asprintf("%.1f s", std::max(0.0, end - row.tIn));
    return h;
}

TrackHeaderRow audioHeader(const TimelineSyncModel &m, const TimelineAudioRow &a, bool inSet) {
    TrackHeaderRow h;
    h.isAudio = true;
    h.index = a.index;
    h.kind = 4;
    const bool ownSound = a.index <= -1000;
    h.label = ownSound ? LE(QString::fromUtf8("音声")) : a.name;
    h.color = audioTeal;
    h.selected = a.selected;
    h.locked = a.locked;
    h.hidden = a.hidden;
    h.muted = a.muted;
    if (ownSound) {
        // Undoes the code that audioRows gives a video object's sound: -1003 leads back to
        // annotation 3. Both places have to change together.
        const int k = -a.index - 1000;
        h.solo = validAnnotation(m, k) && (*m.annotations)[std::size_t(k)].clipAudioSolo;
    } else {
        h.solo = m.edit && m.edit->soloedClips.count(a.index) > 0;
    }
    h.rowH = a.rowH;
    h.renamable = !ownSound;
    h.reorderable = false;
    h.inSet = inSet;
    return h;
}

} // namespace

std::optional<double> tailExtension(const std::vector<Annotation> &annotations,
                                    const TrackTimeline &timeline) {
    // Open-ended annotations (animTOut below 0) do not count towards the latest end. With trimOut
    // at 10 and the latest end at 12.5 the tail is 2.5. A result of 0 is a real answer too: it
    // takes back a tail that is no longer needed.
    if (timeline.clips.size() >= 2)
        return std::nullopt;
    double latest = 0;
    for (const Annotation &a : annotations)
        if (a.animTOut >= 0)
            latest = std::max(latest, a.animTOut);
    const double ext = std::max(0.0, latest - timeline.trimOut);
    if (std::abs(ext - timeline.tailExtension) > 0.001)
        return ext;
    return std::nullopt;
}

double outputLength(const std::optional<TimelineSyncBase> &base) {
    if (!base)
        return 0;
    const TrackTimeline &t = base->timeline;
    if (t.baseHidden)
        return std::max(t.tailExtension, 0.01);
    double kept = std::max(0.01, t.trimOut - t.trimIn);
    for (const auto &[a, b] : t.removedRanges) {
        // Just the part of a removed range inside the trim is taken off: trim 2 … 10 with 1 … 3
        // removed loses 1 s and keeps 7. A range wholly outside gives a negative overlap and is
        // skipped. Ranges must not overlap one another, or the shared part is subtracted twice.
        const double overlap = std::min(t.trimOut, b) - std::max(t.trimIn, a);
        if (overlap >= 0)
            kept -= overlap;
    }
    return std::max(kept, 0.01) + std::max(t.tailExtension, 0.0);
}

double outputEnd(const std::optional<TimelineSyncBase> &base) {
    if (!base)
        return 0;
    const TrackTimeline &t = base->timeline;
    const double trimEnd = t.trimOut + std::max(t.tailExtension, 0.0);
    const double end = t.baseHidden ? trimEnd : std::max(t.duration, trimEnd);
    return std::max(end, 0.01);
}

double shownRowHeight(double stored, int kind) {
    // The test is for exactly 30; any other height passes through unchanged.
    if (stored == 30)
        return kind == 0 ? 54 : 37;
    return stored;
}

std::vector<TimelineRow> timelineRows(const TimelineSyncModel &model, bool baseLinked,
                                      const QString &baseLinkRef, int *baseRow) {
    std::vector<TimelineRow> rows;
    rows.reserve(model.tuples.size() + 1);
    for (const VideoTimelineRowTuple &t : model.tuples)
        rows.push_back(annotationRow(model, t));
    int at = -1;
    if (baseRowShown(model)) {
        const std::size_t p = basePosition(model);
        rows.insert(rows.begin() + std::ptrdiff_t(p), baseVideoRow(model, baseLinked, baseLinkRef));
        // Worked out for the list as it will be after the reversal. With three tuples and the card
        // at 1, the base goes in at 1 of 4 rows and ends at 4 - 1 - 1 = 2.
        at = int(rows.size() - 1 - p);
    }
    std::reverse(rows.begin(), rows.end());
    if (baseRow)
        *baseRow = at;
    return rows;
}

std::vector<TimelineAudioRow> audioRows(const TimelineSyncModel &model) {
    std::vector<TimelineAudioRow> out;
    if (model.annotations) {
        const double openEnd = outputEnd(model.base);
        for (std::size_t k = 0; k < model.annotations->size(); ++k) {
            const Annotation &a = (*model.annotations)[k];
            if (!hasSoundRow(a))
                continue;
            TimelineAudioRow r;
            // Shifted below -1000 so that it can't collide with an audio clip's index, which
            // counts up from 0, or with -1.
            r.index = -1000 - int(k);
            r.start = a.animTIn;
            const double end = a.animTOut >= 0 ? a.animTOut : openEnd;
            const double d = end - a.animTIn;
            // Also catches an end before the start, so a row is never shorter than 0.05 s.
            r.duration = d <= 0.05 ? 0.05 : d;
            r.name = LE(QString::fromUtf8("動画クリップ音声"));
            r.volume = a.clipAudioVolume;
            r.selected = model.selection.count(std::int64_t(k)) > 0;
            r.fadeIn = a.clipAudioFadeIn;
            r.fadeOut = a.clipAudioFadeOut;
            // Two lookups: the movie path leads to its extracted sound file, and that file's path
            // to the waveform. If either fails the row keeps empty peaks.
            if (const auto src = model.clipAudioSources.find(a.videoObjectPath);
                src != model.clipAudioSources.end())
                r.peaks = peaksOf(model, src->second);
            r.rowH = a.clipAudioRowH == 20 ? 33 : a.clipAudioRowH;
            r.hidden = false;
            r.locked = a.locked;
            r.muted = a.clipAudioMuted;
            r.linked = false;
            r.srcIn = a.videoSrcIn;
            r.linkGroup = 0;
            r.annIndex = int(k);
            out.push_back(std::move(r));
        }
    }
    if (model.edit) {
        const auto &clips = model.edit->audioClips;
        for (std::size_t k = 0; k < clips.size(); ++k) {
            const AudioClip &c = clips[k];
            TimelineAudioRow r;
            r.index = int(k);
            r.start = c.start;
            r.duration = c.duration;
            r.name = c.name();
            r.volume = c.volume;
            r.selected = model.edit->selectedAudioSet.count(std::int64_t(k)) > 0;
            r.fadeIn = c.fadeIn;
            r.fadeOut = c.fadeOut;
            r.peaks = peaksOf(model, c.path);
            r.rowH = c.rowH == 20 ? 37 : c.rowH;
            r.hidden = c.hidden;
            r.locked = c.locked;
            r.muted = c.muted;
            r.linked = c.linkGroup != 0;
            r.linkRef = linkText("V", c.linkGroup);
            r.srcIn = c.srcIn;
            r.linkGroup = int(c.linkGroup);
            r.annIndex = -1;
            out.push_back(std::move(r));
        }
    }
    return out;
}

std::map<int, QString> badges(const std::vector<VideoTransition> &transitions,
                              std::size_t boundaries) {
    std::map<int, QString> out;
    for (const VideoTransition &t : transitions) {
        // The sign test must stay ahead of the cast. With 3 boundaries, 0 to 2 pass and 3 is
        // dropped.
        if (t.boundary < 0 || std::size_t(t.boundary) >= boundaries ||
            t.type == VideoTransitionType::none)
            continue;
        out.emplace(int(t.boundary),
                    VideoTransitionTypeInfo::badge(t.type)); // the earlier one stays
    }
    return out;
}

std::vector<TrackHeaderRow> headerRows(const TimelineSyncModel &model,
                                       const std::vector<TimelineRow> &rows,
                                       const std::vector<TimelineAudioRow> &audio) {
    std::vector<TrackHeaderRow> out;
    out.reserve(rows.size() + audio.size());
    // The sets hold positions in these two lists, so rows and audio must be passed on unchanged
    // and in the same order as the sets were made from.
    const TimelineRowSets sets = TimelineRowSets::of(rows, audio);
    for (std::size_t u = 0; u < rows.size(); ++u) {
        out.push_back(headerFor(model, rows[u]));
        for (int j : sets.joined[u])
            out.push_back(audioHeader(model, audio[std::size_t(j)], true));
    }
    for (int j : sets.loose)
        out.push_back(audioHeader(model, audio[std::size_t(j)], false));
    return out;
}

TimelineSyncResult build(const TimelineSyncModel &model) {
    TimelineSyncResult r;
    if (model.edit && model.edit->baseLinkGroup != 0) {
        const auto &clips = model.edit->audioClips;
        // A group number on the base is not enough: at least one audio clip must still carry it,
        // or the base row is drawn as unlinked.
        r.baseLinked = std::any_of(clips.begin(), clips.end(), [&](const AudioClip &c) {
            return c.linkGroup == model.edit->baseLinkGroup;
        });
        if (r.baseLinked)
            r.baseLinkRef = linkText("A", model.edit->baseLinkGroup);
    }
    r.rows = timelineRows(model, r.baseLinked, r.baseLinkRef, &r.baseRowPosition);
    r.audioRows = audioRows(model);
    // Without edit state there are no transitions, and without a base there are no boundaries, so
    // either case gives no badges.
    r.boundaryTransitions =
        badges(model.edit ? model.edit->transitions : std::vector<VideoTransition>{},
               model.base ? model.base->timeline.removedRanges.size() : 0);
    // Annotations and audio clips count together, so one of each already makes a multiple
    // selection. The selected card is not counted.
    const std::size_t selected =
        model.selection.size() + (model.edit ? model.edit->selectedAudioSet.size() : 0);
    r.multiSelectActive = selected > 1;
    r.headers = headerRows(model, r.rows, r.audioRows);
    return r;
}

} // namespace pictavo::TimelineSync

namespace pictavo {

TimelineSyncTrackValues TimelineSyncTrackValues::of(const TrackTimeline &t) {
    // Filled by position: the order here has to match the order in which the struct declares its
    // fields.
    return {t.duration,   t.trimIn,        t.trimOut, t.tailExtension,
            t.baseHidden, t.removedRanges, t.clips};
}

} // namespace pictavo
