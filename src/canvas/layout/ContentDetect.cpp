/*
 * Tries to find the content of an image and the background around it, then works out a rectangle
 * that gives the content even margins. computeBalancedRect calls detectContent, which samples
 * lines near the four borders and fits a colour plane to them. A small fitting error leads to a
 * search for pixels that differ from the plane. A large one leads to the subject mask first, with
 * the plane search as fallback. Too few opaque samples lead to a scan of the alpha channel.
 * Positions reach the plane as u and v from 0 to 1, while boxes and centres stay in image pixels
 * until the last step.
 */
#include "canvas/layout/ContentDetect.h"

#include "imaging/SaliencyMap.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ContentDetect {

namespace {

// Alpha from which a pixel counts, out of 255. Border sampling, the plane search and the alpha
// scan share it, so a pixel skipped as background by one is not taken as content by another.
constexpr int opaqueAlpha = 24;

using Plane3 = std::array<double, 3>;

double det3(const std::array<std::array<double, 3>, 3> &m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Least squares of z = c + sx·u + sy·v over the samples `idx`, by Cramer's rule on the normal
// equations; nothing when the system is singular.
std::optional<Plane3> solve(const std::vector<std::size_t> &idx, const std::vector<double> &u,
                            const std::vector<double> &v, const std::vector<double> &z) {
    // Running sums for the normal equations. The unknowns are ordered sx, sy, c, so the constant
    // term belongs to the last row and column.
    double suu = 0, suv = 0, su = 0, svv = 0, sv = 0, n = 0, suz = 0, svz = 0, sz = 0;
    for (std::size_t i : idx) {
        suu += u[i] * u[i];
        suv += u[i] * v[i];
        su += u[i];
        svv += v[i] * v[i];
        sv += v[i];
        n += 1;
        suz += u[i] * z[i];
        svz += v[i] * z[i];
        sz += z[i];
    }
    const std::array<std::array<double, 3>, 3> m{{{suu, suv, su}, {suv, svv, sv}, {su, sv, n}}};
    const std::array<double, 3> rhs{suz, svz, sz};
    const double d = det3(m);
    // The determinant vanishes when the samples do not span a plane, for instance when all share
    // one v. Dividing by it would give huge or infinite slopes.
    if (std::abs(d) < 1e-6)
        return std::nullopt;
    // Cramer's rule: unknown number c is the determinant with column c replaced by the right-hand
    // side, divided by d.
    const auto col = [&](int c) {
        auto k = m;
        for (int r = 0; r < 3; ++r)
            k[r][c] = rhs[r];
        return det3(k) / d;
    };
    // Column 2 holds the constant, and Plane3 wants it first, hence the order 2, 0, 1.
    return Plane3{col(2), col(0), col(1)};
}

double mean(const std::vector<double> &z) {
    if (z.empty())
        return 0;
    double s = 0;
    for (double x : z)
        s += x;
    return s / double(z.size());
}

long roundAway(double x) {
    return std::lround(x); // lround takes halves away from zero
}

// Non-owning view of an image with four bytes per pixel. The image must outlive it, and rows are
// found through bpl because they may be padded.
struct Rgba {
    const uchar *bits;
    qsizetype bpl;
    const uchar *at(int x, int y) const { return bits + y * bpl + x * 4; }
};

} // namespace

std::array<double, 3> evalPlane(const BGPlane &p, double u, double v) {
    return {p[0] + p[1] * u + p[2] * v, p[3] + p[4] * u + p[5] * v, p[6] + p[7] * u + p[8] * v};
}

BGPlane fitBGPlane(const std::vector<double> &u, const std::vector<double> &v,
                   const std::vector<double> &r, const std::vector<double> &g,
                   const std::vector<double> &b) {
    const std::size_t n = u.size();
    const std::array<const std::vector<double> *, 3> ch{&r, &g, &b};
    std::array<Plane3, 3> planes{};
    // Three unknowns per channel need more than a handful of samples to be stable. Below six the
    // slopes stay 0, and with no samples the mean is 0.
    if (n < 6) {
        for (int c = 0; c < 3; ++c)
            planes[c] = {mean(*ch[c]), 0, 0};
    } else {
        std::vector<std::size_t> all(n);
        for (std::size_t i = 0; i < n; ++i)
            all[i] = i;
        // A singular system falls back to a flat plane at the channel's mean, so the rounds below
        // have a plane to measure against.
        for (int c = 0; c < 3; ++c)
            planes[c] = solve(all, u, v, *ch[c]).value_or(Plane3{mean(*ch[c]), 0, 0});
        // Residuals are taken over all samples again in each round, so a sample dropped in the
        // first can return in the second once the plane has moved.
        for (int round = 0; round < 2; ++round) {
            std::vector<double> res(n);
            for (std::size_t i = 0; i < n; ++i) {
                double s = 0;
                for (int c = 0; c < 3; ++c)
                    s += std::abs(planes[c][0] + planes[c][1] * u[i] + planes[c][2] * v[i] -
                                  (*ch[c])[i]);
                res[i] = s;
            }
            // nth_element reorders its input, so it works on a copy; res must keep matching the
            // sample indices.
            std::vector<double> sorted = res;
            std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(n / 2), sorted.end());
            // The floor of 24 stops a nearly perfect fit from discarding ordinary noise: a median
            // of 3 would give 6.6 and is raised to 24, while a median of 20 gives 44.
            const double threshold = std::max(2.2 * sorted[n / 2], 24.0);
            std::vector<std::size_t> kept;
            for (std::size_t i = 0; i < n; ++i)
                if (res[i] <= threshold)
                    kept.push_back(i);
            // At least n / 2 + 1 samples lie at or below the median and so pass. This stop can
            // therefore only occur with n under 10, and it leaves the previous planes in place.
            if (kept.size() < 6)
                break;
            // Each channel is solved by itself; one whose system is singular keeps its earlier
            // plane.
            for (int c = 0; c < 3; ++c)
                if (auto p = solve(kept, u, v, *ch[c]))
                    planes[c] = *p;
        }
    }
    return {planes[0][0], planes[0][1], planes[0][2], planes[1][0], planes[1][1],
            planes[1][2], planes[2][0], planes[2][1], planes[2][2]};
}

