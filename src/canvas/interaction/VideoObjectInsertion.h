#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace pictavo {

struct Annotation;
class ObjectInsertion;

// Movies as video objects: an image object showing the movie's first frame whose
// videoObjectPath names the movie. Added at most 0.6 of the canvas's shorter side (never below
// 48, never enlarged); in video mode it becomes a timed clip from the playhead for the movie's
// length. One undo step; an unreadable movie changes nothing and says so.
class VideoObjectInsertion {
public:
    explicit VideoObjectInsertion(ObjectInsertion &insertion) : insertion_(insertion) {}

    // What a movie file gives: its first frame as shown (display transform applied), its length
    // in seconds (0 when unknown) and whether it has sound. None when no frame can be read,
    // and for a still picture whatever its extension.
    struct Movie {
        QImage firstFrame;
        double duration = 0;
        bool hasAudio = false;
    };
    static std::optional<Movie> readMovie(const std::filesystem::path &path);

    // The object's size for a first frame of `frame` pixels on a canvas of `canvas` points.
    static QSizeF objectSize(QSize frame, QSizeF canvas);
    // The source range and span of a timed clip made at the video time, none outside video
    // mode or for a movie of 0.05 s or less (or of no known length).
    struct Timing {
        double srcIn = 0, srcOut = 0, tIn = 0, tOut = 0;
    };
    static std::optional<Timing> timing(std::optional<double> videoTime, double duration);
    // A timed clip's new source range for a replacing movie of `duration`: 0 to the clip's span
    // (at least 0.05) or the movie's length, whichever is shorter; none for an untimed object or
    // a movie of 0.05 s or less.
    static std::optional<std::pair<double, double>> replacedRange(const Annotation &a,
                                                                  double duration);

    // Adds the movie at `path` centred on `at` (document points). False, with the toast, when
    // no frame can be read.
    bool add(const std::filesystem::path &path, QPointF at);
    // Points video object `index` at another movie, keeping its frame and span; false for an
    // index out of range, an annotation that is no video object or an unreadable movie.
    bool replaceSource(std::int64_t index, const std::filesystem::path &path);

    // A movie's own edited project when it has one that is not merely its footage's: the
    // project as JSON and the poster's PNG (installed by the video layer; without it every
    // object is plain).
    struct Embedded {
        QByteArray payload;
        std::optional<QByteArray> posterPNG;
    };
    std::function<std::optional<Embedded>(const std::filesystem::path &)> embeddedProject;
    // A timed clip was made from the movie at this path.
    std::function<void(const QString &path)> onClipAdded;

private:
    ObjectInsertion &insertion_;
};

} // namespace pictavo
