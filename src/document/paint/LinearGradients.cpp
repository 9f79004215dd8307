/*
 * Holds the built-in gradient tables, turns them into specs, and paints a spec along an angled
 * line. Lookups by number go through GradientStore::all(), which itself calls builtins() and
 * legacyBuiltins(); those two must therefore work from the tables alone, or the calls would
 * recurse without end. Drawing takes a finished spec and never consults the store. Wherever there
 * is nothing to show, a two-stop gray gradient steps in.
 */
#include "document/paint/LinearGradients.h"

#include "document/paint/GradientSpecOps.h"
#include "document/paint/GradientStore.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

using Table = LinearGradients::Table;

// A row's position is its gradient number in a fresh list, and legacyBuiltins() also picks rows by
// position. Reordering or editing rows therefore changes the earlier set as well.
const Table &currentTable() {
    static const Table table = {
        {{0.30, 0.45, 0.98, 0}, {0.60, 0.36, 0.96, 0.45}, {0.94, 0.42, 0.72, 1}},
        {{0.99, 0.80, 0.50, 0}, {0.98, 0.52, 0.42, 0.5}, {0.85, 0.32, 0.55, 1}},
        {{0.36, 0.49, 0.98, 0}, {0.62, 0.36, 0.96, 1}},
        {{0.94, 0.52, 0.72, 0}, {0.62, 0.42, 0.94, 0.55}, {0.22, 0.24, 0.55, 1}},
        {{0.98, 0.42, 0.55, 0}, {0.99, 0.72, 0.36, 1}},
        {{0.99, 0.84, 0.35, 0}, {0.98, 0.52, 0.26, 0.45}, {0.90, 0.22, 0.36, 1}},
        {{0.99, 0.62, 0.20, 0}, {0.96, 0.84, 0.30, 1}},
        {{0.96, 0.42, 0.62, 0}, {0.72, 0.28, 0.68, 0.5}, {0.40, 0.20, 0.62, 1}},
        {{0.97, 0.45, 0.71, 0}, {0.55, 0.42, 0.96, 1}},
        {{0.16, 0.80, 0.82, 0}, {0.20, 0.52, 0.94, 0.55}, {0.28, 0.30, 0.80, 1}},
        {{0.28, 0.92, 0.76, 0}, {0.30, 0.62, 0.98, 0.5}, {0.64, 0.38, 0.98, 1}},
        {{0.20, 0.82, 0.86, 0}, {0.24, 0.50, 0.95, 1}},
        {{0.25, 0.78, 0.55, 0}, {0.16, 0.52, 0.86, 1}},
        {{0.80, 0.95, 0.55, 0}, {0.42, 0.84, 0.60, 0.5}, {0.20, 0.62, 0.66, 1}},
        {{0.99, 0.86, 0.72, 0}, {0.99, 0.68, 0.62, 0.55}, {0.95, 0.55, 0.68, 1}},
        {{0.86, 0.82, 0.98, 0}, {0.70, 0.62, 0.97, 0.5}, {0.52, 0.48, 0.92, 1}},
        {{0.90, 0.93, 0.97, 0}, {0.70, 0.78, 0.90, 0.5}, {0.52, 0.62, 0.82, 1}},
        {{0.20, 0.16, 0.44, 0},
         {0.55, 0.24, 0.72, 0.4},
         {0.92, 0.36, 0.60, 0.75},
         {0.99, 0.70, 0.44, 1}},
        {{0.10, 0.12, 0.24, 0}, {0.35, 0.24, 0.40, 0.6}, {0.95, 0.66, 0.34, 1}},
        {{0.06, 0.08, 0.20, 0}, {0.16, 0.16, 0.40, 0.55}, {0.38, 0.24, 0.60, 1}},
    };
    return table;
}

