#include "CaptionsCheck.h"

#include "FuzzBytes.h"
#include "video/fcpxml/ResolveExport.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::fuzz {

namespace {

[[noreturn]] void fail(const char *what, const std::string &text) {
    std::fprintf(stderr, "captions check: %s\n--- text ---\n%s\n--- end ---\n", what, text.c_str());
    std::abort();
}

Annotation captionOf(FuzzBytes &in) {
    Annotation a(Tool::text, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
    a.text = in.text();
    a.animTIn = in.time();
    a.animTOut = in.time();
    return a;
}

// "hh:mm:ss,mmm" (hours of two digits or more) in milliseconds; none for anything else.
std::optional<long long> cueTime(const std::string &t) {
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos || colon < 2 || t.size() != colon + 10 || t[colon + 3] != ':' ||
        t[colon + 6] != ',')
        return std::nullopt;
    long long h = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (t[i] < '0' || t[i] > '9' || h > 1'000'000'000'000LL)
            return std::nullopt;
        h = h * 10 + (t[i] - '0');
    }
    const auto two = [&](std::size_t at) -> int {
        if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9')
            return -1;
        return (t[at] - '0') * 10 + (t[at + 1] - '0');
    };
    const int m = two(colon + 1), s = two(colon + 4);
    int ms = 0;
    for (std::size_t i = colon + 7; i < colon + 10; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        ms = ms * 10 + (t[i] - '0');
    }
    if (m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

bool blank(const std::string &line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The caption's lines a reader must see: its line breaks of any kind, blank lines left out.
QStringList visibleLines(const QString &text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList out;
    for (const QString &line : normal.split(u'\n'))
        if (!line.trimmed().isEmpty())
            out << QString::fromUtf8(line.toUtf8()); // as the file's UTF-8 carries it
    return out;
}

} // namespace

void checkSubRipRoundTrip(const std::uint8_t *data, std::size_t size) {
    FuzzBytes in(data, size);
    const double dur = in.time();
    std::vector<Annotation> captions;
    for (int count = in.byte() % 12; count > 0; --count)
        captions.push_back(captionOf(in));
    const QByteArray bytes = ResolveExport::srt(captions, dur).toUtf8();
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    if (text.find('\r') != std::string::npos)
        fail("a carriage return (readers end a line there)", text);
    if (captions.empty()) {
        if (!text.empty())
            fail("text without captions", text);
        return;
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    std::size_t i = 0, cue = 0;
    while (i < lines.size()) {
        if (blank(lines[i])) {
            ++i;
            continue;
        }
        if (cue >= captions.size())
            fail("more cues than captions", text);
        if (lines[i] != std::to_string(cue + 1))
            fail("a cue not numbered in order", text);
        if (++i >= lines.size())
            fail("a cue without times", text);
        const std::string &timing = lines[i];
        const std::size_t arrow = timing.find(" --> ");
        if (arrow == std::string::npos)
            fail("a cue without its arrow", text);
        const auto start = cueTime(timing.substr(0, arrow));
        const auto end = cueTime(timing.substr(arrow + 5));
        if (!start || !end || *end < *start)
            fail("a cue's times are not two times in order", text);
        const Annotation &c = captions[cue];
        if (std::isfinite(c.animTIn) && c.animTIn >= 0 && c.animTIn < 1e6 &&
            std::llabs(*start - std::llround(c.animTIn * 1000)) > 1)
            fail("a cue does not start at its caption's time", text);
        if (std::isfinite(dur) && dur >= 0 && dur < 1e6 &&
            *end > std::max(std::llround(dur * 1000), *start) + 1)
            fail("a cue ends after the export", text);
        QStringList seen;
        for (++i; i < lines.size() && !blank(lines[i]); ++i) {
            if (lines[i].find("-->") != std::string::npos)
                fail("an arrow inside a cue's text", text);
            if (cueTime(lines[i].substr(0, 12)) && lines[i].size() > 12 &&
                lines[i].find("--") != std::string::npos)
                fail("a time line inside a cue's text", text);
            seen << QString::fromUtf8(lines[i]).replace(QStringLiteral("--\u2060>"),
                                                        QStringLiteral("-->"));
        }
        if (seen != visibleLines(c.text))
            fail("a cue's lines are not its caption's", text);
        ++cue;
    }
    if (cue != captions.size())
        fail("fewer cues than captions", text);
}

namespace {

Annotation clipOf(FuzzBytes &in, const QString &path) {
    Annotation a(Tool::object, {in.word() / 8.0, in.word() / 8.0},
                 {in.word() / 8.0, in.word() / 8.0}, Color::rgba(0, 0, 0));
    a.videoObjectPath = path;
    a.videoSrcIn = in.time();
    a.animTIn = in.time();
    a.animTOut = in.time();
    a.rotation = in.time();
    a.opacity = in.byte() / 200.0;
    a.trackName = in.text(16);
    a.clipAudioOn = in.flag();
    a.clipAudioVolume = in.time();
    return a;
}

xmlDtdPtr loadDtd(const char *dtdPath) {
    static std::once_flag once;
    static xmlDtdPtr dtd = nullptr;
    std::call_once(once, [&] {
        xmlInitParser();
        dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar *>(dtdPath));
    });
    if (!dtd) {
        std::fprintf(stderr, "captions check: cannot read the DTD %s\n", dtdPath);
        std::abort();
    }
    return dtd;
}

void quiet(void *, const char *, ...) {}

} // namespace

void checkFcpxmlDocument(const std::uint8_t *data, std::size_t size, const char *dtdPath) {
    xmlDtdPtr dtd = loadDtd(dtdPath);
    FuzzBytes in(data, size);
    ResolveExport::DocumentInput doc;
    doc.width = 2 + 2 * (in.word() % 4096);
    doc.height = 2 + 2 * (in.word() % 4096);
    doc.dur = 0.1 + in.word() / 16.0;
    doc.projectName = in.text(24);
    doc.folder = in.text(24).toStdString();
    doc.background = in.flag();
    const int assets = in.byte() % 4;
    for (int k = 0; k < assets; ++k) {
        ResolveExport::AssetInfo a;
        a.id = QStringLiteral("a%1").arg(k + 1);
        a.path = QStringLiteral("/") + in.text(24);
        a.dur = in.time();
        if (in.flag())
            a.size = QSizeF(in.word(), in.word());
        a.hasAudio = in.flag();
        doc.assets.push_back(a);
    }
    if (!doc.assets.empty() && in.flag()) {
        doc.baseVideo = true;
        doc.track.url = doc.assets.front().path.toStdString();
        doc.track.timeline.trimIn = in.time();
        doc.track.timeline.trimOut = in.time();
    }
    const int clips = in.byte() % 4;
    for (int k = 0; k < clips; ++k)
        doc.clips.push_back(clipOf(in, doc.assets.empty() || in.flag()
                                           ? in.text(8)
                                           : doc.assets[in.byte() % doc.assets.size()].path));
    const int decos = in.byte() % 4;
    for (int k = 0; k < decos; ++k) {
        const bool dynamic = in.flag();
        const double t0 = in.time();
        doc.decos.push_back(
            {QString::asprintf("aD%02d", k + 1),
             Annotation(Tool::rect, {0, 0}, {1, 1}, Color::rgba(1, 0, 0)), t0, t0 + in.time(),
             QString::asprintf(dynamic ? "deco_%02d.mov" : "deco_%02d.png", k + 1), dynamic});
    }
    const int captions = in.byte() % 5;
    for (int k = 0; k < captions; ++k) {
        Annotation a = captionOf(in);
        a.color = Color::rgba(in.byte() / 255.0, in.byte() / 255.0, in.byte() / 255.0);
        a.fontSize = in.time();
        a.textAlign = in.byte() % 4 - 1;
        a.fontWeight = in.byte() / 255.0;
        a.isItalic = in.flag();
        a.hasTextShadow = in.flag();
        if (in.flag())
            a.fontFamily = in.text(12);
        doc.captions.push_back(
            {a, k, QRectF(in.time(), in.time(), in.word() / 4.0, in.word() / 4.0)});
    }
    std::stable_sort(doc.captions.begin(), doc.captions.end(),
                     [](const auto &x, const auto &y) { return x.a.animTIn < y.a.animTIn; });
    const int sounds = in.byte() % 3;
    for (int k = 0; k < sounds; ++k) {
        AudioClip c;
        c.path = in.flag() && !doc.assets.empty() ? doc.assets.front().path
                                                  : QStringLiteral("/") + in.text(12);
        c.start = in.time();
        c.duration = in.time();
        c.srcIn = in.time();
        c.volume = in.time();
        c.fadeIn = in.time();
        c.fadeOut = in.time();
        c.muted = in.flag();
        c.customName = in.text(12);
        doc.audioClips.push_back(c);
    }
    const QByteArray bytes = ResolveExport::document(doc).toUtf8();
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    xmlSetGenericErrorFunc(nullptr, quiet);
    xmlDocPtr xml = xmlReadMemory(bytes.constData(), int(bytes.size()), "doc.fcpxml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml)
        fail("the document is not well-formed XML (libxml2, default limits)", text);
    xmlValidCtxtPtr validity = xmlNewValidCtxt();
    validity->error = quiet;
    validity->warning = quiet;
    const int valid = xmlValidateDtd(validity, xml, dtd);
    xmlFreeValidCtxt(validity);
    xmlFreeDoc(xml);
    if (valid != 1)
        fail("the document is not valid against the format's DTD", text);
}

} // namespace pictavo::fuzz
