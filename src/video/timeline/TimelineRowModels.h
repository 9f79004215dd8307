#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace pictavo {

// One timeline object row as the editor pushes it: an annotation, a video object, or the base
// video (annIndex -1).
struct TimelineRow {
    int annIndex = 0;
    double tIn = 0;
    double tOut = -1; // negative: the end of the video
    std::vector<double> keys;
    QString label;
    QColor color;
    bool selected = false;
    double fadeIn = 0;
    double fadeOut = 0;
    double rowH = 30;
    bool hidden = false;
    bool locked = false;
    bool linked = false;
    QString linkRef;
    int linkGroup = 0;
    double srcAvailBefore = 0;
    double srcAvailAfter = 0;
    int groupID = 0;
    double loopPeriod = 0; // 0.01 or less: no loop
    double loopDelay = 0;
    double loopCount = 0; // 0: unbounded
    bool loopInfinite = false;
    bool operator==(const TimelineRow &) const = default;
};

// One audio clip row; annIndex is the video object the sound belongs to, negative when
// standalone.
struct TimelineAudioRow {
    int index = 0;
    double start = 0;
    double duration = 0;
    QString name;
    double volume = 1;
    bool selected = false;
    double fadeIn = 0;
    double fadeOut = 0;
    std::vector<float> peaks; // 60 buckets per second of source time
    double rowH = 30;
    bool hidden = false;
    bool locked = false;
    bool muted = false;
    bool linked = false;
    QString linkRef;
    double srcIn = 0;
    int linkGroup = 0;
    int annIndex = -1;
    bool operator==(const TimelineAudioRow &) const = default;
};

// The drag in progress; `index` is the annotation index or the audio index of the dragged
// row, `key` the keyframe index of a key drag.
struct TimelineDrag {
    enum class Kind {
        ivMove,
        ivIn,
        ivOut,
        key,
        fadeIn,
        fadeOut,
        audioMove,
        audioFadeIn,
        audioFadeOut,
        audioVolume,
        reorder,
        rowResize,
        playhead,
        trimIn,
        trimOut,
        marquee,
        groupMove
    };
    Kind kind = Kind::playhead;
    int index = -1;
    int key = -1;
    bool isAudio = false;
    bool operator==(const TimelineDrag &) const = default;
};

// What a click or a context menu is about.
struct TimelineClickTarget {
    enum class Kind { ann, audio, base, empty };
    Kind kind = Kind::empty;
    int index = -1;
    bool operator==(const TimelineClickTarget &) const = default;
};

enum class TimelineMenuCommand {
    split,
    duplicate,
    copy,
    remove,
    rippleDelete,
    clearKeyframes,
    unlinkAudio,
    linkAudio,
    settings,
    // Marks the range's start at the playhead, then removes up to the playhead with ripple.
    removeRange
};

} // namespace pictavo
