#include "video/fcpxml/ResolveExport.h"

#include "video/model/RemovedRanges.h"

#include <QUrl>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// Frames of 1/30 s in x seconds, rounded half away from zero; non-finite and negative give 0,
// and the count stays within what the text can carry.
long long gridFrames(double seconds) {
    const double frames = seconds * 30;
    if (!std::isfinite(frames) || frames <= 0)
        return 0;
    constexpr double most = 9.0e15;
    return frames >= most ? static_cast<long long>(most) : std::llround(frames);
}

bool allowedInXml(char32_t c) {
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

QString ResolveExport::srtTime(double seconds) {
    long long ms = 0;
    if (std::isfinite(seconds) && seconds > 0)
        ms = seconds >= 9.0e14 ? 900000000000000000LL : std::llround(seconds * 1000);
    const long long s = ms / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", s / 3600, (s % 3600) / 60, s % 60,
                             ms % 1000);
}

QString ResolveExport::srtCueText(const QString &text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // An empty (or blank) line ends a cue in SubRip: a caption's blank lines collapse into the
    // line break around them, so nothing the text holds can end its cue or start another one.
    QStringList lines;
    for (const QString &line : normal.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.push_back(line);
    // Readers also take a line holding an arrow between two times for the start of a cue,
    // blank line or not: a word joiner inside the arrow keeps it text, looking the same.
    return lines.join(u'\n').replace(QStringLiteral("-->"), QStringLiteral("--\u2060>"));
}

QString ResolveExport::srt(const std::vector<Annotation> &captions, double dur) {
    QString out;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const Annotation &c = captions[i];
        // Both times as they are written (a time that is no finite number, or negative, is
        // written as 0), so that a cue never ends before it starts.
        const auto written = [](double t) { return std::isfinite(t) && t > 0 ? t : 0.0; };
        const double start = written(c.animTIn);
        double end = written(c.animTOut < 0 || c.animTOut > dur ? dur : c.animTOut);
        if (!(end > start))
            end = start;
        if (i > 0)
            out += u'\n';
        out += QString::number(i + 1) + u'\n' + srtTime(start) + QStringLiteral(" --> ") +
               srtTime(end) + u'\n' + srtCueText(c.text) + u'\n';
    }
    return out;
}

QString ResolveExport::tc(double seconds) {
    return QString::number(gridFrames(seconds) * 100) + QStringLiteral("/3000s");
}

QString ResolveExport::transformXML(const QRectF &rect, std::optional<QSizeF> natural,
                                    double rotation, double opacity, int width, int height) {
    const double W = width, H = height;
    QStringList attributes;
    const double x = (rect.center().x() - W / 2) / W * 100;
    const double y = (H / 2 - rect.center().y()) / H * 100;
    if (std::abs(x) > 0.05 || std::abs(y) > 0.05)
        attributes << QString::asprintf("position=\"%.2f %.2f\"", x, y);
    if (natural && natural->width() > 1 && natural->height() > 1) {
        const double sx = rect.width() / natural->width();
        const double sy = rect.height() / natural->height();
        if (std::abs(sx - 1) > 0.001 || std::abs(sy - 1) > 0.001)
            attributes << QString::asprintf("scale=\"%.4f %.4f\"", sx, sy);
    }
    if (std::abs(rotation) > 0.001)
        attributes << QString::asprintf("rotation=\"%.2f\"", rotation * -180 / M_PI);
    QString out;
    const QString indent(10, u' ');
    if (!attributes.isEmpty())
        out += indent + QStringLiteral("<adjust-transform ") + attributes.join(u' ') +
               QStringLiteral("/>\n");
    if (opacity < 0.999)
        out += indent + QString::asprintf("<adjust-blend amount=\"%.3f\"/>\n", opacity);
    return out;
}

std::vector<std::int64_t>
ResolveExport::assignLanes(const std::vector<std::pair<double, double>> &ranges,
                           std::int64_t base) {
    std::vector<std::vector<std::pair<double, double>>> lanes;
    std::vector<std::int64_t> out;
    out.reserve(ranges.size());
    for (const auto &[s, e] : ranges) {
        std::size_t lane = 0;
        for (; lane < lanes.size(); ++lane) {
            bool fits = true;
            for (const auto &[a, b] : lanes[lane])
                if (a < e && s < b) {
                    fits = false;
                    break;
                }
            if (fits)
                break;
        }
        if (lane == lanes.size())
            lanes.emplace_back();
        lanes[lane].emplace_back(s, e);
        out.push_back(base + static_cast<std::int64_t>(lane));
    }
    return out;
}

QString ResolveExport::escape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (!allowedInXml(c))
            continue;
        switch (c) {
        case U'&':
            out += QStringLiteral("&amp;");
            break;
        case U'<':
            out += QStringLiteral("&lt;");
            break;
        case U'>':
            out += QStringLiteral("&gt;");
            break;
        case U'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

QString ResolveExport::fileURL(const QString &path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString ResolveExport::decibels(double volume) {
    const double v = std::isfinite(volume) ? std::max(volume, 0.00001) : 1.0;
    return QString::asprintf("%.1fdB", 20 * std::log10(v));
}

QRectF ResolveExport::captionBounds(const nlohmann::json &probe, const Annotation &caption) {
    const auto number = [&](const char *key, double fallback) {
        if (probe.is_object()) {
            const auto it = probe.find(key);
            if (it != probe.end() && it->is_number()) {
                const double v = it->get<double>();
                if (std::isfinite(v))
                    return v;
            }
        }
        return fallback;
    };
    return {number("x", caption.start.x()), number("y", caption.start.y()), number("w", 0),
            number("h", 0)};
}

int ResolveExport::frameSide(double side) {
    long long n = std::isfinite(side) ? std::llround(std::min(side, 1.0e9)) : 2;
    n = std::max(n, 2LL);
    return static_cast<int>(n & ~1LL);
}

double ResolveExport::outputDuration(const TrackTimeline &t) {
    if (t.baseHidden)
        return t.tailExtension;
    // The length the movie plays for, as the timeline and the editor count it: time that two
    // removed ranges share is cut once.
    const double k = removedranges::keptLength(t.trimIn, t.trimOut, t.removedRanges);
    return t.tailExtension >= 0 ? k + t.tailExtension : k;
}

QString ResolveExport::projectName(const std::filesystem::path &folder) {
    std::filesystem::path p = folder;
    if (!p.has_filename())
        p = p.parent_path();
    return QString::fromStdString(p.stem().string());
}

bool ResolveExport::isDynamic(const Annotation &a) {
    // A looping keyframe animation changes over its span as surely as the keyframes do.
    return !a.videoObjectPath.isEmpty() || !a.animKeys.empty() || a.animFadeIn > 0.001 ||
           a.animFadeOut > 0.001 || (a.animLoop && a.animLoop->period > 0);
}

} // namespace pictavo
