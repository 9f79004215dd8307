#include "capture/recording/X11FrameSource.h"

#include "platform/ScreenCapture.h"

#include <QPainter>

namespace pictavo {

namespace {

// Three answers may be out at once: a frame then reaches the movie even when the server takes
// up to three slots to answer.
constexpr int kGrabsInFlight = 3;

class X11FrameSource : public RecordingFrameSource {
public:
    explicit X11FrameSource(const RecordingConfig &config)
        : area_(config.sourcePixels), showCursor_(config.showCursor) {}

    void install(RecordingPipeline::Stages &stages) override {
        // The grabber is bound to the capture thread: it is opened there and used only there.
        stages.open = [this](std::string *e) {
            grabber_ = ScreenCapture::RegionGrabber::open(e);
            return grabber_ != nullptr;
        };
        // Grabs in flight: the X server answers a 1080p area in several frame slots' time when
        // it is busy, and waiting for each answer before the next ask missed those slots.
        stages.send = [this](std::string *e) { return grabber_->send(area_, showCursor_, e); };
        stages.receive = [this](bool wait, QImage *frame, std::string *e) {
            return receiveShot(wait, frame, e);
        };
        stages.inFlight = kGrabsInFlight;
    }

private:
    RecordingPipeline::Stages::Receipt receiveShot(bool wait, QImage *frame, std::string *error) {
        using Receipt = RecordingPipeline::Stages::Receipt;
        using Answer = ScreenCapture::RegionGrabber::Answer;
        ScreenCapture::RegionGrabber::Shot shot;
        const Answer got = grabber_->receive(wait, &shot, error);
        if (got != Answer::Ready)
            return got == Answer::Pending ? Receipt::Pending : Receipt::Failed;
        // The pointer is drawn straight onto the grabbed picture: it is this frame's own memory.
        if (shot.cursor) {
            const ScreenCapture::Cursor &cursor = *shot.cursor;
            const QPoint at = cursor.position - cursor.hotSpot - area_.topLeft();
            if (QRect(at, cursor.image.size()).intersects(shot.image.rect())) {
                QPainter painter(&shot.image);
                painter.drawImage(at, cursor.image);
            }
        }
        *frame = std::move(shot.image);
        return Receipt::Ready;
    }

    const QRect area_;
    const bool showCursor_;
    std::unique_ptr<ScreenCapture::RegionGrabber> grabber_; // the capture thread's
};

} // namespace

std::unique_ptr<RecordingFrameSource> makeX11FrameSource(const RecordingConfig &config) {
    return std::make_unique<X11FrameSource>(config);
}

} // namespace pictavo
