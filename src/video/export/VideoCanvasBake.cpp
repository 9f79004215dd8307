/*
 * Bakes the edited video to a movie or a GIF, one scheduled frame per event-loop turn. begin()
 * fetches an opening frame, beginMovie() or beginGIF() fixes the schedule, size and writer, and
 * step() then runs until kept_ is used up. For a movie, step() first tries to hand the decoded
 * frame straight to the writer; otherwise the canvas draws it. endFrames() closes the writer, and
 * the file goes to the save folder either at once or after mixSound() has added the audio in the
 * background. A run ends in finish(), which restores the canvas, removes working files and
 * reports.
 */
#include "video/export/VideoCanvasBake.h"

#include "canvas/CanvasView.h"
#include "canvas/card/CardBody.h"
#include "canvas/render/CanvasRenderer.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/GifWriter.h"
#include "platform/MovieWriter.h"
#include "video/export/ImageToVideoExport.h"
#include "video/export/VideoCanvasExport.h"
#include "video/export/VideoObjectCompositor.h"
#include "video/export/VideoTransitionCompositor.h"
#include "video/playback/VideoTrack.h"
#include "video/sources/SequentialFrameReader.h"

#include <QDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <system_error>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

QString exportFailed() {
    return LE(QStringLiteral("動画の書き出しに失敗しました"));
}

// The picture a footage frame becomes on the framed canvas: renderVideoFrame keeps the frame's
// width and gives it the canvas's shape, so a ratio set on the canvas (letterbox, square, tall)
// is the movie's shape instead of being squeezed back into the footage's. Held to maxSide on
// its longer side, shape kept.
QSizeF framedFrameSize(const CanvasView &canvas, QSize frame) {
    const QSizeF c = canvas.document().layout().canvas;
    // A canvas side that is NaN or not above 1 gives no usable ratio, so the frame's own size is
    // kept.
    if (frame.isEmpty() || !(c.width() > 1) || !(c.height() > 1))
        return QSizeF(frame);
    // A 1920 × 1080 frame on a 1000 × 1000 canvas becomes 1920 × 1920, before the limit on the
    // longer side is applied.
    QSizeF out(frame.width(), frame.width() * c.height() / c.width());
    const double longer = std::max(out.width(), out.height());
    if (longer > VideoCanvasExport::maxSide)
        out *= VideoCanvasExport::maxSide / longer;
    return out;
}

fs::path workingFile(const char *ext) {
    return fs::path(QDir::tempPath().toStdString()) /
           ("pv_vid_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ext);
}

void removeQuietly(const fs::path &file) {
    std::error_code ec;
    if (!file.empty())
        fs::remove(file, ec);
}

// The movie's rate as the writer takes it: a whole number, or thousandths reduced (29.97 is
// 2997 / 100). None above the writer's 240 a second.
std::optional<std::pair<int, int>> movieRate(double fps) {
    if (!(fps > 0) || fps > 240)
        return std::nullopt;
    if (std::fabs(fps - std::round(fps)) < 1e-9)
        return std::pair{int(std::round(fps)), 1};
    const int num = int(std::round(fps * 1000));
    if (num < 1)
        return std::nullopt;
    // 12.5 fps arrives here as 12500 / 1000; the common divisor 500 leaves 25 / 2.
    const int g = std::gcd(num, 1000);
    return std::pair{num / g, 1000 / g};
}

// Whether two pictures of one size differ by at most `tolerance` in every channel (the drawn
// one may be of another 32-bit format).
bool sameImage(const QImage &a, const QImage &b, int tolerance) {
    if (a.size() != b.size())
        return false;
    // Both are brought to one format first, so that their bytes line up channel by channel. The
    // loop then compares four bytes a pixel and stops at the first difference above the tolerance.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const std::uint8_t *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const std::uint8_t *>(y.constScanLine(row));
        for (int i = 0; i < x.width() * 4; ++i)
            if (std::abs(int(p[i]) - int(q[i])) > tolerance)
                return false;
    }
    return true;
}

} // namespace

