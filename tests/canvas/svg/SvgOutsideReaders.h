#pragma once

// What the outside-reader tests share: the corpus's tools with the bound each reader is held to,
// the pixel comparison, running a reader, and writing a corpus document's SVG.
#include "LookGrab.h"
#include "SvgCorpus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <ostream>

namespace pictavo::test {

struct ToolBound {
    const char *name;
    Tool tool;
    // Differing pixels allowed against the canvas, as a share of the whole canvas, for
    // rsvg-convert and for Chromium.
    double rsvg;
    double chromium;
};

inline void PrintTo(const ToolBound &b, std::ostream *os) {
    *os << b.name;
}

// The bounds hold the edges where the rasterisers' antialiasing differs, and the gradient and
// shadow filters, which rasterise alike only to within a few levels. Chromium's bounds sit at
// about one and a half times what it differs by, so that a stroke a pixel thinner than the
// canvas's already fails; it draws the patches and the highlight's blend exactly. The filled
// rectangle and ellipse differ more: on the canvas their stroke slips half a point under the fill
// against an antialiasing seam, and the file keeps the stroke the user set, so a half-point band
// inside the edge shows the fill there.
inline constexpr ToolBound toolBounds[] = {
    {"rect", Tool::rect, 0.01, 0.014},
    {"ellipse", Tool::ellipse, 0.0175, 0.018},
    {"triangle", Tool::triangle, 0.01, 0.004},
    {"star", Tool::star, 0.01, 0.004},
    {"polygon", Tool::polygon, 0.01, 0.005},
    {"heart", Tool::heart, 0.01, 0.006},
    {"highlight", Tool::highlight, 0.01, 0.002},
    {"arrow", Tool::arrow, 0.01, 0.006},
    {"line", Tool::line, 0.01, 0.006},
    {"leader", Tool::leader, 0.01, 0.004},
    {"curve", Tool::curve, 0.01, 0.003},
    {"pencil", Tool::pencil, 0.01, 0.005},
    {"text", Tool::text, 0.025, 0.022},
    {"counter", Tool::counter, 0.01, 0.003},
    {"callout", Tool::callout, 0.01, 0.006},
    {"blur", Tool::blur, 0.01, 0.002},
    {"magnifier", Tool::magnifier, 0.01, 0.002},
    {"object", Tool::object, 0.01, 0.002},
};

// The entries of `tools`, in their order.
inline std::vector<ToolBound> toolBoundsOf(std::initializer_list<Tool> tools) {
    std::vector<ToolBound> out;
    for (Tool t : tools)
        for (const ToolBound &b : toolBounds)
            if (b.tool == t)
                out.push_back(b);
    return out;
}

// Share of pixels where some channel differs by more than 3 %.
inline double differingShare(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 1;
    const int fuzz = int(0.03 * 255);
    long long differing = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d = std::max(
                {std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                 std::abs(qBlue(p[c]) - qBlue(q[c])), std::abs(qAlpha(p[c]) - qAlpha(q[c]))});
            differing += d > fuzz ? 1 : 0;
        }
    }
    return double(differing) / double(x.width() * x.height());
}

struct ProgramRun {
    bool started = false;
    bool exited = false; // ended by itself within the time, not killed or crashed
    int exitCode = -1;
    std::string out, err;
};

inline ProgramRun runProgram(const QString &program, const QStringList &args,
                             int timeoutMs = 30000) {
    QProcess p;
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForStarted()) {
        run.err = "cannot start " + program.toStdString() + ": " + p.errorString().toStdString();
        return run;
    }
    run.started = true;
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished();
        run.err = "did not finish within " + std::to_string(timeoutMs / 1000) + " s; ";
    }
    run.exited = finished && p.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.exited ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput().toStdString();
    run.err += p.readAllStandardError().toStdString();
    return run;
}

// The folder the renders are kept in, to look at them afterwards: the SVG readers' folder in
// PICTAVO_GRAB_DIR, or empty when nothing is kept.
inline QString keptRenderFolder() {
    return test::lookGrabFolder(QStringLiteral("SvgOutsideReaders"));
}

// Whether the renders are kept to look at them afterwards.
inline bool keepingRenders() {
    return !keptRenderFolder().isEmpty();
}

// Where the renders go: the kept folder, or else `scratch`.
inline QString renderFolder(const QTemporaryDir &scratch) {
    const QString kept = keptRenderFolder();
    return kept.isEmpty() ? scratch.path() : kept;
}

// Writes `svg` to `folder`/`name`.svg; the path, or empty when it cannot be written.
inline QString writeSvg(const QString &folder, const QString &name, const std::string &svg) {
    const QString path = folder + "/" + name + ".svg";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(svg.data(), qint64(svg.size())) != qint64(svg.size()))
        return {};
    return path;
}

} // namespace pictavo::test
