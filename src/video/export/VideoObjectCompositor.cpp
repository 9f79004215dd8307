/*
 * Decodes the picture each overlaid video or GIF shows at an export time and stores it in the
 * canvas under the object's annotation index. prepare builds one Obj per object, in list order,
 * and setFrames then turns the clock into a local media time and picks a source: GIF frames, the
 * forward reader, or the exact reader as fallback. decoded uses the same forward reader as
 * setFrames, so the two share its position and are cheapest when asked with rising times.
 */
#include "video/export/VideoObjectCompositor.h"

#include "canvas/CanvasView.h"
#include "platform/MovieReader.h"
#include "video/playback/ExactFrames.h"
#include "video/sources/GIFPlayback.h"
#include "video/sources/SequentialFrameReader.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace pictavo {

// The open media of one object. A null `gif` means it is read as a movie; a null `nested` means
// its frame goes to the canvas undecorated.
struct VideoObjectCompositor::Obj {
    VideoObjectInfo info;
    std::filesystem::path url;
    std::unique_ptr<GIFPlayback> gif;
    // The exact frame path (display transform applied); opened when first needed.
    std::unique_ptr<ExactFrames> exact;
    // Remembers a failed open, so that the file is not tried again for each frame.
    bool exactFailed = false;
    double dur = 0.1;
    bool transformIdentity = false;
    std::unique_ptr<CanvasView> nested;
    std::unique_ptr<SequentialFrameReader> seq;
    // The last local time asked of `seq`; -1 is below any local time, so it forces no remake.
    double seqLastT = -1;

    std::optional<QImage> exactFrame(double t) {
        if (!exact && !exactFailed) {
            if (auto decoder = MovieDecoder::open(url))
                exact = std::make_unique<ExactFrames>(std::move(decoder));
            else
                exactFailed = true;
        }
        return exact ? exact->frame(t) : std::nullopt;
    }

    // The forward reader of a movie drawn as decoded, made again for a time before the last.
    SequentialFrameReader *sequential(double local, int &made) {
        // The reader only runs forward, so a step back of more than 1 ms needs a new one. A loop
        // does this at its wrap: with a 2 s medium, 1.99 is followed by 0.02.
        if (!seq || local + 0.001 < seqLastT) {
            // A used range is read to its end, but at least 0.1 s past the starting time, so a
            // reader made on the held last frame still has something to read.
            const double to = info.srcIn >= 0 ? std::max(info.srcOut, local + 0.1) : dur;
            seq = SequentialFrameReader::make(url, local, to);
            ++made;
            if (seq)
                seq->zeroCopy = true;
        }
        seqLastT = local;
        return seq.get();
    }

    std::optional<QImage> gifFrame(double local) const {
        const double d = gif->duration();
        // Wraps into one round of the GIF; a duration of 0 gives its first instant instead of a
        // division by zero.
        const double g = std::max(d > 0 ? std::fmod(local, d) : 0.0, 0.0);
        return gif->frames()[gif->index(g)];
    }
};

namespace {

bool endsWithGif(const std::string &path) {
    return QString::fromStdString(path).toLower().endsWith(QStringLiteral(".gif"));
}

// The nested canvas's framing when the object saved none: its picture bare.
CanvasFraming bareFraming(CanvasFraming f) {
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadow = 0;
    f.bgShadowSpecs.clear();
    f.bgShadowsOn = false;
    return f;
}

} // namespace

VideoObjectCompositor::~VideoObjectCompositor() = default;

// Opens the media up front and never fails as a whole: an object that cannot be read stays in the
// list with a length of 0.1 s and yields no frames.
std::unique_ptr<VideoObjectCompositor>
VideoObjectCompositor::prepare(const std::vector<VideoObjectInfo> &objects) {
    std::unique_ptr<VideoObjectCompositor> c(new VideoObjectCompositor);
    for (const VideoObjectInfo &info : objects) {
        auto o = std::make_unique<Obj>();
        o->info = info;
        o->url = std::filesystem::path(info.path);
        // The name only decides what is tried first: without a GIF playback the file is opened as
        // a movie below.
        if (endsWithGif(info.path))
            o->gif = GIFPlayback::make(o->url);
        double raw = 0;
        if (o->gif) {
            raw = o->gif->duration();
        } else if (auto reader = MovieReader::open(o->url, nullptr)) {
            raw = reader->duration();
            o->transformIdentity = reader->preferredTransform().isIdentity();
        }
        // The floor of 0.1 also covers an unknown or non-finite length and keeps the divisor of
        // the loop in localTime above zero.
        o->dur = std::max(std::isfinite(raw) ? raw : 0.0, 0.1);
        if (!info.nested.empty()) {
            // The nested canvas needs a base picture to exist. Without a first frame `nested`
            // stays null, and later frames are shown without the object's annotations.
            const std::optional<QImage> first = o->gif ? o->gifFrame(0) : o->exactFrame(0);
            if (first && !first->isNull()) {
                o->nested = std::make_unique<CanvasView>(
                    CapturedImage{*first, QSizeF(first->size()), false});
                CanvasDocument &doc = o->nested->document();
                doc.framing = info.framing ? *info.framing : bareFraming(doc.framing);
                doc.setAnnotations(info.nested);
            }
        }
        // A range of 2 … 5 shown from 1 spans 3 + 1 = 4 s; a looping object counts one round,
        // without its display start.
        const double span = info.srcIn >= 0
                                ? std::max(info.srcOut - info.srcIn, 0.1) + std::max(info.tIn, 0.0)
                                : o->dur;
        c->maxDur_ = std::max(c->maxDur_, span);
        c->objs_.push_back(std::move(o));
    }
    return c;
}

