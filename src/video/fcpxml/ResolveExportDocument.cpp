/*
 * Turns a prepared DocumentInput into the FCPXML text without touching the disk. Resources come
 * first, each under an id; the timeline elements that refer to those ids are gathered separately
 * and then set inside one gap as long as the export. Lanes are handed out from the bottom up:
 * background, base video, clips, decorations, captions, each group starting above the highest lane
 * of the one before so that it lies on top. Audio clips go the other way, from lane -1 downwards.
 */
#include "video/fcpxml/ResolveExport.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

QString sp(int n) {
    return QString(n, u' ');
}

QString lastComponent(const QString &path) {
    return QFileInfo(path).fileName();
}

// An asset line with its media reference: FCPXML 1.10 names the file in a media-rep child.
QString assetLines(const QString &attributes, const QString &url) {
    // The attributes must come in already escaped. The URL is escaped here, after its
    // percent-encoding, because an ampersand may stand as it is in a URL but not in XML.
    return sp(4) + QStringLiteral("<asset ") + attributes + QStringLiteral(">\n") + sp(6) +
           QStringLiteral("<media-rep kind=\"original-media\" src=\"") +
           ResolveExport::escape(url) + QStringLiteral("\"/>\n") + sp(4) +
           QStringLiteral("</asset>\n");
}

// A file of the package, referenced relative to the document beside it: the package is
// written under another name and moved into place, and may be moved again as a whole, so no
// reference names the folder it was written in.
QString packageURL(const QString &file) {
    return QString::fromUtf8(QUrl(file, QUrl::StrictMode).toEncoded());
}

// The span of a clip or caption: its stored start, its end held to the export.
std::pair<double, double> span(const Annotation &a, double X) {
    // A negative end means "until the end of the export": with X = 10, a start of 4 and an end of
    // -1 give 4 to 10. The start is not held, so one at 12 gives 12 to 10, a negative length that
    // the callers must drop.
    return {a.animTIn, std::min(X, a.animTOut < 0 ? X : a.animTOut)};
}

// The first code points of a text, line feeds as spaces.
QString titleName(const QString &text) {
    // Cut by code points, not UTF-16 units, so that no surrogate pair is split; escaping follows
    // the cut, so that no entity is split either.
    std::u32string cps = text.toStdU32String();
    if (cps.size() > 24)
        cps.resize(24);
    for (char32_t &c : cps)
        if (c == U'\n')
            c = U' ';
    return ResolveExport::escape(QString::fromStdU32String(cps));
}

// The font size as a whole number; one that is no number keeps the text's default size.
long long wholeFontSize(double size) {
    if (!std::isfinite(size))
        return 24;
    // Converting a double outside the integer's range is undefined, hence the clamp before the
    // cast. The fraction is dropped: 31.9 becomes 31.
    return static_cast<long long>(std::clamp(size, -1.0e9, 1.0e9));
}

} // namespace

