#pragma once

#include "video/export/BakeSchedule.h"
#include "video/export/VideoBakeRequest.h"
#include "video/export/VideoCanvasExportFail.h"
#include "video/sources/BGRAConverter.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

class CanvasView;
class GifWriter;
class MovieWriter;
class SequentialFrameReader;
class VideoObjectCompositor;
class VideoTrack;

// A bake of the edited video into a new file of the save folder: an H.264 movie (QuickTime or
// MPEG-4, as asked) of all the canvas shows over the base (clips, stills, the tail, transitions
// at cuts, the grade, video and GIF objects, annotations, framing) with its mixed sound, or a
// looping GIF of the same without sound. A job stepped by the event loop, a frame a step, on the
// GUI thread: it borrows the editor's live canvas and track. The file is written in the
// temporary folder and moved in under a new name only when it is whole, so a failure or a cancel
// leaves no file anywhere; the canvas's videoBaseGap and videoObjectFrames are reset on every
// way out. A frame the canvas would draw as the bare decoded picture (nothing over it, no
// framing, grade or transition), of the base or of a movie clip filling the canvas alone over no
// base, goes to the encoder as decoded, with none of the round trip through R'G'B' that costs
// colour accuracy and time.
class VideoCanvasBake : public QObject {
public:
    enum class Kind { movie, gif };
    struct Outcome {
        std::optional<std::filesystem::path> url = {};  // the file in the save folder
        std::optional<VideoCanvasExportFail> fail = {}; // set on failure
        bool cancelled = false;
    };
    using Completion = std::function<void(const Outcome &)>;
    using Progress = std::function<void(double)>;

    // Starts on the next turn of the event loop; `progress` gets 0 … 1 after every frame,
    // `completion` runs once. Track and canvas must outlive the job, or it stops as cancelled.
    static VideoCanvasBake *start(Kind kind, VideoTrack &track, CanvasView &canvas,
                                  VideoBakeRequest request, Completion completion,
                                  Progress progress = {});
    ~VideoCanvasBake() override;
    // Stops before the next frame (or once the sound is mixed); completion reports cancelled.
    void cancel() { cancelled_ = true; }

    // The GIF's side for a base side at scale s: its whole part, 2 when that is below 3.
    static int gifSide(double side, double scale);
    // The delay of GIF frame k in whole centiseconds, chosen so that frame k ends at
    // round(100 (k + 1) / fps): no drift however long the GIF runs.
    static int gifDelay(std::int64_t k, double fps);
    // A number as the range failure writes it: the shortest text that reads back to it, with a
    // ".0" when it has no fraction ("5.0", "0.3333333333333333").
    static std::string decimal(double v);

private:
    VideoCanvasBake(Kind kind, VideoTrack &track, CanvasView &canvas, VideoBakeRequest request,
                    Completion completion, Progress progress);
    void begin();
    void beginMovie();
    void beginGIF();
    void step();
    std::optional<QImage> sourceFrame(const BakeSchedule::Frame &f);
    SequentialFrameReader *segmentReader(const BakeSchedule::Frame &f);
    // No grade, no transition, no framing: the canvas is the picture it is given.
    bool drawsPlainCanvas(const BakeSchedule::Frame &f) const;
    bool drawsFrameBare(const BakeSchedule::Frame &f) const;
    // The movie object the canvas shows alone at the frame's time, filling it.
    std::optional<std::int64_t> bareObjectAt(const BakeSchedule::Frame &f) const;
    // The decoded frame the canvas would draw bare at f (the base's or an object's), in the
    // movie's own form; null when the frame is to be drawn.
    AVFramePtr bareDecoded(const BakeSchedule::Frame &f);
    // Whether the canvas draws `base` at the frame's time as `expected`.
    bool drawsAs(const BakeSchedule::Frame &f, const QImage &base, const QImage &expected);
    bool writeDirectly(const BakeSchedule::Frame &f, std::string *error, bool *failed);
    void reportProgress();
    void endFrames();
    void mixSound();
    void finish(Outcome outcome);
    void placeIntoSaveFolder(const std::filesystem::path &file);
    Outcome failed(const std::string &diagnostic, const QString &localized) const;
    void next();

    Kind kind_;
    QPointer<VideoTrack> track_;
    QPointer<CanvasView> canvas_;
    VideoBakeRequest request_;
    Completion completion_;
    Progress progress_;

    BakeSchedule schedule_;
    std::vector<std::int64_t> kept_; // the schedule's frames written, in order
    std::size_t next_ = 0;           // index into kept_
    std::int64_t written_ = 0;
    std::optional<QImage> opening_;
    std::optional<QImage> clear_;   // the tail's transparent base
    std::optional<QImage> stillOf_; // the graded still of clip stillClip_
    int stillClip_ = -1;
    std::unique_ptr<SequentialFrameReader> reader_;
    // Whether frames the canvas draws bare go to the encoder as decoded: unknown until the first
    // such frame is drawn both ways and compared.
    enum class Direct { unknown, yes, no } direct_ = Direct::unknown;
    // The same for each movie object shown alone, by annotation index, once it was compared.
    std::map<std::int64_t, bool> directObjects_;
    std::pair<int, int> readerSegment_{-1, -1};
    std::unique_ptr<VideoObjectCompositor> compositor_;
    std::unique_ptr<MovieWriter> movie_;
    std::unique_ptr<GifWriter> gif_;
    QSize size_; // of the written frames
    bool audioStep_ = false;
    bool transitionsAllowed_ = false;
    std::filesystem::path picture_; // the written frames
    std::filesystem::path mixed_;   // the movie with its sound
    bool cancelled_ = false;
    bool mixing_ = false;
    bool done_ = false;
};

} // namespace pictavo