int VideoCanvasBake::gifSide(double side, double scale) {
    const double v = std::trunc(side * scale);
    // A side of 1080 at scale 0.25 gives 270. NaN is not below 3, so it needs the isfinite() test
    // to end up as 2; the upper bound is the largest value a GIF's 16-bit side holds.
    return v < 3 || !std::isfinite(v) ? 2 : int(std::min(v, 65535.0));
}

int VideoCanvasBake::gifDelay(std::int64_t k, double fps) {
    // Each delay is the difference of two rounded end times, so rounding errors do not add up. At
    // 30 fps the ends 0, 3, 7 and 10 give delays of 3, 4 and 3 hundredths, exactly 0.1 s for three
    // frames.
    const auto end = [fps](std::int64_t i) { return std::llround(100.0 * double(i) / fps); };
    return int(end(k + 1) - end(k));
}

std::string VideoCanvasBake::decimal(double v) {
    char text[40];
    // Without a format, to_chars gives the shortest text that reads back as v. 30 then becomes
    // "30.0", while 29.97 or a text with an exponent stays as it is.
    const auto r = std::to_chars(text, text + sizeof text, v);
    std::string s(text, r.ptr);
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

VideoCanvasBake *VideoCanvasBake::start(Kind kind, VideoTrack &track, CanvasView &canvas,
                                        VideoBakeRequest request, Completion completion,
                                        Progress progress) {
    auto *job = new VideoCanvasBake(kind, track, canvas, std::move(request), std::move(completion),
                                    std::move(progress));
    // Queued with the job as context: start() returns before begin() can reach the completion, and
    // a job deleted before that turn does not begin.
    QTimer::singleShot(0, job, [job] { job->begin(); });
    return job;
}

VideoCanvasBake::VideoCanvasBake(Kind kind, VideoTrack &track, CanvasView &canvas,
                                 VideoBakeRequest request, Completion completion, Progress progress)
    : kind_(kind), track_(&track), canvas_(&canvas), request_(std::move(request)),
      completion_(std::move(completion)), progress_(std::move(progress)) {}

VideoCanvasBake::~VideoCanvasBake() {
    if (done_)
        return;
    // Destroyed mid-run: the partial files go and the canvas draws its base again.
    movie_.reset();
    gif_.reset();
    removeQuietly(picture_);
    // While the mix runs, the background task is still writing this file; its return to the main
    // thread finds the job gone and removes the file there.
    if (!mixing_)
        removeQuietly(mixed_);
    if (canvas_) {
        canvas_->viewState().videoObjectFrames.clear();
        canvas_->viewState().videoBaseGap = false;
    }
}

// Only logs and builds the outcome; the caller still has to pass it to finish().
VideoCanvasBake::Outcome VideoCanvasBake::failed(const std::string &diagnostic,
                                                 const QString &localized) const {
    DebugLog::log(
        std::string(kind_ == Kind::movie ? "VideoCanvasBake movie: " : "VideoCanvasBake GIF: ") +
        diagnostic);
    return {.fail = VideoCanvasExportFail(diagnostic, localized)};
}

void VideoCanvasBake::begin() {
    if (cancelled_ || !canvas_ || !track_)
        return finish({.cancelled = true});
    // This frame gives the footage's size for the output, and sourceFrame() falls back on it
    // wherever a frame cannot be decoded.
    opening_ = track_->frameAccurate(track_->timeline.trimIn);
    if (!opening_ || opening_->isNull())
        return finish(failed("no opening frame", LE(QStringLiteral("フレームを取得できません"))));
    if (kind_ == Kind::movie)
        beginMovie();
    else
        beginGIF();
}

void VideoCanvasBake::beginMovie() {
    VideoTrack &track = *track_;
    const auto rate = movieRate(request_.fps);
    std::optional<BakeSchedule> schedule =
        BakeSchedule::make(track.timeline, track.reversed, request_.clips, request_.fps);
    if (!rate || !schedule)
        return finish(failed("no frame schedule at " + decimal(request_.fps) + " fps",
                             LE(QStringLiteral("書き出しの初期化に失敗"))));
    schedule_ = std::move(*schedule);
    kept_.resize(schedule_.frames.size());
    std::iota(kept_.begin(), kept_.end(), std::int64_t(0));

    QSize base = framedFrameSize(*canvas_, opening_->size()).toSize();
    // With no footage to show, the canvas itself sets the size. Clamping before the cast keeps
    // each side within 0 to maxSide, and movieSize() then makes it even and at least 2.
    if (track.timeline.baseHidden || track.isBlank) {
        const QSizeF c = canvas_->document().layout().canvas;
        base =
            QSize(int(std::clamp(std::round(c.width()), 0.0, double(VideoCanvasExport::maxSide))),
                  int(std::clamp(std::round(c.height()), 0.0, double(VideoCanvasExport::maxSide))));
    }
    size_ = ImageToVideoExport::movieSize(base);

    const std::size_t passed = request_.clips.size();
    // Sound is mixed for at most one passed clip on a forward track, and not when a GIF or blank
    // base comes without audio clips, which leaves nothing to mix. When this is false, the picture
    // file is already the finished movie.
    audioStep_ = passed <= 1 && !track.reversed &&
                 !(request_.audioClips.empty() && (track.isGIF || track.isBlank));
    transitionsAllowed_ = passed <= 1;

    // The frames are written into the movie's own container when no mix follows; a mix copies
    // them into it.
    const MovieContainer written = audioStep_ ? MovieContainer::quickTime : request_.container;
    picture_ = workingFile(written == MovieContainer::quickTime ? ".mov" : ".mp4");
    MovieWriter::Options options;
    options.width = size_.width();
    options.height = size_.height();
    options.fps = rate->first;
    options.fpsBase = rate->second;
    options.container = written;
    std::string error;
    movie_ = MovieWriter::open(picture_, options, &error);
    if (!movie_)
        return finish(failed("writer: " + error, LE(QStringLiteral("書き出しの初期化に失敗"))));
    compositor_ = VideoObjectCompositor::prepare(request_.objects);
    clear_ = VideoTrack::clearFrame(QSizeF(size_));
    next();
}

void VideoCanvasBake::beginGIF() {
    VideoTrack &track = *track_;
    const double fps = request_.fps;
    std::optional<BakeSchedule> schedule =
        BakeSchedule::make(track.timeline, track.reversed, request_.clips, fps);
    if (!schedule)
        return finish(failed("no frame schedule at " + decimal(fps) + " fps",
                             LE(QStringLiteral("GIFの初期化に失敗"))));
    schedule_ = std::move(*schedule);

    QSizeF base = framedFrameSize(*canvas_, opening_->size());
    if (track.timeline.baseHidden || track.isBlank)
        base = canvas_->document().layout().canvas;
    const double maxWidth = std::max(request_.maxWidth, 1);
    // A 1920 × 1080 base with a maxWidth of 480 has scale 0.25 and gives 480 × 270; a base
    // narrower than maxWidth keeps scale 1.
    const double scale = std::min(maxWidth / std::max(base.width(), 1.0), 1.0);
    size_ = QSize(gifSide(base.width(), scale), gifSide(base.height(), scale));

    const std::int64_t count = std::int64_t(schedule_.frames.size());
    if (request_.range) {
        const double lo = std::max(0.0, std::min(request_.range->first, request_.range->second));
        const double hi = std::max(request_.range->first, request_.range->second);
        for (std::int64_t j = 0; j < count; ++j) {
            const double outT = double(j) / fps;
            // The range is half-open, with a small margin for rounding: at 10 fps, 0.2 to 0.5
            // keeps frames 2, 3 and 4.
            if (lo - 0.000001 <= outT && outT < hi - 0.000001)
                kept_.push_back(j);
        }
        if (kept_.empty()) {
            const std::string text = "range " + decimal(lo) + ".." + decimal(hi) +
                                     " contains no frames (output length " +
                                     decimal(double(count) / fps) + "s)";
            return finish(failed(
                text, LE(QStringLiteral("範囲 %@..%@ にフレームがありません（出力の長さ %@秒）"),
                         decimal(lo), decimal(hi), decimal(double(count) / fps))));
        }
    } else {
        kept_.resize(std::size_t(count));
        std::iota(kept_.begin(), kept_.end(), std::int64_t(0));
    }
    // Without a range the schedule itself may be empty: a hidden base with no passed clips and no
    // tail gives no frames.
    if (kept_.empty())
        return finish(failed("no frames", LE(QStringLiteral("GIFの初期化に失敗"))));

    picture_ = workingFile(".gif");
    std::string error;
    gif_ = GifWriter::open(picture_, size_.width(), size_.height(), &error);
    if (!gif_)
        return finish(failed("writer: " + error, LE(QStringLiteral("GIFの初期化に失敗"))));
    compositor_ = VideoObjectCompositor::prepare(request_.objects);
    clear_ = VideoTrack::clearFrame(QSizeF(opening_->size()));
    next();
}

void VideoCanvasBake::next() {
    QTimer::singleShot(0, this, [this] { step(); });
}

// Gives the base picture for a frame. Outside the tail the result has had the track's colour
// adjustment applied, whether it came from a transition, the sequential reader, a seek or the
// opening frame.
std::optional<QImage> VideoCanvasBake::sourceFrame(const BakeSchedule::Frame &f) {
    VideoTrack &track = *track_;
    if (f.tail)
        return clear_ ? clear_ : opening_;
    if (f.still) {
        // A still is graded once for its whole run.
        if (stillClip_ != f.clip) {
            stillClip_ = f.clip;
            std::optional<QImage> still = track.frameAccurate(f.t);
            stillOf_ = track.applyColorAdjust(still ? *still : *opening_);
        }
        return stillOf_;
    }
    std::optional<QImage> image;
    if (kind_ == Kind::movie) {
        if (transitionsAllowed_ && !f.reversed)
            image = VideoTransitionCompositor::frameForSourceTime(
                track.timeline, [&track](double s) { return track.frameAccurate(s); },
                request_.transitions, f.t);
        if (!image)
            if (SequentialFrameReader *reader = segmentReader(f))
                image = reader->frame(f.t);
    }
    if (!image)
        image = track.frameAccurate(f.t);
    return track.applyColorAdjust(image ? *image : *opening_);
}

SequentialFrameReader *VideoCanvasBake::segmentReader(const BakeSchedule::Frame &f) {
    const VideoTrack &track = *track_;
    // Forward segments of a movie read in decoding order; reversed ones, GIF and blank bases and
    // turned sources seek each frame.
    if (kind_ != Kind::movie || f.tail || f.still || f.reversed || track.isGIF || track.isBlank ||
        !track.srcTransformIdentity)
        return nullptr;
    // A new reader is made when the frame belongs to another segment than the last one. The pair
    // is stored even if make() gives nothing, so a segment that cannot be opened is not tried
    // again for each of its frames, and null sends the callers to their fallback.
    if (readerSegment_ != std::pair{f.clip, f.segment}) {
        readerSegment_ = {f.clip, f.segment};
        const auto seg =
            schedule_.clips[std::size_t(f.clip)].keptSegments()[std::size_t(f.segment)];
        reader_ = SequentialFrameReader::make(track.url, seg.first, seg.second);
        if (reader_)
            reader_->zeroCopy = true;
    }
    return reader_.get();
}

// Tells whether the canvas would show the base unchanged at this time: no colour adjustment, no
// transition, and a plain picture whose rectangle matches the canvas within 1e-6. Annotations are
// not looked at here; both callers check them.
bool VideoCanvasBake::drawsPlainCanvas(const BakeSchedule::Frame &f) const {
    const CanvasView &canvas = *canvas_;
    if (!track_->color.isNeutral())
        return false;
    if (transitionsAllowed_ && VideoTransitionCompositor::window(track_->timeline.removedRanges,
                                                                 request_.transitions, f.t))
        return false;
    // The picture alone, filling the whole canvas.
    const CanvasDocument &doc = canvas.document();
    const BGLayout layout = doc.layout();
    return CardBody::drawsPlainPicture(doc) && layout.canvas.width() > 0 &&
           std::abs(layout.image.left()) <= 1e-6 && std::abs(layout.image.top()) <= 1e-6 &&
           std::abs(layout.image.width() - layout.canvas.width()) <= 1e-6 &&
           std::abs(layout.image.height() - layout.canvas.height()) <= 1e-6;
}

bool VideoCanvasBake::drawsFrameBare(const BakeSchedule::Frame &f) const {
    // Direct::no is remembered from the one comparison in bareDecoded() and rules out this path
    // for the rest of the bake. Any video object, or an annotation visible at f.t, also means the
    // canvas has to draw.
    if (direct_ == Direct::no || !request_.objects.empty() || canvas_->viewState().videoBaseGap ||
        !drawsPlainCanvas(f))
        return false;
    for (const Annotation &a : canvas_->document().annotations())
        if (CanvasRenderer::visibleAt(a, f.t))
            return false;
    return true;
}

std::optional<std::int64_t> VideoCanvasBake::bareObjectAt(const BakeSchedule::Frame &f) const {
    // Over no base (hidden, or past its end): the top-most annotation showing, when it is a
    // movie object filling the canvas, opaque, unmoved and unfaded, hides all below it.
    if (!f.tail || !compositor_ || !drawsPlainCanvas(f))
        return std::nullopt;
    const CanvasDocument &doc = canvas_->document();
    const auto &list = doc.annotations();
    std::optional<std::size_t> top;
    for (std::size_t k = list.size(); k-- > 0;)
        if (CanvasRenderer::visibleAt(list[k], f.t)) {
            top = k;
            break;
        }
    if (!top || !compositor_->showsDecodedFrames(std::int64_t(*top)))
        return std::nullopt;
    const Annotation &a = list[*top];
    const QRectF image = doc.layout().image;
    // normalized() gives a rectangle with positive sides whichever corner start is; each edge and
    // side may then differ from the picture's by up to half a unit.
    const QRectF shown = QRectF(a.start, a.end).normalized();
    if (a.opacity < 0.999 || !a.animKeys.empty() || a.animLoop || a.fadeFactor(f.t) < 0.999 ||
        a.rotation != 0 || a.yaw != 0 || a.pitch != 0 || a.flipH || a.flipV ||
        std::abs(shown.left() - image.left()) > 0.5 || std::abs(shown.top() - image.top()) > 0.5 ||
        std::abs(shown.width() - image.width()) > 0.5 ||
        std::abs(shown.height() - image.height()) > 0.5)
        return std::nullopt;
    // An object that already failed its comparison is not offered again; one not yet compared
    // passes.
    const auto known = directObjects_.find(std::int64_t(*top));
    if (known != directObjects_.end() && !known->second)
        return std::nullopt;
    return std::int64_t(*top);
}

// Gives the decoded frame when it can be written as it is, or null when the canvas must draw. The
// checks on the document come first, then the frame's size and the writer's acceptance, and last a
// comparison with the canvas's own drawing, made once for the base and once per object.
AVFramePtr VideoCanvasBake::bareDecoded(const BakeSchedule::Frame &f) {
    if (kind_ != Kind::movie)
        return nullptr;
    // Nothing on this path scales the frame, so its size must equal the movie's exactly.
    const auto fits = [this](const AVFramePtr &d) {
        return d && d->width == size_.width() && d->height == size_.height() &&
               movie_->takesDirectly(d.get());
    };
    if (drawsFrameBare(f)) {
        SequentialFrameReader *reader = segmentReader(f);
        AVFramePtr decoded = reader ? reader->decoded(f.t) : nullptr;
        if (!fits(decoded))
            return nullptr;
        // A non-null decoded frame means reader is set, so it is used here without a test. The
        // answer lasts for the whole bake: yes skips later comparisons, no turns the path off.
        if (direct_ == Direct::unknown) {
            // Once: the canvas's own drawing of this frame must be the frame itself, or
            // whatever the checks above missed (a crop, a setting drawn over it) is drawn as
            // before.
            const std::optional<QImage> frame = reader->frame(f.t);
            direct_ = frame && drawsAs(f, *frame, *frame) ? Direct::yes : Direct::no;
            if (direct_ == Direct::no) {
                DebugLog::log("VideoCanvasBake movie: the canvas draws more than the bare frame; "
                              "every frame is drawn");
                return nullptr;
            }
        }
        return decoded;
    }
    const std::optional<std::int64_t> object = bareObjectAt(f);
    if (!object)
        return nullptr;
    AVFramePtr decoded = compositor_->decoded(*object, f.t);
    if (!fits(decoded))
        return nullptr;
    if (!directObjects_.count(*object)) {
        // The same once for each object: its frame drawn by the canvas over no base.
        compositor_->setFrames(*canvas_, double(written_) / request_.fps, f.t);
        // setFrames() has to run before this lookup, as it sets the objects' pictures for f.t. An
        // object without an entry, or a missing clear frame, counts as a mismatch, and the object
        // is then drawn by the canvas from now on.
        const auto &frames = canvas_->viewState().videoObjectFrames;
        const auto shown = frames.find(*object);
        const bool same = clear_ && shown != frames.end() && drawsAs(f, *clear_, shown->second);
        directObjects_[*object] = same;
        if (!same) {
            DebugLog::log("VideoCanvasBake movie: the canvas draws more than the bare frame of "
                          "object " +
                          std::to_string(*object) + "; its frames are drawn");
            return nullptr;
        }
    }
    return decoded;
}

bool VideoCanvasBake::drawsAs(const BakeSchedule::Frame &f, const QImage &base,
                              const QImage &expected) {
    CanvasView &canvas = *canvas_;
    canvas.viewState().videoBaseGap = f.tail;
    const std::optional<QImage> drawn = canvas.renderVideoFrame(f.t, base);
    // A channel may differ by up to 2 of 255 and the pictures still count as the same.
    return drawn && sameImage(expected, *drawn, 2);
}

// There are three results: true when the frame is written; false with *failed clear when the
// canvas should draw it instead; false with *failed set when the writer reported an error, which
// ends the bake. A refusal with an empty error text therefore falls back to drawing.
bool VideoCanvasBake::writeDirectly(const BakeSchedule::Frame &f, std::string *error,
                                    bool *failed) {
    *failed = false;
    const AVFramePtr decoded = bareDecoded(f);
    if (!decoded)
        return false;
    // Dereferenced without a test because beginMovie() ends the job when this rate has no
    // fraction. With 29.97 fps as 2997 / 100, frame 3 gets the time 300 / 2997, about 0.1001 s,
    // with no rounding.
    const auto rate = *movieRate(request_.fps);
    if (!movie_->writeFrame(decoded.get(), MovieWriter::Time{written_ * rate.second, rate.first},
                            error)) {
        *failed = !error->empty();
        return false;
    }
    ++written_;
    return true;
}

void VideoCanvasBake::step() {
    if (cancelled_ || !canvas_ || !track_)
        return finish({.cancelled = true});
    if (next_ >= kept_.size())
        return endFrames();
    const std::int64_t j = kept_[next_++];
    const BakeSchedule::Frame &f = schedule_.frames[std::size_t(j)];
    CanvasView &canvas = *canvas_;
    std::string directError;
    bool directFailed = false;
    if (writeDirectly(f, &directError, &directFailed))
        return reportProgress();
    if (directFailed)
        return finish(failed("frame: " + directError, exportFailed()));
    const std::optional<QImage> base = sourceFrame(f);
    // Both are cleared together: a key kept without its reader would make segmentReader() give
    // null for that segment.
    if (f.tail || f.still)
        reader_.reset(), readerSegment_ = {-1, -1};
    // Output time: the frame's place among those written (a movie), or in the whole schedule
    // (a GIF, whose range keeps its times).
    const double outT = double(kind_ == Kind::movie ? written_ : j) / request_.fps;
    canvas.viewState().videoBaseGap = f.tail;
    compositor_->setFrames(canvas, outT, f.t);
    // A frame that cannot be drawn is left out; the next keeps its own time.
    if (std::optional<QImage> img = base ? canvas.renderVideoFrame(f.t, *base) : std::nullopt) {
        std::string error;
        if (kind_ == Kind::movie) {
            if (std::optional<QImage> pb =
                    VideoCanvasExport::pixelBuffer(*img, size_.width(), size_.height())) {
                const auto rate = *movieRate(request_.fps);
                if (!movie_->writeFrame(*pb, MovieWriter::Time{written_ * rate.second, rate.first},
                                        &error))
                    return finish(failed("frame: " + error, exportFailed()));
                ++written_;
            }
        } else {
            const QImage scaled = img->size() == size_ ? *img
                                                       : img->scaled(size_, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
            if (!scaled.isNull()) {
                // gifDelay() counts in hundredths and addFrame() takes seconds. Counting by
                // written_ keeps the delays evenly rounded over the frames that are really in the
                // file.
                if (!gif_->addFrame(scaled, gifDelay(written_, request_.fps) / 100.0, &error))
                    return finish(
                        failed("frame: " + error, LE(QStringLiteral("GIFの書き出しに失敗"))));
                ++written_;
            }
        }
    }
    reportProgress();
}

void VideoCanvasBake::reportProgress() {
    if (progress_) {
        // A movie is measured by frames written against the planned count, a GIF by frames tried
        // against those kept. A segment's walk can give one frame more than planned, hence the cap
        // at 1.
        const double whole =
            kind_ == Kind::movie ? double(schedule_.plannedCount) : double(kept_.size());
        progress_(std::min(double(kind_ == Kind::movie ? written_ : std::int64_t(next_)) /
                               std::max(whole, 1.0),
                           1.0));
    }
    next();
}

void VideoCanvasBake::endFrames() {
    reader_.reset();
    // The canvas is given back here and not only in finish(), because a sound mix may still follow
    // while the canvas goes on being drawn.
    if (canvas_) {
        canvas_->viewState().videoObjectFrames.clear();
        canvas_->viewState().videoBaseGap = false;
    }
    std::string error;
    if (kind_ == Kind::gif) {
        // A GIF without a single written frame counts as a failure, and && keeps finish() from
        // being called for it.
        const bool ok = written_ > 0 && gif_->finish(&error);
        gif_.reset();
        if (!ok)
            return finish(failed("finish: " + (written_ > 0 ? error : std::string("no frame")),
                                 LE(QStringLiteral("GIFの書き出しに失敗"))));
        return placeIntoSaveFolder(picture_);
    }
    const bool ok = movie_->finish(&error);
    movie_.reset();
    if (!ok)
        return finish(failed("finish: " + error, exportFailed()));
    if (cancelled_)
        return finish({.cancelled = true});
    if (!audioStep_)
        return placeIntoSaveFolder(picture_);
    mixSound();
}

void VideoCanvasBake::mixSound() {
    VideoTrack &track = *track_;
    // The base's own sound goes with the picture: one passed clip sounds its kept segments, and
    // a clip played backwards none of it (the audio clips alone).
    VideoCanvasExport::BaseSound base;
    base.path = track.url;
    base.isGIF = track.isGIF;
    base.isBlank = track.isBlank;
    base.baseMuted = track.baseMuted;
    base.timeline = track.timeline;
    // The clips are cleared from this copy, so the sound is described by the trims and removed
    // ranges alone; the track's own timeline is not changed.
    base.timeline.clips.clear();
    base.timeline.clipTimeline.clear();
    base.volume = track.volume;
    if (request_.clips.size() == 1) {
        const VideoClip &clip = request_.clips.front();
        base.timeline.trimIn = clip.trimIn;
        base.timeline.trimOut = clip.trimOut;
        base.timeline.removedRanges.clear();
        for (const auto &r : clip.removedRanges)
            if (r.size() == 2)
                base.timeline.removeRange(r[0], r[1]);
        base.baseMuted = base.baseMuted || clip.reversed || clip.isStill();
    }
    // Measured only now, after a passed clip's trims and cuts have replaced the track's in this
    // timeline.
    const double dur = VideoCanvasExport::audioDuration(base.timeline);
    mixed_ = workingFile(request_.container == MovieContainer::quickTime ? ".mov" : ".mp4");
    // From here until the return to the main thread the background task is writing mixed_, which
    // is why the destructor leaves that file alone.
    mixing_ = true;
    // The mix decodes and encodes the whole sound: off the GUI thread, which keeps drawing.
    QPointer<VideoCanvasBake> self(this);
    // What the task works on is captured by value, as the job may be destroyed meanwhile. self is
    // only passed along here and is tested on the main thread, where the job lives.
    Dispatch::background([self, video = picture_, into = mixed_, base = std::move(base), dur,
                          clips = request_.audioClips, container = request_.container]() {
        std::optional<VideoCanvasExportFail> fail;
        try {
            VideoCanvasExport::muxAudio(video, into, base, base.timeline.trimIn, dur, clips,
                                        container);
        } catch (const VideoCanvasExportFail &e) {
            // The failure is carried to the main thread as a value, since finish() has to run
            // there.
            fail = e;
        }
        Dispatch::onMain([self, into, fail = std::move(fail)] {
            // The job was destroyed during the mix: its destructor left the mixed file, so it is
            // removed here and no completion runs.
            if (!self) {
                removeQuietly(into);
                return;
            }
            self->mixing_ = false;
            if (fail)
                return self->finish({.fail = *fail});
            // A cancel does not interrupt a running mix; it takes effect here, before the file is
            // moved into the save folder.
            if (self->cancelled_)
                return self->finish({.cancelled = true});
            self->placeIntoSaveFolder(into);
        });
    });
}

void VideoCanvasBake::placeIntoSaveFolder(const fs::path &file) {
    const char *ext = kind_ == Kind::movie ? movieExtension(request_.container) : "gif";
    std::optional<fs::path> url = ImageSaver::moveIntoSaveFolder(file, ext);
    if (!url)
        return finish(failed(
            "the file could not be moved into the save folder " + ImageSaver::directory().string(),
            kind_ == Kind::movie ? exportFailed() : LE(QStringLiteral("GIFの書き出しに失敗"))));
    finish({.url = std::move(url)});
}

// May be reached before any writer or working file exists; resetting a null pointer does nothing
// and removeQuietly() skips an empty path.
void VideoCanvasBake::finish(Outcome outcome) {
    reader_.reset();
    movie_.reset();
    gif_.reset(); // an unfinished GIF writer removes what it wrote
    if (canvas_) {
        canvas_->viewState().videoObjectFrames.clear();
        canvas_->viewState().videoBaseGap = false;
        canvas_->update();
    }
    removeQuietly(picture_);
    removeQuietly(mixed_); // both gone already after a move
    done_ = true;
    if (completion_)
        completion_(outcome);
    // Deferred because the callers are still running inside this object's own methods.
    deleteLater();
}

} // namespace pictavo
