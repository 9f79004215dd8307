#pragma once

#include "document/Annotation.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <optional>

namespace pictavo {

// Turning the base movie into a video-object clip over a hidden base, so that it moves, scales
// and trims like any other clip.
namespace BaseToClip {

// What the base looks like when asked to move.
struct Base {
    bool isBlank = false;
    bool hidden = false;
    std::size_t clipCount = 0;
    bool reversed = false;
    std::size_t removedRangeCount = 0;
};

enum class Verdict {
    convert,
    nothingToConvert, // blank or already hidden: declined without a word
    multiClip,        // "連結クリップの移動は未対応です"
    reversed,         // "逆再生中は移動できません"
    cut,              // "カット(削除区間)のあるベースの移動は未対応です"
};
Verdict verdict(const Base &base);
// The Japanese message of a refusal (empty for convert and nothingToConvert); shown through LE.
QString refusalText(Verdict verdict);

// The clip of the base: the whole canvas, the movie's trimmed range shown from the trim's start
// (at least 0.05 s long), the graded first frame as its still, and the base's sound when the
// movie has any.
struct Source {
    QSizeF canvasSize;
    QString moviePath;
    double trimIn = 0;
    double trimOut = 0;
    std::optional<QByteArray> firstFramePNG;
    bool hasAudio = false;
    double baseVolume = 1;
    bool baseMuted = false;
};
Annotation clip(const Source &source);

} // namespace BaseToClip
} // namespace pictavo