std::optional<BoxCentroid> planeDiffBBoxCentroid(const QImage &rgba, const BGPlane &plane) {
    const int W = rgba.width(), H = rgba.height();
    if (W < 1 || H < 1)
        return std::nullopt;
    const Rgba px{rgba.constBits(), rgba.bytesPerLine()};
    // Dividing by W - 1 puts the last pixel at exactly 1, the scale on which detectContent took
    // its samples. The maximum avoids a division by zero for a side of one pixel.
    const double du = std::max(W - 1, 1), dv = std::max(H - 1, 1);
    // Summed channel difference from the plane, or -1 for a pixel that is not foreground.
    const auto diff = [&](int x, int y) -> double {
        const uchar *q = px.at(x, y);
        if (q[3] < opaqueAlpha)
            return -1;
        const auto pred = evalPlane(plane, x / du, y / dv);
        const double d =
            std::abs(q[0] - pred[0]) + std::abs(q[1] - pred[1]) + std::abs(q[2] - pred[2]);
        return d > 40 ? d : -1;
    };
    // Large images are scanned on a grid: a width of 2000 gives step 2 and 1000 columns, and 1799
    // still gives step 1. Counts are rounded up so that a last partial step is included, and ci *
    // sx stays below W.
    const int sx = W < 900 ? 1 : W / 900, sy = H < 900 ? 1 : H / 900;
    const int nCols = (W + sx - 1) / sx, nRows = (H + sy - 1) / sy;
    std::vector<int> colHits(std::size_t(nCols), 0), rowHits(std::size_t(nRows), 0);
    double sw = 0, swx = 0, swy = 0;
    for (int ri = 0; ri < nRows; ++ri) {
        const int y = ri * sy;
        for (int ci = 0; ci < nCols; ++ci) {
            const int x = ci * sx;
            const double d = diff(x, y);
            if (d < 0)
                continue;
            ++colHits[std::size_t(ci)];
            ++rowHits[std::size_t(ri)];
            // The cap limits the pull of very strong contrast on the centre, so a few extreme
            // pixels weigh at most ten times as much as one just over the threshold.
            const double w = std::min(d, 400.0);
            sw += w;
            swx += w * x;
            swy += w * y;
        }
    }
    // A line needs hits in about one eightieth of its samples, which keeps specks from stretching
    // the box: with 900 sampled rows a column needs 11 hits.
    const int colNeed = nRows >= 80 ? nRows / 80 : 1;
    const int rowNeed = nCols >= 80 ? nCols / 80 : 1;
    int left0 = -1, right0 = -1, top0 = -1, bottom0 = -1;
    // Only the first and last qualifying lines matter; gaps between them belong to the box.
    for (int ci = 0; ci < nCols; ++ci)
        if (colHits[std::size_t(ci)] >= colNeed) {
            if (left0 < 0)
                left0 = ci * sx;
            right0 = ci * sx;
        }
    for (int ri = 0; ri < nRows; ++ri)
        if (rowHits[std::size_t(ri)] >= rowNeed) {
            if (top0 < 0)
                top0 = ri * sy;
            bottom0 = ri * sy;
        }
    // The box must span at least two sampled columns and two sampled rows, and sw must be positive
    // because the centre is divided by it.
    if (left0 < 0 || top0 < 0 || !(left0 < right0) || !(top0 < bottom0) || !(sw > 0))
        return std::nullopt;
    // Hits needed along a full-resolution line, counted in pixels: a height of 1080 asks for 6 in
    // a column, and sides under 320 ask for 2.
    const int colCount = H < 320 ? 2 : H / 160;
    const int rowCount = W < 320 ? 2 : W / 160;
    // Stops reading as soon as enough hits are found, so lines through solid content cost little.
    const auto columnCounts = [&](int x) {
        int n = 0;
        for (int y = 0; y < H && n < colCount; ++y)
            n += diff(x, y) >= 0;
        return n >= colCount;
    };
    const auto rowCounts = [&](int y) {
        int n = 0;
        for (int x = 0; x < W && n < rowCount; ++x)
            n += diff(x, y) >= 0;
        return n >= rowCount;
    };
    int left = left0, right = right0, top = top0, bottom = bottom0;
    // Tries the columns one grid step either side of the coarse edge, from outside inwards, so the
    // outermost qualifying one wins. With sx = 2 and left0 = 100 that is 98 to 102. If none
    // qualifies, the coarse edge stays.
    for (int x = std::max(0, left0 - sx); x <= std::min(left0 + sx, W - 1); ++x)
        if (columnCounts(x)) {
            left = x;
            break;
        }
    for (int x = std::min(right0 + sx, W - 1); x >= std::max(0, right0 - sx); --x)
        if (columnCounts(x)) {
            right = x;
            break;
        }
    for (int y = std::max(0, top0 - sy); y <= std::min(top0 + sy, H - 1); ++y)
        if (rowCounts(y)) {
            top = y;
            break;
        }
    for (int y = std::min(bottom0 + sy, H - 1); y >= std::max(0, bottom0 - sy); --y)
        if (rowCounts(y)) {
            bottom = y;
            break;
        }
    BoxCentroid out;
    // Refinement can make the edges cross in a narrow box: with sx = 2, left0 = 100 and right0 =
    // 102 may end as 102 and 100. Minimum and absolute value keep the box valid, and + 1 counts
    // both edge pixels.
    out.bbox = {std::min(left, right), std::min(top, bottom), std::abs(right - left) + 1,
                std::abs(bottom - top) + 1};
    // The centre keeps the weights of the coarse scan; refining the edges does not move it.
    out.cx = swx / sw;
    out.cy = swy / sw;
    return out;
}

