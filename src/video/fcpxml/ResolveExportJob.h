#pragma once

#include "video/fcpxml/ResolveExport.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;
class OverlayFrames;

// The package export run beside the user interface. Only what draws with the live canvas runs
// on the GUI thread, in slices of about 8 ms stepped by its event loop (the canvas lent and given
// back within each slice); writing the texts, encoding the PNGs and the movies' frames and
// probing the media run one after another on a worker of its own, in the order the files
// appear. The steps, the files, the progress values and the failures are those of
// ResolveExport::export_; what was written before a failure stays, a movie cut short by a
// cancel or a failure is removed.
class ResolveExportJob : public QObject {
public:
    struct Outcome {
        std::filesystem::path document; // set on success
        std::exception_ptr error;       // ResolveExport::Fail or Cancelled
    };
    using Completion = std::function<void(const Outcome &)>;

    // Starts at once (the plan is made before this returns; a folder that cannot be made is
    // reported through `completion` on the next turn of the loop). `progress` and `cancelled`
    // are called on the GUI thread; `completion` runs there once, after which the job deletes
    // itself. A canvas that goes away stops the export as cancelled.
    static ResolveExportJob *start(const ResolveExport::Track &track, CanvasView &canvas,
                                   std::vector<AudioClip> audioClips,
                                   const std::filesystem::path &into,
                                   std::function<void(double)> progress,
                                   std::function<bool()> cancelled, Completion completion);
    ~ResolveExportJob() override;

    // How many decoration frames were drawn afresh so far.
    std::int64_t framesRendered() const { return rendered_; }

    // Work queued on the worker and not yet done, beyond which drawing waits: a few frames.
    static constexpr int maxPending = 4;

private:
    struct Worker;
    ResolveExportJob(const ResolveExport::Track &track, CanvasView &canvas,
                     std::function<void(double)> progress, std::function<bool()> cancelled,
                     Completion completion);
    void begin(std::vector<AudioClip> audioClips, const std::filesystem::path &into);
    void step();
    void again(int milliseconds = 0);
    bool stepStill();
    void stepMovie();
    void beginMovie();
    void fail(std::exception_ptr error);
    void failHere(const ResolveExport::Fail &f);
    void finishOnWorker();
    void complete(Outcome outcome);
    void report(double fraction);

    ResolveExport::Track track_;
    QPointer<CanvasView> canvas_;
    std::function<void(double)> progress_;
    std::function<bool()> cancelled_;
    Completion completion_;
    ResolveExport::Plan plan_;
    std::unique_ptr<Worker> worker_;

    enum class Stage { background, stills, movies, ending, done };
    Stage stage_ = Stage::background;
    std::size_t deco_ = 0; // the decoration in hand
    std::unique_ptr<OverlayFrames> frames_;
    double moviesTotal_ = 0; // seconds of movie in all
    double moviesDone_ = 0;  // seconds of movie finished
    std::int64_t rendered_ = 0;
};

} // namespace pictavo
