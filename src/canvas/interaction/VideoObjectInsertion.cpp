/*
 * Turns a movie file into an image annotation that carries the movie's path, or points an existing
 * one at another movie. Both operations go through readMovie first and touch the document only
 * once it has succeeded, so a failed read leaves no undo step behind. They then record undo, edit
 * a copy of the annotation list and store it whole with a single setAnnotations. The static
 * helpers do the arithmetic for size, clip timing and replacement range from their arguments
 * alone.
 */
#include "canvas/interaction/VideoObjectInsertion.h"

#include "canvas/interaction/ObjectInsertion.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "foundation/Localization.h"
#include "imaging/PNGBytes.h"
#include "platform/DebugLog.h"
#include "platform/MovieReader.h"
#include "platform/UserFileRead.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// A still picture (one frame) read by its content: FFmpeg would open it as a one-frame movie.
bool isStillPicture(const std::filesystem::path &path) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setDecideFormatFromContent(true);
    // imageCount can be 0 for a format without animation, hence <= 1 rather than == 1. An animated
    // picture of two or more frames is passed on to the movie reader.
    return reader.canRead() && reader.imageCount() <= 1;
}

} // namespace

std::optional<VideoObjectInsertion::Movie>
VideoObjectInsertion::readMovie(const std::filesystem::path &path) {
    // Before any reader opens it: a FIFO named like a movie would hold the caller (the main
    // thread, for a drop) until someone writes to it.
    if (const auto failure = UserFileRead::check(path, MovieReader::maxFileBytes)) {
        DebugLog::log("video object: " + path.string() + " not opened: it is " +
                      UserFileRead::describe(*failure));
        return std::nullopt;
    }
    if (isStillPicture(path))
        return std::nullopt;
    std::string error;
    const auto reader = MovieReader::open(path, &error);
    if (!reader) {
        DebugLog::log("video object: " + path.string() + " not opened: " + error);
        return std::nullopt;
    }
    std::optional<QImage> frame = reader->frameAt(0, 0, &error);
    if (!frame || frame->isNull()) {
        DebugLog::log("video object: no first frame of " + path.string() + ": " + error);
        return std::nullopt;
    }
    const QTransform m = reader->preferredTransform();
    Movie movie;
    // The display transform is baked into the pixels, so a quarter turn has already swapped width
    // and height when objectSize gets the frame's size.
    movie.firstFrame = m.isIdentity() ? *frame : frame->transformed(m);
    movie.duration = reader->duration();
    movie.hasAudio = reader->hasAudio();
    return movie;
}

QSizeF VideoObjectInsertion::objectSize(QSize frame, QSizeF canvas) {
    double w = frame.width(), h = frame.height();
    // A frame with a side below 1 pixel gets a default size, which is then limited like any other.
    if (!(std::min(w, h) >= 1)) {
        w = 320;
        h = 180;
    }
    const double shorter = std::min(canvas.width(), canvas.height());
    // A non-finite canvas side counts as 0 and leaves 48 as the limit. On a 1000 by 500 canvas the
    // limit is 300, so a 1920 by 1080 frame becomes 300 by 168.75.
    const double limit = std::max(0.6 * (std::isfinite(shorter) ? shorter : 0.0), 48.0);
    const double longer = std::max(w, h);
    if (longer > limit) {
        w *= limit / longer;
        h *= limit / longer;
    }
    return {w, h};
}

std::optional<VideoObjectInsertion::Timing>
VideoObjectInsertion::timing(std::optional<double> videoTime, double duration) {
    if (!videoTime || !std::isfinite(duration) || duration <= 0.05)
        return std::nullopt;
    // A negative or non-finite time starts the clip at 0. At time 12.5 a movie of 4 s gives the
    // source range 0 to 4 and the span 12.5 to 16.5.
    const double tIn = std::isfinite(*videoTime) ? std::max(*videoTime, 0.0) : 0.0;
    return Timing{0, duration, tIn, tIn + duration};
}

