/*
 * Builds ready-made timeline views filled with invented frames, peaks, rows and sound lanes, so
 * tests can draw known scenes without media files. Each scene passes through two steps: `make`
 * creates the track, scroll area and view and connects them, then `finish` sizes the view, puts it
 * in the area and stores the result. Between the two, the scene fills the view's fields and its
 * track. Nothing here reads a clock or a random source, so the same arguments give the same data
 * on each call.
 */
#pragma once

#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QPainter>
#include <QScrollArea>
#include <cmath>
#include <memory>
#include <vector>

namespace pictavo::test {

// A timeline view in its scroll area with the track it draws, as the editor shows them.
struct CanonicalTimeline {
    const char *name;
    // Null in the "empty" scene. Declared before `area` because members are destroyed in reverse
    // order: the area deletes the view first, and the track whose raw pointer the view was given
    // goes after it.
    std::unique_ptr<TrackTimeline> track;
    std::unique_ptr<QScrollArea> area;
    // Not owned here: `finish` hands it to the scroll area, which deletes it.
    VideoTimelineView *view = nullptr;
};

// A frame of a made-up movie: a sky, a ground and a sun that moves with `i`.
inline QImage canonicalFrame(int i, QSize size = {64, 36}) {
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    // A new QImage has undefined pixels, so the sky must cover the whole rect before the rest is
    // drawn. The modulo keeps the hue below 360: frame 23 gives 361, which wraps to 1.
    p.fillRect(img.rect(), QColor::fromHsv((200 + i * 7) % 360, 90, 200));
    // For a height of 36 the ground starts at row 24. The rectangle runs past the bottom edge and
    // the painter clips it.
    p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height()), QColor(60, 110, 50));
    p.setBrush(QColor(250, 220, 90));
    p.setPen(Qt::NoPen);
    // With a width of 64 the centre runs from 6 to 57, so the radius of 5 stays inside: frame 5 is
    // at 51, and frame 6 wraps to 6 + 54 % 52 = 8. The width must be greater than 12, or the
    // modulo has no valid divisor.
    p.drawEllipse(QPoint(6 + (i * 9) % (size.width() - 12), 10), 5, 5);
    return img;
}

inline std::vector<QImage> canonicalFrames(int n) {
    std::vector<QImage> out;
    for (int i = 0; i < n; ++i)
        out.push_back(canonicalFrame(i));
    return out;
}

// `seconds` of a made-up sound at 60 buckets a second: speech-like bursts.
inline std::vector<float> canonicalPeaks(double seconds, double seed = 1) {
    // The count is truncated, so 17 s give 1020 buckets and a last partial bucket is dropped.
    // `seconds` must not be negative, as it becomes an unsigned size.
    std::vector<float> out(std::size_t(seconds * 60));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / 60;
        const double env = 0.5 + 0.5 * std::sin(t * 1.7 * seed);
        // `env` lies between 0 and 1, so peaks stay within 0.02 to 0.62 for any seed, negative
        // ones included. The first bucket with seed 1 is 0.02 + 0.6 * 0.5 * sin(1), about 0.27.
        out[i] = float(0.02 + 0.6 * env * std::abs(std::sin(t * 13 + seed)));
    }
    return out;
}

// The scenes pass `annIndex` -1 and `tOut` -1 for the movie's own row, and real indices and end
// times for the rows placed over it.
inline TimelineRow canonicalRow(int annIndex, double tIn, double tOut, const QString &label,
                                double rowH = 30) {
    TimelineRow r;
    r.annIndex = annIndex;
    r.tIn = tIn;
    r.tOut = tOut;
    r.label = label;
    r.rowH = rowH;
    r.color = QColor(160, 110, 255);
    return r;
}

inline TimelineAudioRow canonicalAudio(int index, double start, double duration,
                                       const QString &name, int annIndex = -1) {
    TimelineAudioRow a;
    a.index = index;
    a.start = start;
    a.duration = duration;
    a.name = name;
    // The index feeds the seed, so lanes of equal length still get different waveforms: index 0
    // gives seed 1, index 1 gives 1.37.
    a.peaks = canonicalPeaks(duration, 1 + index * 0.37);
    a.rowH = 30;
    a.annIndex = annIndex;
    return a;
}

