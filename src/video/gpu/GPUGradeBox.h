#pragma once

#include "imaging/ClipColorGrade.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <mutex>

namespace pictavo {

struct Annotation;

// One movie clip's colour grade, shared between the GUI thread (which refreshes it when the
// object's colour settings change) and the threads that grade its frames. Every read and write
// goes through the lock; grading copies the values first and works without it.
class GPUGradeBox {
public:
    struct Values {
        ClipColorGrade::Params params;
        QByteArray cube; // the curve's 64³ cube (empty without curve points)
        QString key;     // the colour key of the annotation the values came from
    };

    // Fills the box from the object's colour settings; the cube is made here, outside the lock.
    void push(const Annotation &annotation);
    void set(Values values);
    Values values() const;
    QString key() const;
    // Whether the values held are the object's colour settings as they are now, compared value
    // by value: what the display tick asks, without building the object's colour key.
    bool holds(const Annotation &annotation) const;

    // Brightness 0, contrast 1, saturation 1, temperature 0 and no curve, exactly.
    bool isNeutral() const;

    // The frame graded with the values held: the same grade the canvas and the exports use.
    QImage apply(const QImage &image) const;

private:
    mutable std::mutex lock_;
    Values values_;
};

} // namespace pictavo
