#pragma once

#include "document/Annotation.h"
#include "video/model/AudioClip.h"
#include "video/timeline/TrackSettingsPopoverVC.h"

#include <QString>

namespace pictavo {

// The values a timeline item's settings show and how an edit of them lands on the item: an
// annotation row (name, span, fades, opacity) or a standalone audio clip (name, start, fades,
// volume).
namespace TrackSettings {

using Values = TrackSettingsPopoverVC::Values;

// The shortest span an apply leaves an annotation row.
inline constexpr double minimumLength = 0.05;

// The summary line of the inspector: name, start and length.
struct Summary {
    QString name;
    double start = 0;
    double duration = 0;
    bool operator==(const Summary &) const = default;
};

// An annotation row: its track name, else `kindName`; the end of an open-ended row is
// `clipLength`; the length is never negative.
Summary annotationSummary(const Annotation &a, const QString &kindName, double clipLength);
// An audio clip: its own name, else its file name.
Summary audioSummary(const AudioClip &clip);

// What the settings open with. An open-ended row ends at `openEnd`; its length is not clamped.
Values annotationValues(const Annotation &a, const QString &rowLabel, double openEnd);
Values audioValues(const AudioClip &clip);

// Writes an edit into an annotation row. `opened` are the values the settings opened with: an
// open-ended row stays open-ended while its start and length are the ones it opened with, so a
// rename does not pin its end. The end is held at least minimumLength past the stored start.
void applyToAnnotation(Annotation &a, const Values &v, const Values &opened);
// Writes an edit into an audio clip: a name that only repeats the file name is not stored,
// the start is held at 0 or later and the length is left alone.
void applyToAudio(AudioClip &clip, const Values &v);

} // namespace TrackSettings
} // namespace pictavo