std::optional<BoxCentroid> bboxCentroidFromMask(const std::vector<float> &mask, int mw, int mh,
                                                int w, int h) {
    if (mw <= 0 || mh <= 0 || mask.size() < std::size_t(mw) * std::size_t(mh))
        return std::nullopt;
    const int stepX = mw < 700 ? 1 : mw / 700, stepY = mh < 700 ? 1 : mh / 700;
    // The extremes start inverted, so maxX stays -1 when no value qualifies.
    int minX = mw, minY = mh, maxX = -1, maxY = -1;
    double s = 0, sx = 0, sy = 0;
    for (int y = 0; y < mh; y += stepY)
        for (int x = 0; x < mw; x += stepX) {
            const float m = mask[std::size_t(y) * std::size_t(mw) + std::size_t(x)];
            // Written as a negation so that a NaN is skipped too.
            if (!(m > 0.5f))
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            s += m;
            sx += m * x;
            sy += m * y;
        }
    if (maxX < 0 || !(s > 0))
        return std::nullopt;
    // Each axis has its own scale, since the mask need not share the image's proportions. For a
    // mask 100 wide and an image 1000 wide, columns 12 to 20 become x = 120 and width 90.
    const double kx = double(w) / mw, ky = double(h) / mh;
    BoxCentroid out;
    out.bbox = {std::int64_t(std::floor(kx * minX)), std::int64_t(std::floor(ky * minY)),
                std::max<std::int64_t>(1, std::int64_t(std::floor(kx * (maxX - minX + 1)))),
                std::max<std::int64_t>(1, std::int64_t(std::floor(ky * (maxY - minY + 1))))};
    out.cx = kx * sx / s;
    out.cy = ky * sy / s;
    return out;
}