// The two-stop gradients of the earlier set: first colour at 0, second at 1.
const Table &legacyTwoStopTable() {
    // GradientStore::all() finds old seeded entries by comparing whole specs for equality, so
    // these numbers must stay exactly as they are. A changed digit would make an old built-in look
    // like the user's own gradient.
    static const Table table = [] {
        const double pairs[18][6] = {
            {0.36, 0.49, 0.98, 0.62, 0.36, 0.96}, {0.99, 0.55, 0.30, 0.97, 0.30, 0.52},
            {0.16, 0.76, 0.69, 0.22, 0.55, 0.86}, {0.98, 0.42, 0.55, 0.99, 0.72, 0.36},
            {0.55, 0.32, 0.92, 0.93, 0.40, 0.78}, {0.20, 0.82, 0.86, 0.24, 0.50, 0.95},
            {0.42, 0.84, 0.36, 0.92, 0.86, 0.24}, {0.96, 0.30, 0.30, 0.98, 0.60, 0.22},
            {0.30, 0.36, 0.78, 0.20, 0.78, 0.82}, {0.10, 0.12, 0.18, 0.42, 0.46, 0.55},
            {0.95, 0.85, 0.30, 0.95, 0.35, 0.30}, {0.60, 0.90, 0.45, 0.18, 0.70, 0.62},
            {0.99, 0.74, 0.84, 0.66, 0.62, 0.97}, {0.13, 0.55, 0.97, 0.10, 0.86, 0.78},
            {0.97, 0.45, 0.71, 0.55, 0.42, 0.96}, {0.99, 0.62, 0.20, 0.96, 0.84, 0.30},
            {0.25, 0.78, 0.55, 0.16, 0.52, 0.86}, {0.86, 0.30, 0.62, 0.36, 0.30, 0.78},
        };
        Table t;
        for (const auto &p : pairs)
            t.push_back({{p[0], p[1], p[2], 0}, {p[3], p[4], p[5], 1}});
        return t;
    }();
    return table;
}

GradientSpec grayFallback() {
    return GradientSpec{{makeGradientStop(systemGray(), 0), makeGradientStop(systemDarkGray(), 1)}};
}

} // namespace

std::vector<GradientSpec> LinearGradients::specs(const Table &table) {
    std::vector<GradientSpec> out;
    out.reserve(table.size());
    for (const auto &row : table) {
        GradientSpec spec;
        for (const auto &s : row)
            spec.stops.push_back(makeGradientStop(Color::rgba(s.r, s.g, s.b, 1), s.loc));
        out.push_back(std::move(spec));
    }
    return out;
}

std::vector<GradientSpec> LinearGradients::builtins() {
    return specs(currentTable());
}

std::vector<GradientSpec> LinearGradients::legacyBuiltins() {
    // The earlier set ended with the current gradients that have three or four stops.
    static constexpr std::array<int, 14> multiStop{0,  3,  1, 14, 9,  10, 19,
                                                   18, 15, 5, 7,  13, 16, 17};
    // Works on a copy, since the shared static table must stay at its 18 rows; the 14 appended
    // ones make 32.
    Table table = legacyTwoStopTable();
    for (int n : multiStop)
        table.push_back(currentTable()[std::size_t(n)]);
    return specs(table);
}

GradientSpec LinearGradients::spec(long long number) {
    const std::vector<GradientSpec> list = GradientStore::all();
    // A stored list may be empty, and the clamp below needs an upper bound of at least 0.
    if (list.empty())
        return grayFallback();
    const long long last = static_cast<long long>(list.size()) - 1;
    // In a list of 20, number 25 gives entry 19 and number -5 gives entry 0.
    return list[std::size_t(std::clamp(number, 0LL, last))];
}

QGradientStops LinearGradients::nsGradient(long long number) {
    if (auto stops = pictavo::nsGradient(spec(number)))
        return *stops;
    // The fallback has two stops, so the optional is never empty here.
    return *pictavo::nsGradient(grayFallback());
}

void LinearGradients::draw(QPainter &painter, const GradientSpec &spec, const QRectF &rect,
                           double angleDegrees) {
    // A QRectF is valid only when its width and height are both above 0, so a flat rectangle draws
    // nothing.
    if (!painter.isActive() || !rect.isValid())
        return;
    // Swapping in the fallback before the conversion guarantees a value for the dereference below,
    // as only a spec without stops converts to none.
    const auto stops = pictavo::nsGradient(spec.stops.empty() ? grayFallback() : spec);
    const double a = std::isfinite(angleDegrees)
                         ? std::fmod(angleDegrees, 360.0) * std::numbers::pi / 180.0
                         : 0.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Half the rectangle's extent along the direction: its corners project onto
    // centre ± half·(dx, dy).
    const double half = std::abs(rect.width() * 0.5 * dx) + std::abs(rect.height() * 0.5 * dy);
    const QPointF c = rect.center();
    // The end points are in the painter's coordinates, like the rectangle, and the first stop lies
    // at the end opposite to the direction.
    QLinearGradient g(c - QPointF(dx, dy) * half, c + QPointF(dx, dy) * half);
    g.setStops(*stops);
    g.setSpread(QGradient::PadSpread);
    painter.fillRect(rect, QBrush(g));
}

} // namespace pictavo