std::optional<std::pair<double, double>> VideoObjectInsertion::replacedRange(const Annotation &a,
                                                                             double duration) {
    if (a.videoSrcIn < 0 || !std::isfinite(duration) || duration <= 0.05)
        return std::nullopt;
    // For a clip spanning 10 to 13, a movie of 2 s gives 0 to 2 and one of 8 s gives 0 to 3.
    return std::make_pair(0.0, std::min(std::max(a.animTOut - a.animTIn, 0.05), duration));
}

bool VideoObjectInsertion::add(const std::filesystem::path &path, QPointF at) {
    const std::optional<Movie> movie = readMovie(path);
    if (!movie) {
        insertion_.toast(QString::fromUtf8("動画を読み込めませんでした"));
        return false;
    }
    CanvasDocument &doc = insertion_.document();
    const QSizeF size = objectSize(movie->firstFrame.size(), doc.image().pointSize);
    doc.recordUndo();

    const QPointF start(at.x() - size.width() / 2, at.y() - size.height() / 2);
    Annotation a(Tool::object, start, start + QPointF(size.width(), size.height()),
                 Color::rgba(1, 1, 1));
    a.imagePNG = pngBytes(movie->firstFrame);
    a.videoObjectPath = QString::fromStdString(path.string());
    // A negative source start marks the object as untimed; replacedRange and the timed flag below
    // both rely on it.
    a.videoSrcIn = -1;
    a.videoSrcOut = -1;
    if (embeddedProject)
        if (std::optional<Embedded> embedded = embeddedProject(path)) {
            // The poster may replace the picture, but the object's size still comes from the
            // movie's first frame.
            a.smartPayload = embedded->payload;
            if (embedded->posterPNG)
                a.imagePNG = embedded->posterPNG;
        }
    a.opacity = 1;
    if (const auto t = timing(doc.videoTime, movie->duration)) {
        a.videoSrcIn = t->srcIn;
        a.videoSrcOut = t->srcOut;
        a.animTIn = t->tIn;
        a.animTOut = t->tOut;
        a.trackName = LE(QString::fromUtf8("動画クリップ"));
        a.clipAudioOn = movie->hasAudio;
    }
    // Read before the annotation is moved into the list, since its fields cannot be relied on
    // afterwards.
    const bool timed = a.videoSrcIn >= 0;
    std::vector<Annotation> next = doc.annotations();
    next.push_back(std::move(a));
    const auto index = std::int64_t(next.size() - 1);
    doc.setAnnotations(std::move(next));
    insertion_.finishInsertion({index});
    // Called last, so the listener finds the clip already stored in the document.
    if (timed && onClipAdded)
        onClipAdded(QString::fromStdString(path.string()));
    return true;
}

bool VideoObjectInsertion::replaceSource(std::int64_t index, const std::filesystem::path &path) {
    CanvasDocument &doc = insertion_.document();
    if (index < 0 || std::size_t(index) >= doc.annotations().size() ||
        doc.annotations()[std::size_t(index)].videoObjectPath.isEmpty())
        return false;
    // Unlike add, a failed read shows no toast here; the caller learns of it from the return
    // value.
    const std::optional<Movie> movie = readMovie(path);
    if (!movie)
        return false;
    doc.recordUndo();
    std::vector<Annotation> next = doc.annotations();
    Annotation &a = next[std::size_t(index)];
    a.videoObjectPath = QString::fromStdString(path.string());
    a.imagePNG = pngBytes(movie->firstFrame);
    a.imageOriginalPNG.reset();
    // animTIn and animTOut are left alone, so the clip keeps its place on the timeline even when
    // the new movie is shorter than its span.
    if (const auto range = replacedRange(a, movie->duration)) {
        a.videoSrcIn = range->first;
        a.videoSrcOut = range->second;
    }
    doc.setAnnotations(std::move(next));
    if (insertion_.onRedraw)
        insertion_.onRedraw();
    return true;
}

} // namespace pictavo
