#pragma once

#include <QColor>
#include <QString>

namespace pictavo {

// One row of the track header column, filled by the editor at every timeline synchronisation.
struct TrackHeaderRow {
    bool isAudio = false;
    // What the callbacks report: the annotation index (-1 for the base video); for audio rows the
    // audio clip's index, or -1000 - a for the sound of the video object at annotation index a.
    int index = 0;
    // Icon of a non-audio row: 0 video, 1 line-like annotation, 2 text, other values any other
    // annotation; audio rows carry 4.
    int kind = 0;
    QString label;
    QColor color;          // the row's timeline colour; the header does not draw with it
    bool selected = false; // on a card's first row: the card is drawn selected
    bool locked = false;
    bool hidden = false;
    bool muted = false;
    bool solo = false;
    double rowH = 30; // kept equal to the matching timeline row's height
    bool renamable = false;
    bool reorderable = false; // on a card's first row: the card has a grip and can be dragged
    QString detail;           // second line under the name; may be empty
    bool inSet = false;       // an audio row joining the non-audio row above it (its own sound)

    bool operator==(const TrackHeaderRow &) const = default;
};

} // namespace pictavo