std::optional<BoxCentroid> subjectDetect(const QImage &rgba) {
    const SaliencyMap::Mask m = SaliencyMap::subjectMask(rgba);
    // A mask without width means there is no subject to box.
    if (m.width <= 0)
        return std::nullopt;
    return bboxCentroidFromMask(m.values, m.width, m.height, rgba.width(), rgba.height());
}

std::optional<DetectResult> detectContent(const QImage &image) {
    const int W = image.width(), H = image.height();
    // This minimum also keeps the divisors W - 1 and H - 1 in the sampling above zero.
    if (W < 9 || H < 9)
        return std::nullopt;
    // Fixes the byte order as red, green, blue, alpha, which the px.at reads and
    // planeDiffBBoxCentroid rely on. px points into bmp, so bmp must stay alive and unmodified
    // while it is used.
    const QImage bmp = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (bmp.isNull())
        return std::nullopt;
    const Rgba px{bmp.constBits(), bmp.bytesPerLine()};

    // Spacing along the border and depth of the sampled band: 1920 x 1080 gives s = 3 and k = 27,
    // so the lines lie 0, 13 and 26 pixels in from each side.
    const int s = W + H < 800 ? 1 : (W + H) / 800;
    const int k = std::min(W, H) < 80 ? 2 : std::min(W, H) / 40;
    const std::array<int, 3> depths{0, k / 2, k - 1};
    std::vector<double> us, vs, rs, gs, bs;
    const auto sample = [&](int x, int y) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        const uchar *q = px.at(x, y);
        // Transparent pixels add no sample. This is how a transparent border leads to the alpha
        // scan at the end.
        if (q[3] < opaqueAlpha)
            return;
        us.push_back(double(x) / (W - 1));
        vs.push_back(double(y) / (H - 1));
        rs.push_back(q[0]);
        gs.push_back(q[1]);
        bs.push_back(q[2]);
    };
    for (int x = 0; x < W; x += s)
        for (int d : depths) {
            sample(x, d);
            sample(x, H - 1 - d);
        }
    for (int y = 0; y < H; y += s)
        for (int d : depths) {
            sample(d, y);
            sample(W - 1 - d, y);
        }

    if (us.size() >= 6) {
        const BGPlane plane = fitBGPlane(us, vs, rs, gs, bs);
        double acc = 0;
        for (std::size_t i = 0; i < us.size(); ++i) {
            const auto p = evalPlane(plane, us[i], vs[i]);
            const double dr = rs[i] - p[0], dg = gs[i] - p[1], db = bs[i] - p[2];
            acc += (dr * dr + dg * dg + db * db) / 3;
        }
        // The error covers all samples, including those the fit rejected, so content touching the
        // border counts against the plane. If a tenth of the samples are off by 100 in each
        // channel, rms is about 32 and the border is treated as busy.
        const double rms = std::sqrt(acc / double(us.size()));
        DetectResult out;
        std::optional<BoxCentroid> found;
        if (rms < 14) {
            // The single background colour is the plane's value at the image centre, clamped
            // because a sloping plane can leave 0 to 255.
            const auto c = evalPlane(plane, 0.5, 0.5);
            for (int i = 0; i < 3; ++i)
                out.bgRGB[std::size_t(i)] =
                    int(std::clamp<long>(roundAway(c[std::size_t(i)]), 0, 255));
            found = planeDiffBBoxCentroid(bmp, plane);
        } else {
            // Takes its vector by value because it sorts. Medians are per channel, so the
            // resulting triple need not occur in the image.
            const auto median = [](std::vector<double> z) {
                std::sort(z.begin(), z.end());
                return int(z[z.size() / 2]);
            };
            out.bgRGB = {median(rs), median(gs), median(bs)};
            found = subjectDetect(bmp);
            if (!found)
                found = planeDiffBBoxCentroid(bmp, plane);
        }
        if (!found || found->bbox.w < 2 || found->bbox.h < 2)
            return std::nullopt;
        out.bbox = found->bbox;
        out.cx = found->cx;
        out.cy = found->cy;
        out.uniformBG = rms < 14;
        if (out.uniformBG)
            out.plane = plane;
        return out;
    }

    // Transparent surroundings: the opaque region, weighted by alpha.
    const int stepX = W < 900 ? 1 : W / 900, stepY = H < 900 ? 1 : H / 900;
    int minX = W, minY = H, maxX = -1, maxY = -1;
    double sa = 0, sax = 0, say = 0;
    for (int y = 0; y < H; y += stepY)
        for (int x = 0; x < W; x += stepX) {
            const int a = px.at(x, y)[3];
            if (a < opaqueAlpha)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Weighting by alpha lets faint pixels, such as soft shadows, widen the box while
            // hardly moving the centre.
            sa += a;
            sax += double(a) * x;
            say += double(a) * y;
        }
    if (!(maxX > minX && maxY > minY && sa > 0))
        return std::nullopt;
    DetectResult out;
    out.bbox = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    out.cx = sax / sa;
    out.cy = say / sa;
    // No border colour was measured here, so white stands in. uniformBG stays false, which sends
    // computeBalancedRect down the centroid branch.
    out.bgRGB = {255, 255, 255};
    return out;
}

