#pragma once

#include "canvas/render/DrawOrderGate.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictavo {

// Pictures of what lies below the annotations an edit keeps changing (a slider dragged over a
// selection): where annotation i was written, the canvas as drawn up to just before i. The next
// edit of i copies that picture back and draws i and what lies above it only, not the
// background and every annotation below again. Drawing is a sequence of steps, each of which
// sets a pixel from its own paint and that pixel's value before (source-over, layers composited
// in place): as long as no step below i changed, the pixel before i's step is the kept one, and
// drawing the steps from i on over it gives what drawing everything gives.
//
// Pieces are kept in widget points, each with the annotation it lies below; whatever changes
// below a piece's annotation takes its area out, and anything else in doubt (the view, the
// selection, the widget's pixels) forgets all of them: the owner decides. Only at a whole
// number of device pixels per point. Made, filled and finished on the painting thread; the
// bands of one pass (see Pass) may run on several.
class EditBackdrop {
public:
    // An area a repaint must draw (widget points) because annotation `from` changed there: the
    // steps from `from` on are to be drawn over the picture below it.
    struct Start {
        QRect area;
        std::size_t from = 0;
    };

    void clear();
    // Annotation `index` may have changed within `area`: every piece kept below a higher
    // annotation loses that area.
    void forgetBelow(const QRect &area, std::size_t index);
    // What a paint of `starts` into a picture of `pixels` at `dpr` should draw besides: around
    // each start that no kept picture holds yet, `slack` more widget points. A drag that grows
    // an annotation (a wider stroke, a wider outline) then finds the picture below the larger
    // area kept already, instead of drawing every annotation under the new edge on each step.
    QRegion slackFor(const std::vector<Start> &starts, const QSize &pixels, double dpr,
                     int slack) const;
    // Pixels of the widget served from the pictures so far (device pixels), for tests and
    // benchmarks.
    std::int64_t restoredPixels() const { return restoredPixels_; }

    // Pixels of `area` that hold (or are to hold) the canvas below annotation `from`.
    struct Piece {
        std::size_t from = 0;
        QRegion area;
        bool taken = false; // in a pass: its picture was taken
    };

    // One paint of `region` into `frame` (device pixels at `dpr`) that draws the `starts` it
    // was asked for, split into `bands` (rows of widget points that together hold the region;
    // none: one band over all of it). Made before the painters on `frame` begin. Each band
    // first copies the kept pictures into its part of their areas (restore), then its gate,
    // passed to the renderer drawing that band, lets each step draw only where the pictures do
    // not already hold it and within the band, and keeps new pictures where `starts` found
    // none. The bands touch disjoint pixels of `frame` and of the kept picture, so they may be
    // drawn at once on several threads. `finish` after every band was drawn makes the new
    // pictures the kept ones.
    class Pass {
    public:
        Pass(EditBackdrop &kept, QImage &frame, double dpr, const QRegion &region,
             std::vector<Start> starts, std::function<QRectF(const QRect &)> toCanvas,
             const std::vector<QRect> &bands = {});
        Pass(const Pass &) = delete; // the bands refer to it
        Pass &operator=(const Pass &) = delete;
        std::size_t bandCount() const { return bands_.size(); }
        const QRect &bandRect(std::size_t band) const { return bands_[band].rect_; }
        DrawOrderGate &gate(std::size_t band) { return bands_[band]; }
        // Copies the kept pictures back into the band's rows; before anything draws there.
        void restore(std::size_t band);
        void finish();

    private:
        class Band final : public DrawOrderGate {
        public:
            Band(const Pass &pass, const QRect &rect);
            const std::vector<QRectF> *before(QPainter &p, std::int64_t slot,
                                              bool enter) override;

        private:
            friend class Pass;
            void setAllowed(QPainter &p);

            const Pass *pass_;
            QRect rect_; // widget points
            // The kept picture's pixels seen through an image of this band's own: writing
            // through one image from several threads would race on its bookkeeping.
            QImage picture_;
            QImage frame_; // the frame's pixels, the same way
            std::vector<bool> taken_; // by fresh piece: its picture was taken in this band
            std::size_t servedOpen_ = 0; // served pieces whose steps are drawn by now
            bool started_ = false;
            QRegion allowed_;
            std::vector<QRectF> allowedCanvas_;
        };

        EditBackdrop &kept_;
        QImage &frame_;
        double dpr_;
        std::function<QRectF(const QRect &)> toCanvas_;
        QRegion drawn_;             // drawn by every step: no picture serves it
        std::vector<Piece> served_; // restored, by ascending `from`
        std::vector<Piece> fresh_;  // drawn by every step, its picture taken on the way
        std::vector<Band> bands_;
    };

private:
    QImage picture_;
    double dpr_ = 0;
    std::vector<Piece> pieces_;
    std::int64_t restoredPixels_ = 0;
};

} // namespace pictavo
