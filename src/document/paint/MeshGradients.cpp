#include "document/paint/MeshGradients.h"

#include "document/paint/MeshSpecOps.h"
#include "document/paint/MeshStore.h"
#include "imaging/VectorState.h"
#include "platform/DebugLog.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <system_error>
#include <thread>

namespace pictavo {

namespace {

struct Builtin {
    double grain, angle, scale, swirl;
    MeshGradients::ColourList colours;
};

const std::vector<Builtin> &builtinTable() {
    // clang-format off
    static const std::vector<Builtin> table = {
        {0.05, 0, 1, 0.25, {{0.35, 0.48, 0.99}, {0.55, 0.36, 0.97}, {0.93, 0.45, 0.80}, {0.25, 0.65, 0.99}, {0.62, 0.45, 0.98}}},
        {0.14, 0, 1.05, 0.85, {{0.05, 0.06, 0.15}, {0.85, 0.80, 0.95}, {0.30, 0.25, 0.65}, {0.08, 0.10, 0.25}, {0.55, 0.45, 0.90}}},
        {0, 0, 1.1, 0.75, {{0.42, 0.30, 0.22}, {0.94, 0.88, 0.80}, {0.65, 0.48, 0.36}, {0.30, 0.20, 0.15}, {0.85, 0.75, 0.62}}},
        {0.1, 0, 1, 0, {{0.99, 0.62, 0.36}, {0.97, 0.38, 0.56}, {0.85, 0.40, 0.78}, {0.99, 0.78, 0.48}, {0.95, 0.48, 0.60}}},
        {0, 0, 1, -0.5, {{0.25, 0.92, 0.78}, {0.35, 0.55, 0.98}, {0.62, 0.40, 0.98}, {0.22, 0.75, 0.92}, {0.45, 0.52, 0.98}}},
        {0, 0, 1, 0.35, {{0.20, 0.75, 0.85}, {0.16, 0.48, 0.92}, {0.30, 0.62, 0.95}, {0.12, 0.36, 0.75}, {0.22, 0.58, 0.90}}},
        {0, 0, 1, 0.55, {{0.99, 0.85, 0.78}, {0.98, 0.70, 0.72}, {0.95, 0.78, 0.88}, {0.99, 0.90, 0.80}, {0.97, 0.75, 0.78}}},
        {0, 0, 1, 0, {{0.94, 0.38, 0.72}, {0.60, 0.30, 0.92}, {0.80, 0.35, 0.85}, {0.48, 0.28, 0.88}, {0.72, 0.34, 0.88}}},
        {0.08, 0, 1, 0.3, {{0.98, 0.55, 0.28}, {0.94, 0.28, 0.38}, {0.99, 0.42, 0.30}, {0.90, 0.20, 0.42}, {0.97, 0.40, 0.34}}},
        {0, 30, 1, 0, {{0.99, 0.85, 0.40}, {0.98, 0.62, 0.30}, {0.96, 0.75, 0.35}, {0.99, 0.90, 0.55}, {0.98, 0.70, 0.34}}},
        {0, 0, 1, 0, {{0.97, 0.55, 0.75}, {0.90, 0.35, 0.60}, {0.99, 0.70, 0.80}, {0.85, 0.30, 0.55}, {0.94, 0.48, 0.68}}},
        {0, 0, 1, -0.4, {{0.98, 0.55, 0.45}, {0.45, 0.60, 0.98}, {0.50, 0.85, 0.65}, {0.95, 0.75, 0.40}, {0.80, 0.50, 0.92}}},
        {0, 0, 1.25, 0, {{0.78, 0.72, 0.98}, {0.60, 0.52, 0.96}, {0.88, 0.70, 0.96}, {0.55, 0.60, 0.97}, {0.70, 0.62, 0.97}}},
        {0, 0, 1.35, 0, {{0.62, 0.82, 0.99}, {0.40, 0.62, 0.97}, {0.75, 0.88, 0.99}, {0.35, 0.55, 0.92}, {0.55, 0.75, 0.98}}},
        {0, 0, 1, 0, {{0.55, 0.92, 0.75}, {0.25, 0.72, 0.65}, {0.40, 0.85, 0.80}, {0.20, 0.60, 0.58}, {0.45, 0.80, 0.70}}},
        {0.18, 0, 1, 0, {{0.94, 0.86, 0.72}, {0.85, 0.70, 0.52}, {0.90, 0.80, 0.64}, {0.78, 0.62, 0.46}, {0.88, 0.76, 0.60}}},
        {0, 0, 1.2, 0, {{0.30, 0.60, 0.42}, {0.14, 0.42, 0.32}, {0.40, 0.68, 0.45}, {0.10, 0.32, 0.26}, {0.24, 0.52, 0.38}}},
        {0.05, 0, 1, 0.3, {{0.10, 0.18, 0.38}, {0.06, 0.10, 0.24}, {0.16, 0.28, 0.52}, {0.04, 0.08, 0.18}, {0.12, 0.22, 0.44}}},
        {0.15, 0, 1, 0, {{0.20, 0.21, 0.25}, {0.11, 0.12, 0.15}, {0.26, 0.27, 0.32}, {0.07, 0.08, 0.10}, {0.17, 0.18, 0.22}}},
        {0.06, 0, 1.4, 0, {{0.97, 0.97, 0.99}, {0.88, 0.90, 0.95}, {0.93, 0.94, 0.97}, {0.84, 0.86, 0.92}, {0.91, 0.92, 0.96}}},
    };
    // clang-format on
    return table;
}

// The process-wide bitmap cache. The canvas renders on the main thread only; the lock makes a
// render from an export thread safe as well.
struct Cache {
    std::mutex mutex;
    std::map<std::string, QImage> images;
    std::deque<std::string> order;
};

Cache &cache() {
    static Cache c;
    return c;
}

thread_local std::uint64_t weightsBlendedHere = 0;

std::uint32_t grainHash(std::uint32_t i, std::uint32_t j) {
    std::uint32_t h = j * 668265263u + i * 374761393u;
    h ^= h >> 13;
    h *= 1274126177u;
    return h;
}

// Without a swirl the sampling frame is a turn and a zoom, under which the Gaussian weight
// factors into a term of the column and a term of the row: with R the turn and k the zoom,
//   |(sx, sy) − p|² = |(u, v) − q|² / k²,   q = (½, ½) + k·Rᵀ·(p − (½, ½)),
// so each point costs 2·px exponentials instead of px². The swirl bends the frame per pixel and
// takes the direct sum.
struct Frame {
    double c, s, k, W;
};

void addGrain(double G, int i, int j, double &r, double &g, double &b) {
    const std::uint32_t h = grainHash(std::uint32_t(i), std::uint32_t(j));
    const double noise = double((h >> 16) ^ (h & 0xFFFFu)) / 65535.0;
    const double add = G * (noise - 0.5) * 2 * 0.1;
    r += add;
    g += add;
    b += add;
}

void store(uchar *d, double r, double g, double b) {
    d[0] = uchar(std::clamp(r * 255, 0.0, 255.0));
    d[1] = uchar(std::clamp(g * 255, 0.0, 255.0));
    d[2] = uchar(std::clamp(b * 255, 0.0, 255.0));
    d[3] = 255;
}

QImage renderPixels(const MeshSpec &spec, int px) {
    QImage image(px, px, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    // The loops below are scalar floating point; started with the vector unit's upper state
    // dirty (as a GUI process leaves it) they run several times slower.
    clearUpperVectorState();
    const double theta = spec.angle * (-std::numbers::pi) / 180.0;
    const Frame f{std::cos(theta), std::sin(theta), std::max(spec.scale, 0.05), spec.swirl * 3.2};
    const double G = std::clamp(spec.grain, 0.0, 1.0);
    const double span = px > 1 ? double(px - 1) : 1.0;
    const std::size_t n = spec.points.size();

    if (f.W == 0) {
        // Column and row factors of every point's weight.
        std::vector<double> colw(n * std::size_t(px)), roww(n * std::size_t(px));
        const double a = spec.sharpness / (f.k * f.k);
        for (std::size_t p = 0; p < n; ++p) {
            const MeshPoint &pt = spec.points[p];
            const double qx = 0.5 + f.k * (f.c * (pt.x - 0.5) + f.s * (pt.y - 0.5));
            const double qy = 0.5 + f.k * (-f.s * (pt.x - 0.5) + f.c * (pt.y - 0.5));
            for (int i = 0; i < px; ++i) {
                const double du = i / span - qx, dv = i / span - qy;
                colw[p * px + i] = std::exp(-a * du * du);
                roww[p * px + i] = std::exp(-a * dv * dv);
            }
        }
        for (int j = 0; j < px; ++j) {
            uchar *row = image.scanLine(j);
            for (int i = 0; i < px; ++i) {
                double sw = 0, r = 0, g = 0, b = 0;
                for (std::size_t p = 0; p < n; ++p) {
                    const double w = colw[p * px + i] * roww[p * px + j] + 0.0001;
                    sw += w;
                    r += w * spec.points[p].r;
                    g += w * spec.points[p].g;
                    b += w * spec.points[p].b;
                }
                r /= sw, g /= sw, b /= sw;
                weightsBlendedHere += n;
                if (G > 0)
                    addGrain(G, i, j, r, g, b);
                store(row + 4 * i, r, g, b);
            }
        }
        return image;
    }

    // The direct sum is costly (about 1.6 million exponentials at 560 pixels): rows are split
    // into bands over the processor's cores. Every pixel depends on its position only, so the
    // bitmap is the same however it is split.
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::atomic<std::uint64_t> blended{0};
    auto band = [&](int firstRow, int endRow) {
        clearUpperVectorState(); // a new thread starts with its parent's vector state
        std::uint64_t blendedHere = 0;
        for (int j = firstRow; j < endRow; ++j) {
            uchar *row = bits + stride * j;
            for (int i = 0; i < px; ++i) {
                double u = i / span, v = j / span;
                const double dx = u - spec.swirlX, dy = v - spec.swirlY;
                const double t = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 0.72);
                if (t > 0) {
                    const double phi = f.W * t * t;
                    const double cp = std::cos(phi), sp = std::sin(phi);
                    u = spec.swirlX + dx * cp - dy * sp;
                    v = spec.swirlY + dx * sp + dy * cp;
                }
                const double sx = (f.c * (u - 0.5) - f.s * (v - 0.5)) / f.k + 0.5;
                const double sy = (f.s * (u - 0.5) + f.c * (v - 0.5)) / f.k + 0.5;
                auto [r, g, b] = MeshGradients::blendAt(spec, sx, sy);
                blendedHere += n;
                if (G > 0)
                    addGrain(G, i, j, r, g, b);
                store(row + 4 * i, r, g, b);
            }
        }
        blended += blendedHere;
    };
    const int bands = std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(8, px));
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) {
        try {
            workers.emplace_back(band, px * b / bands, px * (b + 1) / bands);
        } catch (const std::system_error &) {
            band(px * b / bands, px * (b + 1) / bands); // no thread to spare: this one does it
        }
    }
    band(0, px / bands);
    for (auto &w : workers)
        w.join();
    weightsBlendedHere += blended;
    return image;
}

} // namespace