Balance computeBalancedRect(const QImage &analysed, QSizeF pointSize) {
    Balance out;
    const int W = analysed.width(), H = analysed.height();
    if (W < 9 || H < 9)
        return out;
    const auto det = detectContent(analysed);
    if (!det)
        return out;
    // Set before the margins are judged, so the caller gets the colour even when no rectangle is
    // returned.
    out.bg = det->bgRGB;
    if (det->uniformBG)
        out.plane = det->plane;
    const double x = double(det->bbox.x), y = double(det->bbox.y), w = double(det->bbox.w),
                 h = double(det->bbox.h);
    double L, R, T, B, a;
    QRectF rect;
    if (det->uniformBG) {
        L = x;
        R = W - x - w;
        T = y;
        B = H - y - h;
        // Averaging the margins keeps their total, so the rectangle may pass the image's edge:
        // margins 10, 30, 20, 20 give a = 20, and the left side lies 10 pixels outside.
        a = std::max(0.0, (L + R + T + B) / 4);
        rect = QRectF(x - a, y - a, w + 2 * a, h + 2 * a);
    } else {
        const double cx = det->cx, cy = det->cy;
        // Half sizes reach the farther side of the box, which makes the rectangle symmetric about
        // the centroid. With x = 100, w = 200 and cx = 180, halfW is 120 and the span is 60 to
        // 300.
        const double halfW = std::max(cx - x, x + w - cx), halfH = std::max(cy - y, y + h - cy);
        L = cx - halfW;
        R = W - (cx + halfW);
        T = cy - halfH;
        B = H - (cy + halfH);
        // The smallest margin is used on all sides, so growing by it stays inside the image. A
        // negative margin means the symmetric box already passes an edge, and a becomes 0.
        const double m = std::min({L, R, T, B});
        a = m >= 0 ? m : 0;
        rect = QRectF(cx - halfW - a, cy - halfH - a, 2 * (halfW + a), 2 * (halfH + a));
        const int mn = std::min(W, H);
        const double clipLimit = mn < 200 ? 1 : mn / 200;
        out.clipped = a <= clipLimit;
    }
    const double deviation =
        std::max({std::abs(L - a), std::abs(R - a), std::abs(T - a), std::abs(B - a)});
    const int mn = std::min(W, H);
    // Tolerance in pixels, where mn / 1500 is an integer division: 2 up to a shorter side of 4499,
    // then 3. Within it the result carries colour, plane and clipped but no rectangle.
    const double threshold = mn < 3000 ? 2 : mn / 1500;
    if (deviation <= threshold)
        return out;
    // Pixels become points separately per axis: 2000 pixels shown as 1000 points halve every x and
    // width.
    const double kx = pointSize.width() / W, ky = pointSize.height() / H;
    out.rect = QRectF(rect.x() * kx, rect.y() * ky, rect.width() * kx, rect.height() * ky);
    return out;
}

} // namespace pictavo::ContentDetect