// The six canonical timelines: empty, one movie, clips with cuts and badges, 30 annotations with
// keys and loops, video objects with their sound lanes, 20 audio clips. `size` is the scroll
// area's; the view is `zoom` times as wide.
inline std::vector<CanonicalTimeline> canonicalTimelines(QSize size = {900, 420}, double zoom = 1) {
    std::vector<CanonicalTimeline> out;
    // The view gets its pointer from `c.track`, since the parameter is already moved from. Moving
    // `c` later does not move the track itself, so that pointer stays valid. Until `finish` runs,
    // nothing owns the view.
    const auto make = [&](const char *name, std::unique_ptr<TrackTimeline> track) {
        CanonicalTimeline c{name, std::move(track), std::make_unique<QScrollArea>(), nullptr};
        c.area->setFrameShape(QFrame::NoFrame);
        c.area->resize(size);
        c.view = new VideoTimelineView;
        c.view->setTrack(c.track.get());
        return c;
    };
    const auto finish = [&](CanonicalTimeline &c) {
        // The height is read from the size hint only once, here, so a scene must set its rows
        // before it calls `finish`. With the default size and a zoom of 2 the view is 1800 wide.
        c.view->resize(int(size.width() * zoom),
                       std::max(size.height(), c.view->sizeHint().height()));
        // The area takes ownership, and because it is not set to resize its widget, the size given
        // above is kept.
        c.area->setWidget(c.view);
        c.view->positionPlayheadLayers();
        // Leaves `c` empty, so `finish` must be the last use of a scene.
        out.push_back(std::move(c));
    };
    const auto movie = [](double seconds) {
        auto t = std::make_unique<TrackTimeline>();
        // `trimOut` starts at the full length, so the whole movie is in use until a scene narrows
        // it.
        t->duration = seconds;
        t->trimOut = seconds;
        return t;
    };

    {
        CanonicalTimeline c = make("empty", nullptr);
        finish(c);
    }
    {
        CanonicalTimeline c = make("one-movie", movie(42));
        c.track->trimIn = 2;
        c.track->trimOut = 38;
        c.view->setRows({canonicalRow(-1, 0, -1, "Screen recording", 48)});
        c.view->thumbnails = canonicalFrames(24);
        c.view->basePeaks = canonicalPeaks(42);
        c.view->basePeaksMax = 0.6f;
        c.view->baseVolumeEnvelope = {{4, 1}, {10, 1.5}, {20, 0.5}, {30, 1}};
        c.view->playhead = 12.4;
        finish(c);
    }
    {
        CanonicalTimeline c = make("clips-cuts-badges", movie(60));
        c.track->removeRange(10, 14);
        c.track->removeRange(30, 31);
        c.track->removeRange(45, 50);
        // Three cuts leave three joins, and only two get an entry, so one join is without a
        // transition.
        c.view->boundaryTransitions = {{0, "Dissolve"}, {2, "Wipe"}};
        c.view->baseCutStart = 22;
        c.view->baseLinked = true;
        c.view->baseLinkRef = "A1";
        c.view->setRows({canonicalRow(-1, 0, -1, "Interview", 44)});
        c.view->thumbnails = canonicalFrames(16);
        c.view->basePeaks = canonicalPeaks(60);
        c.view->basePeaksMax = 0.6f;
        c.view->playhead = 33;
        finish(c);

        // A second scene in the same block, which makes seven entries in the result, with this one
        // at index 3.
        CanonicalTimeline bands = make("clip-bands", movie(60));
        VideoClip a;
        a.trimIn = 0;
        a.trimOut = 12;
        VideoClip still;
        still.freeze = 15.0;
        still.freezeDuration = 3;
        VideoClip back;
        back.trimIn = 20;
        back.trimOut = 32;
        back.reversed = true;
        VideoClip fast;
        fast.trimIn = 40;
        fast.trimOut = 60;
        fast.speed = 2;
        bands.track->clips = {a, still, back, fast};
        // The clips were assigned straight to the field, so the timeline derived from them has to
        // be rebuilt by hand.
        bands.track->rebuildClipTimeline();
        bands.view->setRows({canonicalRow(-1, 0, -1, "Interview", 44)});
        bands.view->thumbnails = canonicalFrames(6);
        bands.view->playhead = 8;
        finish(bands);
    }
    {
        CanonicalTimeline c = make("annotations", movie(90));
        std::vector<TimelineRow> rows{canonicalRow(-1, 0, -1, "Lecture", 40)};
        for (int i = 0; i < 30; ++i) {
            // Starts repeat every ten rows (row 9 at 63, row 10 at 0 again), so many rows overlap.
            // The latest end is 63 + 6 + 12 = 81, inside the 90 s movie.
            const double tIn = (i * 7) % 70;
            TimelineRow r = canonicalRow(i, tIn, tIn + 6 + (i % 5) * 3,
                                         QString("Annotation %1").arg(i + 1), 26);
            r.keys = {tIn + 0.5, tIn + 1.5};
            // Every third row loops, alternating between a count of 2 (row 0) and an endless loop
            // with count 0 (row 3).
            if (i % 3 == 0) {
                r.loopPeriod = 2.5;
                r.loopCount = i % 2 ? 0 : 2;
                r.loopInfinite = i % 2;
            }
            r.fadeIn = i % 4 == 0 ? 1 : 0;
            r.fadeOut = i % 4 == 1 ? 1.5 : 0;
            // Each state is set on a different row, so its look can be told apart from the others.
            r.selected = i == 4;
            r.hidden = i == 7;
            r.locked = i == 8;
            r.linked = i == 10;
            // Filled on all rows while `linked` is true on row 10 alone, so the text by itself
            // must not make a row look linked.
            r.linkRef = "L2";
            rows.push_back(r);
        }
        c.view->setRows(rows);
        // Refers to the row selected above, which starts at 28 s and has its second key at 29.5 s.
        c.view->setSelectedKey(VideoTimelineView::KeyRef{4, 1});
        c.view->playhead = 30;
        finish(c);
    }
    {
        CanonicalTimeline c = make("video-objects", movie(40));
        TimelineRow clip = canonicalRow(2, 3, 20, "Webcam", 36);
        clip.srcAvailAfter = 10;
        clip.fadeIn = 1;
        TimelineRow second = canonicalRow(5, 18, 34, "B-roll (selected)", 36);
        second.selected = true;
        second.locked = true;
        c.view->setRows({canonicalRow(-1, 0, -1, "Slides", 40), clip, second});
        // Keyed by the rows' `annIndex`, not by their position in the list.
        c.view->clipThumbs[2] = canonicalFrames(8);
        c.view->clipThumbs[5] = canonicalFrames(5);
        // Lanes that belong to a video object share its `annIndex` and its span: Webcam runs from
        // 3 to 20, so its two lanes start at 3 and last 17 s. Music stands alone with -1.
        std::vector<TimelineAudioRow> audio{canonicalAudio(-1002, 3, 17, "Webcam L", 2),
                                            canonicalAudio(-1003, 3, 17, "Webcam R", 2),
                                            canonicalAudio(-1005, 18, 16, "B-roll", 5),
                                            canonicalAudio(0, 6, 22, "Music")};
        audio[1].muted = true;
        c.view->setAudioRows(audio);
        c.view->setDrag(TimelineDrag{TimelineDrag::Kind::ivOut, 2});
        c.view->playhead = 14;
        finish(c);
    }
    {
        CanonicalTimeline c = make("audio-clips", movie(120));
        c.view->setRows({canonicalRow(-1, 0, -1, "Podcast", 36)});
        std::vector<TimelineAudioRow> audio;
        for (int i = 0; i < 20; ++i) {
            // Start times wrap at 100 and lengths run from 4 to 19 s. The latest end is clip 9, 99
            // + 13 = 112, inside the 120 s movie.
            TimelineAudioRow a =
                canonicalAudio(i, (i * 11) % 100, 4 + (i % 6) * 3, QString("Clip %1").arg(i), -1);
            a.rowH = 22;
            // Runs from 0.5 to 1.5 in steps of 0.1, then starts over at clip 11, so both lowered
            // and boosted clips appear.
            a.volume = 0.5 + 0.1 * (i % 11);
            a.fadeIn = i % 3 == 0 ? 1 : 0;
            a.fadeOut = i % 3 == 1 ? 1 : 0;
            a.muted = i == 3;
            a.selected = i == 5;
            a.locked = i == 6;
            a.linked = i == 7;
            a.linkRef = "A3";
            audio.push_back(a);
        }
        c.view->setAudioRows(audio);
        c.view->playhead = 75.9;
        finish(c);
    }
    return out;
}

} // namespace pictavo::test
