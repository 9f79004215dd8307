#include "imaging/Crystallize.h"

#include "imaging/CellAverage.h"
#include "imaging/CrystalSeeds.h"
#include "imaging/RowEnvelope.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pictavo {

namespace {

using i64 = std::int64_t;
using imaging::EnvelopePoint;

bool byX(const EnvelopePoint &a, const EnvelopePoint &b) {
    return a.x < b.x;
}

// Labels a band of rows from the top down. A cell is convex and holds its seed, so the seeds
// nearest somewhere on a row are those of the row above, less the cells that ended there, plus
// the cells that begin between the two rows. A cell can begin only below its seed's top bound:
// from that row on, the seed waits among the candidates until it is nearest somewhere; once its
// row is passed without that, its cell lies wholly above and it is dropped.
class Sweep {
public:
    Sweep(const imaging::CrystalSeeds &seeds, int width) : seeds_(seeds), width_(width) {}

    void row(int y, std::vector<imaging::CellRun> &runs) {
        const i64 Y = (2 * i64(y) + 1) * seeds_.half();
        admit(y, Y);
        mergeCandidates();
        envelope_.build(candidates_.data(), int(candidates_.size()), Y);
        envelope_.appendRuns(width_, seeds_.half(), runs);

        // The envelope's seeds go on to the next row; waiting seeds that are now nearest
        // somewhere are among them, and those whose row has been passed are done.
        const int m = envelope_.size();
        carried_.resize(std::size_t(m));
        placed_.assign(candidates_.size(), 0);
        for (int e = 0; e < m; ++e) {
            const int c = envelope_.pointOf(e);
            carried_[std::size_t(e)] = candidates_[std::size_t(c)];
            placed_[std::size_t(c)] = 1;
        }
        std::size_t kept = 0;
        for (std::size_t w = 0; w < pending_.size(); ++w)
            if (!placed_[slot_[w]] && pending_[w].y > Y)
                pending_[kept++] = pending_[w];
        pending_.resize(kept);
    }

private:
    // The carried and the waiting seeds in increasing x, noting where each waiting one went.
    void mergeCandidates() {
        candidates_.resize(carried_.size() + pending_.size());
        slot_.resize(pending_.size());
        std::size_t c = 0, out = 0;
        for (std::size_t w = 0; w < pending_.size(); ++w) {
            const std::size_t from = c;
            while (c < carried_.size() && carried_[c].x < pending_[w].x)
                ++c;
            std::copy(carried_.begin() + std::ptrdiff_t(from), carried_.begin() + std::ptrdiff_t(c),
                      candidates_.begin() + std::ptrdiff_t(out));
            out += c - from;
            slot_[w] = out;
            candidates_[out++] = pending_[w];
        }
        std::copy(carried_.begin() + std::ptrdiff_t(c), carried_.end(),
                  candidates_.begin() + std::ptrdiff_t(out));
    }

    EnvelopePoint point(std::size_t k) const {
        return {std::int32_t(seeds_.x(k)), std::int32_t(seeds_.y(k)), std::uint32_t(k)};
    }

    // The first pixel row whose centre lies at or below Y: (2y + 1)·half ≥ Y.
    int rowAt(i64 Y) const {
        const i64 a = Y - seeds_.half(), b = 2 * seeds_.half();
        const i64 y = a >= 0 ? (a + b - 1) / b : -((-a) / b);
        return int(std::clamp<i64>(y, -1, i64(1) << 30));
    }

    // Seeds whose wait begins at row y join the waiting ones. Rows of squares are read once each,
    // three ahead of the row (no seed farther down can be nearest to a point of it, or of the
    // rows before the next is read), each into a list of its seeds in the order of their rows.
    void admit(int y, i64 Y) {
        const std::size_t here = seeds_.squareRowOf(y);
        if (!started_) { // seeds more than two rows of squares above are nearest to no point here
            next_ = here >= 3 ? here - 3 : 0;
            started_ = true;
        }
        const std::size_t last = std::min(here + 3, seeds_.rows() - 1);
        for (; next_ <= last; ++next_) {
            readSquareRow(next_, y, Y);
            join();
        }
        for (Waiting &w : waiting_) {
            for (; w.head < w.seeds.size() && w.seeds[w.head].from <= y; ++w.head)
                arrivals_.push_back(w.seeds[w.head].point);
            join();
        }
    }