QString ResolveExport::document(const DocumentInput &in) {
    const double X = in.dur;
    // Paths are compared as plain strings, so the assets must spell a path just as the clips do.
    // Null means the file has no asset, and the element that wanted it is left out rather than
    // written with a dangling reference.
    const auto assetOf = [&](const QString &path) -> const AssetInfo * {
        for (const AssetInfo &a : in.assets)
            if (a.path == path)
                return &a;
        return nullptr;
    };

    // Resources.
    QString res;
    // One frame lasts 100/3000 s, that is 1/30 s, the same grid tc() puts times on: 1.5 s is 45
    // frames, written 4500/3000s.
    res += sp(4) + QStringLiteral("<format id=\"r1\" frameDuration=\"100/3000s\" width=\"%1\" "
                                  "height=\"%2\"/>\n")
                       .arg(in.width)
                       .arg(in.height);
    res += sp(4) + QStringLiteral("<effect id=\"te\" name=\"Text\" uid=\".../Titles.localized/"
                                  "Basic Text.localized/Text.localized/Text.moti\"/>\n");
    for (const AssetInfo &a : in.assets) {
        // The texts go in through one arg() call with several values, which replaces all places at
        // once; in a chain of calls, a file name holding "%3" would be taken for a place to fill.
        QString attrs = QStringLiteral("id=\"%1\" name=\"%2\" start=\"0s\" duration=\"%3\" "
                                       "hasVideo=\"%4\"")
                            .arg(a.id, escape(lastComponent(a.path)), tc(a.dur),
                                 a.size ? QStringLiteral("1") : QStringLiteral("0"));
        if (a.hasAudio)
            attrs += QStringLiteral(" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"2\"");
        res += assetLines(attrs, fileURL(a.path));
    }
    // A still's asset has a length of 0s; how long it shows is told by the video element that
    // refers to it. The flag must be set only when background.png exists beside the document.
    if (in.background)
        res += assetLines(QStringLiteral("id=\"aBg\" name=\"background\" start=\"0s\" "
                                         "duration=\"0s\" hasVideo=\"1\" videoSources=\"1\""),
                          packageURL(QStringLiteral("background.png")));
    for (const Deco &d : in.decos) {
        const QString head =
            QStringLiteral("id=\"%1\" name=\"%2\" start=\"0s\" ").arg(d.id, d.file);
        // A movie's asset states the same length as its asset-clip further down, both taken from
        // t1 - t0, so the clip never asks for more than the asset claims to have.
        res += assetLines(
            d.dynamic ? head + QStringLiteral("duration=\"%1\" hasVideo=\"1\"").arg(tc(d.t1 - d.t0))
                      : head + QStringLiteral("duration=\"0s\" hasVideo=\"1\" "
                                              "videoSources=\"1\""),
            packageURL(d.file));
    }

    // Lanes.
    QString lanes;
    // L is the lowest lane still free. With a background and a base video it ends at 3; without
    // either, the clips start at 1.
    std::int64_t L = 1;
    if (in.background) {
        lanes += sp(8) + QStringLiteral("<video ref=\"aBg\" lane=\"1\" offset=\"0s\" start=\"0s\" "
                                        "duration=\"%1\" name=\"background\"/>\n")
                             .arg(tc(X));
        L = 2;
    }
    if (in.baseVideo) {
        const QString path = QString::fromStdString(in.track.url.string());
        // A base video without an asset is skipped and L stays put, so no lane is left empty for
        // it.
        if (const AssetInfo *a = assetOf(path)) {
            // The clip starts at the trim's start within the file and lasts the trimmed length, at
            // least 0.1 s and at most the export: a trim from 2 to 7 in a 10 s export gives start
            // 2 s, duration 5 s.
            const TrackTimeline &t = in.track.timeline;
            lanes +=
                sp(8) + QStringLiteral("<asset-clip ref=\"%1\" lane=\"%2\" offset=\"0s\" "
                                       "start=\"%3\" duration=\"%4\" name=\"%5\"/>\n")
                            .arg(a->id)
                            .arg(L)
                            .arg(tc(t.trimIn), tc(std::min(X, std::max(t.trimOut - t.trimIn, 0.1))),
                                 escape(lastComponent(path)));
            ++L;
        }
    }

    // Spans and lanes run parallel to in.clips and are looked up by the same index. A clip skipped
    // below must therefore still have its span here.
    std::vector<std::pair<double, double>> clipSpans;
    for (const Annotation &c : in.clips)
        clipSpans.push_back(span(c, X));
    const std::vector<std::int64_t> clipLanes = assignLanes(clipSpans, L);
    for (std::size_t i = 0; i < in.clips.size(); ++i) {
        const Annotation &c = in.clips[i];
        const auto [s, e] = clipSpans[i];
        const double d = e - s;
        const AssetInfo *a = assetOf(c.videoObjectPath);
        // Written as a negated "greater than" so that a NaN length is dropped too, along with
        // empty, inverted and sub-frame spans.
        if (!(d > 0.02) || !a)
            continue;
        const QString name = c.trackName.isEmpty() ? lastComponent(c.videoObjectPath) : c.trackName;
        lanes += sp(8) + QStringLiteral("<asset-clip ref=\"%1\" lane=\"%2\" offset=\"%3\" "
                                        "start=\"%4\" duration=\"%5\" name=\"%6\">\n")
                             .arg(a->id)
                             .arg(clipLanes[i])
                             .arg(tc(s), tc(c.videoSrcIn), tc(d), escape(name));
        // The two corners may lie in any order, so they are sorted first: (300, 200) to (100, 50)
        // gives the rectangle at (100, 50) of 200 × 150.
        const QRectF rect(std::min(c.start.x(), c.end.x()), std::min(c.start.y(), c.end.y()),
                          std::abs(c.end.x() - c.start.x()), std::abs(c.end.y() - c.start.y()));
        // The format fixes the order of an asset-clip's children: transform and blend come before
        // the volume.
        lanes += transformXML(rect, a->size, c.rotation, c.opacity, in.width, in.height);
        // The clip brings its file's sound along at full volume unless told otherwise, so a muted
        // one needs an explicit -96dB. A volume within 0.01 of 1 needs no line, and a file without
        // sound gets none.
        if (a->hasAudio) {
            if (c.clipAudioMuted || !c.clipAudioOn)
                lanes += sp(10) + QStringLiteral("<adjust-volume amount=\"-96dB\"/>\n");
            else if (std::abs(c.clipAudioVolume - 1) > 0.01)
                lanes += sp(10) + QStringLiteral("<adjust-volume amount=\"%1\"/>\n")
                                      .arg(decibels(c.clipAudioVolume));
        }
        lanes += sp(8) + QStringLiteral("</asset-clip>\n");
    }

    // The first lane above all clips, or L when there are none. If L is 3 and two clips overlap,
    // they take lanes 3 and 4, and D is 5.
    const std::int64_t D =
        clipLanes.empty() ? L : *std::max_element(clipLanes.begin(), clipLanes.end()) + 1;
    std::vector<std::pair<double, double>> decoSpans;
    for (const Deco &d : in.decos)
        decoSpans.emplace_back(d.t0, d.t1);
    const std::vector<std::int64_t> decoLanes = assignLanes(decoSpans, D);
    for (std::size_t i = 0; i < in.decos.size(); ++i) {
        const Deco &d = in.decos[i];
        lanes += sp(8) +
                 QStringLiteral("<%1 ref=\"%2\" lane=\"%3\" offset=\"%4\" start=\"0s\" "
                                "duration=\"%5\" name=\"%6\"/>\n")
                     .arg(d.dynamic ? QStringLiteral("asset-clip") : QStringLiteral("video"), d.id)
                     .arg(decoLanes[i])
                     .arg(tc(d.t0), tc(d.t1 - d.t0), d.file);
    }

    // Captions start above the decorations by the same rule; without decorations they take over D.
    const std::int64_t C =
        decoLanes.empty() ? D : *std::max_element(decoLanes.begin(), decoLanes.end()) + 1;
    std::vector<std::pair<double, double>> captionSpans;
    for (const Caption &c : in.captions)
        captionSpans.push_back(span(c.a, X));
    const std::vector<std::int64_t> captionLanes = assignLanes(captionSpans, C);
    for (std::size_t k = 0; k < in.captions.size(); ++k) {
        const Annotation &a = in.captions[k].a;
        const auto [s, e] = captionSpans[k];
        const double d = e - s;
        if (!(d > 0.02))
            continue;
        const QString fontColor =
            QString::asprintf("%.3f %.3f %.3f 1", a.color.red, a.color.green, a.color.blue);
        // A caption without a font family, or with one whose name starts with two underscores, is
        // written with Helvetica Neue.
        const QString font = !a.fontFamily || a.fontFamily->startsWith(QStringLiteral("__"))
                                 ? QStringLiteral("Helvetica Neue")
                                 : *a.fontFamily;
        const QString alignment = a.textAlign <= 0   ? QStringLiteral("left")
                                  : a.textAlign == 1 ? QStringLiteral("center")
                                                     : QStringLiteral("right");
        const QRectF &b = in.captions[k].bounds;
        const double px = 100 * (b.center().x() - in.width / 2.0) / in.width;
        // Canvas y grows downwards but the title's grows upwards, so the centre is subtracted from
        // the middle: at a height of 1080, a caption centred at y = 972 gets -40.
        const double py = 100 * (in.height / 2.0 - b.center().y()) / in.height;
        const long long size = wholeFontSize(a.fontSize);
        QString style = QStringLiteral("font=\"") + escape(font) +
                        QStringLiteral("\" fontSize=\"%1\" fontColor=\"%2\" alignment=\"%3\"")
                            .arg(QString::number(size), fontColor, alignment);
        if (a.fontWeight >= 0.3)
            style += QStringLiteral(" bold=\"1\"");
        if (a.isItalic)
            style += QStringLiteral(" italic=\"1\"");
        // Either the plain text shadow or the shadow list switches this on; the list's own switch
        // alone is not enough, it also needs a strength above 0.01 or an entry. All of them come
        // out as one fixed shadow whose blur is an eighth of the font size, in whole numbers and
        // at least 4: size 40 gives 5, size 20 gives 4.
        if (a.hasTextShadow || (a.shadowsOn && (a.shadowStrength > 0.01 || !a.shadows.empty())))
            style += QStringLiteral(" shadowColor=\"0 0 0 0.85\" shadowOffset=\"2 -2\" "
                                    "shadowBlurRadius=\"%1\"")
                         .arg(size >= 32 ? size / 8 : 4);
        // Style ids must be unique in the document. They come from the caption's position, so
        // skipped captions leave gaps in the numbering but never a duplicate.
        const QString ts = QStringLiteral("ts%1").arg(k + 1);
        lanes += sp(8) + QStringLiteral("<title ref=\"te\" lane=\"%1\" offset=\"%2\" "
                                        "start=\"3600s\" duration=\"%3\" name=\"%4\">\n")
                             .arg(captionLanes[k])
                             .arg(tc(s), tc(d), titleName(a.text));
        // The title's content model puts its text and styles before its transform.
        lanes += sp(10) + QStringLiteral("<text>\n");
        lanes += sp(12) +
                 QStringLiteral("<text-style ref=\"%1\">%2</text-style>\n").arg(ts, escape(a.text));
        lanes += sp(10) + QStringLiteral("</text>\n");
        lanes += sp(10) + QStringLiteral("<text-style-def id=\"%1\">\n").arg(ts);
        lanes += sp(12) + QStringLiteral("<text-style %1/>\n").arg(style);
        lanes += sp(10) + QStringLiteral("</text-style-def>\n");
        lanes += sp(10) + QString::asprintf("<adjust-transform position=\"%.2f %.2f\"/>\n", px, py);
        lanes += sp(8) + QStringLiteral("</title>\n");
    }

    // Each audio clip gets a lane of its own, with no packing. A moves on only when a clip is
    // written, so silent or skipped ones leave no hole.
    std::int64_t A = -1;
    for (const AudioClip &c : in.audioClips) {
        const AssetInfo *a = assetOf(c.path);
        // Anything that would not be heard is left out: muted, a volume of 0.001 or less (or NaN),
        // no asset, or a file without sound.
        if (c.muted || !(c.volume > 0.001) || !a || !a->hasAudio)
            continue;
        lanes += sp(8) +
                 QStringLiteral("<asset-clip ref=\"%1\" lane=\"%2\" offset=\"%3\" "
                                "start=\"%4\" duration=\"%5\" name=\"%6\" "
                                "audioRole=\"music\">\n")
                     .arg(a->id)
                     .arg(A)
                     .arg(tc(c.start), tc(c.srcIn), tc(std::min(X, c.duration)), escape(c.name()));
        if (std::abs(c.volume - 1) > 0.01)
            lanes +=
                sp(10) + QStringLiteral("<adjust-volume amount=\"%1\"/>\n").arg(decibels(c.volume));
        lanes += sp(8) + QStringLiteral("</asset-clip>\n");
        --A;
    }

    // Resources must precede the library, which is why both parts were collected as strings before
    // anything is put together here.
    QString doc;
    doc += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    doc += QStringLiteral("<!DOCTYPE fcpxml>\n");
    doc += QStringLiteral("<fcpxml version=\"1.10\">\n");
    doc += sp(2) + QStringLiteral("<resources>\n") + res + sp(2) + QStringLiteral("</resources>\n");
    doc += sp(2) + QStringLiteral("<library>\n");
    doc += sp(4) + QStringLiteral("<event name=\"Pictavo\">\n");
    doc += sp(6) + QStringLiteral("<project name=\"%1\">\n").arg(escape(in.projectName));
    doc += sp(8) + QStringLiteral("<sequence format=\"r1\" duration=\"%1\" tcStart=\"0s\" "
                                  "audioLayout=\"stereo\" audioRate=\"48k\">\n")
                       .arg(tc(X));
    doc += sp(10) + QStringLiteral("<spine>\n");
    // The spine holds only this gap, and the lanes are its children. As it starts at 0s, an offset
    // inside it is directly a time of the export.
    doc += sp(6) + QStringLiteral("<gap name=\"Pictavo\" offset=\"0s\" start=\"0s\" "
                                  "duration=\"%1\">\n")
                       .arg(tc(X));
    doc += lanes;
    doc += sp(6) + QStringLiteral("</gap>\n");
    doc += sp(10) + QStringLiteral("</spine>\n");
    doc += sp(8) + QStringLiteral("</sequence>\n");
    doc += sp(6) + QStringLiteral("</project>\n");
    doc += sp(4) + QStringLiteral("</event>\n");
    doc += sp(2) + QStringLiteral("</library>\n");
    doc += QStringLiteral("</fcpxml>\n");
    return doc;
}

} // namespace pictavo