const std::array<std::array<double, 2>, 5> &MeshGradients::fixedPositions() {
    static const std::array<std::array<double, 2>, 5> positions{
        {{0.16, 0.20}, {0.84, 0.14}, {0.82, 0.84}, {0.18, 0.80}, {0.52, 0.48}}};
    return positions;
}

std::vector<MeshSpec> MeshGradients::specs(const std::vector<ColourList> &lists) {
    std::vector<MeshSpec> out;
    out.reserve(lists.size());
    for (const auto &list : lists) {
        MeshSpec spec;
        for (std::size_t i = 0; i < list.size() && i < fixedPositions().size(); ++i)
            spec.points.push_back(MeshPoint{fixedPositions()[i][0], fixedPositions()[i][1],
                                            list[i][0], list[i][1], list[i][2]});
        out.push_back(std::move(spec));
    }
    return out;
}

std::vector<MeshSpec> MeshGradients::builtins() {
    std::vector<MeshSpec> out;
    for (const auto &b : builtinTable()) {
        MeshSpec spec = specs({b.colours}).front();
        spec.grain = b.grain;
        spec.angle = b.angle;
        spec.scale = b.scale;
        spec.swirl = b.swirl;
        out.push_back(std::move(spec));
    }
    return out;
}

// Earlier versions seeded two other sets of 20 five-colour lists. Only the first list of the
// first set is known, and of the second set only that its first list has the colours of
// built-in 0; the other lists are left out rather than guessed, so that a user's own mesh is
// never dropped by mistake. Seeded entries that are not recognised stay in the list after the
// built-ins, where the user can delete them.
std::vector<MeshSpec> MeshGradients::legacySets() {
    return specs({{{0.42, 0.50, 0.98},
                   {0.62, 0.40, 0.95},
                   {0.86, 0.45, 0.80},
                   {0.35, 0.62, 0.98},
                   {0.55, 0.48, 0.96}}});
}