    // The arrivals, which come in the order of their columns (so in increasing x but for seeds
    // of neighbouring columns that rounding put level or a unit apart), join the waiting seeds.
    void join() {
        if (arrivals_.empty())
            return;
        for (std::size_t a = 1; a < arrivals_.size(); ++a)
            for (std::size_t b = a; b > 0 && arrivals_[b].x < arrivals_[b - 1].x; --b)
                std::swap(arrivals_[b], arrivals_[b - 1]);
        merged_.resize(pending_.size() + arrivals_.size());
        std::merge(pending_.begin(), pending_.end(), arrivals_.begin(), arrivals_.end(),
                   merged_.begin(), byX);
        pending_.swap(merged_);
        arrivals_.clear();
    }

    // One row of squares: seeds that may already be nearest on row y wait from now, the others
    // from their rows, in a list kept in that order (a counting sort: the rows lie close).
    void readSquareRow(std::size_t row, int y, i64 Y) {
        timed_.clear();
        int lo = INT32_MAX, hi = INT32_MIN;
        for (std::size_t c = 0; c < seeds_.columns(); ++c) {
            const std::size_t k = row * seeds_.columns() + c;
            const int from = rowAt(seeds_.topBound(k));
            if (from > y) {
                timed_.push_back({from, point(k)});
                lo = std::min(lo, from);
                hi = std::max(hi, from);
            } else if (seeds_.y(k) + seeds_.reach() >= Y) { // its cell may reach this row
                arrivals_.push_back(point(k));
            }
        }
        if (timed_.empty())
            return;
        Waiting &w = spareWaiting();
        w.seeds.resize(timed_.size());
        if (i64(hi) - lo < 4096) {
            count_.assign(std::size_t(hi - lo) + 2, 0);
            for (const Timed &t : timed_)
                ++count_[std::size_t(t.from - lo) + 1];
            for (std::size_t b = 1; b < count_.size(); ++b)
                count_[b] += count_[b - 1];
            for (const Timed &t : timed_)
                w.seeds[count_[std::size_t(t.from - lo)]++] = t;
        } else {
            std::copy(timed_.begin(), timed_.end(), w.seeds.begin());
            // Stable, as the counting sort is: seeds of one row stay in column order.
            std::stable_sort(w.seeds.begin(), w.seeds.end(),
                             [](const Timed &a, const Timed &b) { return a.from < b.from; });
        }
    }

    struct Timed {
        int from;
        EnvelopePoint point;
    };
    struct Waiting {
        std::vector<Timed> seeds; // in the order of the rows they wait from
        std::size_t head = 0;     // those before have joined
    };

    // An emptied list to fill, or a new one.
    Waiting &spareWaiting() {
        for (Waiting &w : waiting_)
            if (w.head == w.seeds.size()) {
                w.seeds.clear();
                w.head = 0;
                return w;
            }
        waiting_.emplace_back();
        return waiting_.back();
    }

    const imaging::CrystalSeeds &seeds_;
    const int width_;
    bool started_ = false;
    std::size_t next_ = 0; // the next row of squares to read
    std::vector<Waiting> waiting_;
    std::vector<Timed> timed_;
    std::vector<std::uint32_t> count_;
    std::vector<EnvelopePoint> carried_, pending_, arrivals_, merged_, candidates_;
    std::vector<std::size_t> slot_;    // per waiting seed, its place among the candidates
    std::vector<std::uint8_t> placed_; // per candidate, whether it is on the envelope
    imaging::RowEnvelope envelope_;
};

} // namespace

QImage Crystallize::apply(const QImage &image, double radius, QPointF centre) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    const double r = std::min(imaging::finiteOr(radius, 0.0), maxRadius);
    if (r <= 1.0)
        return in;
    const double cx = std::clamp(imaging::finiteOr(centre.x(), 0.0), -1e9, 1e9);
    const double cy = std::clamp(imaging::finiteOr(centre.y(), 0.0), -1e9, 1e9);
    const auto seeds = imaging::CrystalSeeds::lay(in.width(), in.height(), r, cx, cy);
    if (!seeds)
        return {};
    const int width = in.width();
    return imaging::averageCells(in, seeds->count(), [&]() -> imaging::RowRuns {
        auto sweep = std::make_shared<Sweep>(*seeds, width);
        return [sweep](int y, std::vector<imaging::CellRun> &runs) { sweep->row(y, runs); };
    });
}

} // namespace pictavo
