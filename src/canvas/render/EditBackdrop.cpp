#include "canvas/render/EditBackdrop.h"

#include "canvas/render/DevicePixelCopy.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

namespace {

std::int64_t devicePixelCount(const QRegion &region, int dpr) {
    std::int64_t n = 0;
    for (const QRect &r : region)
        n += std::int64_t(r.width()) * r.height() * dpr * dpr;
    return n;
}

} // namespace

void EditBackdrop::clear() {
    picture_ = QImage();
    dpr_ = 0;
    pieces_.clear();
}

void EditBackdrop::forgetBelow(const QRect &area, std::size_t index) {
    for (Piece &piece : pieces_)
        if (piece.from > index)
            piece.area -= area;
    std::erase_if(pieces_, [](const Piece &p) { return p.area.isEmpty(); });
}

QRegion EditBackdrop::slackFor(const std::vector<Start> &starts, const QSize &pixels,
                               double dpr, int slack) const {
    const bool current = dpr == dpr_ && picture_.size() == pixels;
    QRegion around;
    for (const Start &start : starts) {
        QRegion open(start.area);
        if (current)
            for (const Piece &piece : pieces_)
                if (piece.from <= start.from)
                    open -= piece.area;
        if (!open.isEmpty())
            around += start.area.adjusted(-slack, -slack, slack, slack);
    }
    return around;
}

EditBackdrop::Pass::Pass(EditBackdrop &kept, QImage &frame, double dpr, const QRegion &region,
                         std::vector<Start> starts,
                         std::function<QRectF(const QRect &)> toCanvas,
                         const std::vector<QRect> &bands)
    : kept_(kept), frame_(frame), dpr_(dpr), toCanvas_(std::move(toCanvas)) {
    if (kept_.dpr_ != dpr || kept_.picture_.size() != frame.size())
        kept_.clear();
    // Where edits at several annotations meet, the lowest one decides what must be drawn.
    std::stable_sort(starts.begin(), starts.end(),
                     [](const Start &a, const Start &b) { return a.from < b.from; });
    QRegion covered;
    for (std::size_t k = 0; k < starts.size();) {
        const std::size_t from = starts[k].from;
        QRegion area;
        for (; k < starts.size() && starts[k].from == from; ++k)
            area += starts[k].area;
        area = (area & region) - covered;
        covered += area;
        // A picture below `from` or lower serves: the steps from its own annotation on are
        // drawn over it, which takes in `from` and everything above.
        for (const Piece &piece : kept_.pieces_) {
            if (piece.from > from)
                continue;
            const QRegion served = area & piece.area;
            if (served.isEmpty())
                continue;
            // Copied back by the bands (restore), each its own rows.
            kept_.restoredPixels_ += devicePixelCount(served, int(dpr));
            served_.push_back({piece.from, served, false});
            area -= served;
        }
        if (!area.isEmpty())
            fresh_.push_back({from, area, false});
    }
    std::stable_sort(served_.begin(), served_.end(),
                     [](const Piece &a, const Piece &b) { return a.from < b.from; });
    drawn_ = region - covered;
    for (const Piece &piece : fresh_)
        drawn_ += piece.area;
    // The picture the bands take their pieces into is there before they start.
    if (!fresh_.empty() && kept_.picture_.isNull()) {
        kept_.picture_ = QImage(frame_.size(), QImage::Format_ARGB32_Premultiplied);
        kept_.dpr_ = dpr_;
    }
    if (bands.empty())
        bands_.emplace_back(*this, region.boundingRect());
    for (const QRect &band : bands)
        bands_.emplace_back(*this, band);
}

EditBackdrop::Pass::Band::Band(const Pass &pass, const QRect &rect)
    : pass_(&pass), rect_(rect), taken_(pass.fresh_.size(), false) {
    QImage &kept = pass.kept_.picture_;
    if (!kept.isNull())
        picture_ = QImage(kept.bits(), kept.width(), kept.height(), kept.bytesPerLine(),
                          kept.format());
    QImage &frame = pass.frame_;
    frame_ = QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(),
                    frame.format());
}

void EditBackdrop::Pass::restore(std::size_t band) {
    Band &b = bands_[band];
    for (const Piece &piece : served_)
        copyDevicePixels(b.picture_, b.frame_, piece.area & b.rect_, int(dpr_));
}

void EditBackdrop::Pass::Band::setAllowed(QPainter &p) {
    const QTransform t = p.transform();
    p.setTransform(QTransform::fromScale(pass_->dpr_, pass_->dpr_));
    // An empty clip region would mean no clip at all: a rectangle off the widget draws nothing.
    p.setClipRegion(allowed_.isEmpty() ? QRegion(-4, -4, 1, 1) : allowed_);
    p.setTransform(t);
}

const std::vector<QRectF> *EditBackdrop::Pass::Band::before(QPainter &p, std::int64_t slot,
                                                            bool enter) {
    const Pass &pass = *pass_;
    // Pictures of what lies below an annotation are taken as its step comes up. A piece whose
    // step never came up at its own slot (it was inside another step) keeps no picture.
    for (std::size_t k = 0; k < pass.fresh_.size(); ++k) {
        const Piece &piece = pass.fresh_[k];
        if (taken_[k] || DrawOrderGate::annotationSlot(piece.from) != slot || picture_.isNull())
            continue;
        copyDevicePixels(pass.frame_, picture_, piece.area & rect_, int(pass.dpr_));
        taken_[k] = true;
    }
    bool changed = !started_;
    if (!started_) {
        started_ = true;
        allowed_ = pass.drawn_ & rect_;
    }
    // The pieces whose steps start by now join the area drawn in, in ascending order.
    for (; servedOpen_ < pass.served_.size() &&
           DrawOrderGate::annotationSlot(pass.served_[servedOpen_].from) <= slot;
         ++servedOpen_) {
        allowed_ += pass.served_[servedOpen_].area & rect_;
        changed = true;
    }
    if (changed) {
        allowedCanvas_.clear();
        for (const QRect &r : allowed_)
            allowedCanvas_.push_back(pass.toCanvas_(r));
    }
    if (!changed && !enter)
        return nullptr;
    setAllowed(p);
    return &allowedCanvas_;
}

void EditBackdrop::Pass::finish() {
    if (kept_.picture_.isNull())
        return;
    for (std::size_t k = 0; k < fresh_.size(); ++k) {
        QRegion taken;
        for (const Band &band : bands_)
            if (band.taken_[k])
                taken += fresh_[k].area & band.rect_;
        if (taken.isEmpty())
            continue;
        for (Piece &other : kept_.pieces_)
            other.area -= taken;
        kept_.pieces_.push_back({fresh_[k].from, taken, false});
    }
    std::erase_if(kept_.pieces_, [](const Piece &p) { return p.area.isEmpty(); });
}

} // namespace pictavo