std::vector<MeshSpec> MeshGradients::legacySetsV2() {
    return specs({builtinTable().front().colours});
}

MeshSpec MeshGradients::spec(long long number) {
    const std::vector<MeshSpec> list = MeshStore::all();
    if (list.empty())
        return MeshSpec{};
    const long long last = static_cast<long long>(list.size()) - 1;
    return list[std::size_t(std::clamp(number, 0LL, last))];
}

int MeshGradients::bitmapSize(const MeshSpec &spec) {
    if (spec.grain == 0 && spec.angle == 0 && spec.swirl == 0 && spec.scale == 1)
        return 240;
    if (spec.swirl != 0 || spec.grain > 0)
        return 560;
    return 320;
}

QImage MeshGradients::render(const MeshSpec &spec, int px) {
    if (px < 1 || px > maxPixels) {
        DebugLog::log("MeshGradients: refused a render of " + std::to_string(px) + " pixels");
        return {};
    }
    const std::string key = std::to_string(px) + ":" + signature(spec);
    Cache &c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.images.find(key); it != c.images.end())
            return it->second;
    }
    if (spec.points.empty()) {
        QImage empty(px, px, QImage::Format_RGBA8888_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    QImage image = renderPixels(renderable(spec), px);
    if (image.isNull()) {
        QImage empty(px, px, QImage::Format_RGBA8888_Premultiplied);
        if (!empty.isNull())
            empty.fill(Qt::transparent);
        return empty;
    }
    std::lock_guard lock(c.mutex);
    if (c.images.emplace(key, image).second)
        c.order.push_back(key);
    while (c.order.size() > cacheLimit) {
        const std::string oldest = c.order.front();
        c.order.pop_front();
        if (oldest != key)
            c.images.erase(oldest);
    }
    return image;
}

void MeshGradients::draw(QPainter &painter, const MeshSpec &spec, const QRectF &rect) {
    if (!painter.isActive() || spec.points.empty() || !rect.isValid())
        return;
    const QImage image = render(spec, bitmapSize(spec));
    if (image.isNull())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, image);
    painter.restore();
}

std::size_t MeshGradients::cacheCount() {
    std::lock_guard lock(cache().mutex);
    return cache().images.size();
}

std::uint64_t MeshGradients::weightsBlendedOnThisThread() {
    return weightsBlendedHere;
}

void MeshGradients::clearCache() {
    std::lock_guard lock(cache().mutex);
    cache().images.clear();
    cache().order.clear();
}

} // namespace pictavo