bool VideoObjectCompositor::outsideWindow(const VideoObjectInfo &object, double t) {
    // The slack of 1 ms on both sides keeps rounding in frame times from dropping the first or
    // last frame: with tOut 5, a time of 5.0005 is still inside.
    return t < object.tIn - 0.001 || (object.tOut >= 0 && object.tOut + 0.001 < t);
}

double VideoObjectCompositor::localTime(const VideoObjectInfo &object, double dur, double t) {
    double local = 0;
    if (object.srcIn >= 0) {
        // A used range plays once and then holds its last frame.
        local = std::clamp(object.srcIn + (t - object.tIn), object.srcIn,
                           std::max(object.srcIn, object.srcOut - 0.034));
    } else {
        // With dur 2 and tIn 1, time 6.5 gives 5.5 elapsed and a local time of 1.5.
        const double elapsed = object.tIn > 0 ? std::max(t - object.tIn, 0.0) : std::max(t, 0.0);
        local = dur > 0 ? std::fmod(elapsed, dur) : 0.0;
    }
    return std::isfinite(local) ? std::max(local, 0.0) : 0.0;
}

void VideoObjectCompositor::setFrames(CanvasView &canvas, double at, std::optional<double> srcT) {
    const double t = srcT.value_or(at);
    std::map<std::int64_t, QImage> &frames = canvas.viewState().videoObjectFrames;
    const bool videoMode = canvas.document().videoTime.has_value();
    for (const std::unique_ptr<Obj> &o : objs_) {
        if (videoMode && outsideWindow(o->info, t)) {
            frames.erase(o->info.index);
            // Frees the decoder while the object is hidden; if it shows again, a new reader starts
            // at the time then needed.
            o->seq.reset();
            o->seqLastT = -1;
            continue;
        }
        const double local = localTime(o->info, o->dur, t);
        std::optional<QImage> image;
        if (o->gif) {
            image = o->gifFrame(local);
        } else {
            // The forward reader delivers pictures as stored, so a movie with a display turn goes
            // straight to the exact path, which applies it.
            if (o->transformIdentity)
                if (SequentialFrameReader *reader = o->sequential(local, readersMade_))
                    image = reader->frame(local);
            if (!image)
                image = o->exactFrame(local);
        }
        if (!image)
            continue; // the previous frame stays
        std::optional<QImage> drawn;
        // The nested canvas is drawn for the output time `at`, while its base picture was chosen
        // by the objects' clock.
        if (o->nested)
            drawn = o->nested->renderVideoFrame(at, *image);
        frames[o->info.index] = drawn ? std::move(*drawn) : std::move(*image);
    }
}

VideoObjectCompositor::Obj *VideoObjectCompositor::find(std::int64_t index) const {
    for (const std::unique_ptr<Obj> &o : objs_)
        if (o->info.index == index)
            return o.get();
    return nullptr;
}

bool VideoObjectCompositor::showsDecodedFrames(std::int64_t index) const {
    const Obj *o = find(index);
    // `nested` alone is not enough: it is also null when an object with annotations had no first
    // frame.
    return o && !o->gif && o->transformIdentity && !o->nested && o->info.nested.empty();
}

AVFramePtr VideoObjectCompositor::decoded(std::int64_t index, double t) {
    Obj *o = find(index);
    if (!o || !showsDecodedFrames(index) || outsideWindow(o->info, t))
        return nullptr;
    // The same time as in setFrames gives the same local time, so the reader is reused, not
    // remade. There is no fallback to the exact reader here.
    const double local = localTime(o->info, o->dur, t);
    SequentialFrameReader *reader = o->sequential(local, readersMade_);
    return reader ? reader->decoded(local) : nullptr;
}

} // namespace pictavo
