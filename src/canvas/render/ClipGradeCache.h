#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>

namespace pictavo {

struct Annotation;

// Video clip frames with their clip's colour grade, one entry per annotation index: a frame
// drawn again unchanged (a paused clip, a repaint of another part of the canvas, the bands of
// one repaint) is graded once. Locked: the bands of one repaint share it.
class ClipGradeCache {
public:
    // `frame` with the grade of `clip`, the clip at `index` of the annotation list. A neutral
    // grade gives the frame itself and forgets the index's entry.
    QImage graded(const QImage &frame, std::int64_t index, const Annotation &clip);
    std::size_t count() const;

private:
    struct Entry {
        qint64 frame = 0; // the source frame's cacheKey
        QString key;      // the grade's clipColorKey
        QImage graded;
    };
    std::map<std::int64_t, Entry> entries_;
    mutable std::mutex mutex_;
};

} // namespace pictavo
