#include "canvas/state/LinkedInstances.h"

#include "canvas/state/CanvasDocument.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/PngEncode.h"
#include "platform/PngChunks.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace pictavo::LinkedInstances {

namespace {

// A PNG's rendering without writing its pixels again: its chunks less the texts (the embedded
// document among them) and the time stamp. None for anything that is not a sound still PNG.
std::optional<QByteArray> pixelsOnly(const QByteArray &bytes) {
    const auto chunks = pngchunks::parse(std::string_view(bytes.constData(), bytes.size()));
    if (!chunks)
        return std::nullopt;
    std::string out("\x89PNG\r\n\x1a\n", 8);
    for (const pngchunks::Chunk &c : *chunks) {
        if (pngchunks::isAnimationChunk(c))
            return std::nullopt;
        if (pngchunks::textKeyword(c) || c.type == "tIME")
            continue;
        out.append(c.whole);
    }
    return QByteArray::fromStdString(out);
}

std::filesystem::path standardised(const std::filesystem::path &p) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

// The file's rendering as PNG and its document without nested copies; none when the file
// cannot be read or decoded.
std::optional<SourceReading> readSource(const std::filesystem::path &file) {
    std::error_code ec;
    SourceReading r;
    r.size = std::filesystem::file_size(file, ec);
    if (ec || r.size > maxSourceBytes)
        return std::nullopt;
    r.modified = std::filesystem::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QBuffer in;
    in.setData(bytes);
    QImageReader reader(&in);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (auto kept = pixelsOnly(bytes))
        r.png = std::move(*kept);
    else if (auto encoded = PngEncode::encode(image))
        r.png = std::move(*encoded);
    else
        return std::nullopt;
    if (auto doc = PNGSidecar::extract(bytes)) {
        // One level only: the embedded copy holds no embedded copies of its own.
        for (Annotation &a : doc->annotations)
            a.smartPayload.reset();
        try {
            r.payload = QByteArray::fromStdString(doc->toJsonText());
        } catch (...) {
            r.payload = QByteArray(); // an empty payload: the copy could not be encoded
        }
    }
    return r;
}

// The reading of `file`: the remembered one while size and time are unchanged.
const SourceReading *reading(const std::filesystem::path &file, SourceReadings &readings) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        readings.erase(file);
        return nullptr;
    }
    const auto modified = std::filesystem::last_write_time(file, ec);
    if (ec)
        return nullptr;
    if (auto it = readings.find(file);
        it != readings.end() && it->second.size == size && it->second.modified == modified)
        return &it->second;
    auto fresh = readSource(file);
    if (!fresh) {
        readings.erase(file);
        return nullptr;
    }
    return &(readings[file] = std::move(*fresh));
}

// Brings one linked video up to date from its movie's project; true when it changed.
bool refreshVideo(Annotation &a, const LinkedVideo &video,
                  const std::optional<std::filesystem::path> &host,
                  const std::function<void(const QByteArray &)> &dropPicture) {
    const std::filesystem::path movie = a.videoObjectPath.toStdString();
    // The object shows the canvas's own movie: it must not embed that movie's edit in itself.
    if (host && samePath(*host, movie)) {
        const bool had = a.smartPayload.has_value();
        a.smartPayload.reset();
        return had;
    }
    bool changed = false;
    // A copy of the movie's own footage would nest the movie in itself.
    if (a.smartPayload && video.isOwnFootage && video.isOwnFootage(*a.smartPayload, movie)) {
        a.smartPayload.reset();
        changed = true;
    }
    const std::optional<LinkedVideo::Reading> r = video.read(movie);
    if (!r)
        return changed;
    const bool posterSame = !r->poster || (a.imagePNG && *a.imagePNG == *r->poster);
    const bool projectSame = r->project == a.smartPayload;
    if (posterSame && projectSame)
        return changed;
    a.smartPayload = r->project;
    if (!posterSame) {
        const std::optional<QByteArray> old = a.imagePNG;
        a.imagePNG = r->poster;
        if (old && dropPicture)
            dropPicture(*old);
    }
    return true;
}

} // namespace

bool samePath(const std::filesystem::path &a, const std::filesystem::path &b) {
    return standardised(a) == standardised(b);
}

bool refresh(CanvasDocument &doc, SourceReadings &readings,
             const std::function<void(const QByteArray &)> &dropPicture, const LinkedVideo &video) {
    if (doc.annotations().empty())
        return false;
    std::vector<Annotation> list = doc.annotations();
    const auto &self = doc.image().sourceURL;
    const std::optional<std::filesystem::path> host =
        video.read && video.host ? video.host() : std::nullopt;
    bool changed = false;
    for (Annotation &a : list) {
        if (a.tool != Tool::object)
            continue;
        if (a.linkedSourceURL.isEmpty()) {
            if (!a.videoObjectPath.isEmpty() && video.read &&
                refreshVideo(a, video, host, dropPicture))
                changed = true;
            continue;
        }
        const std::filesystem::path source = a.linkedSourceURL.toStdString();
        if (self && samePath(*self, source)) {
            // The object shows the document being edited: it must not embed it in itself.
            if (a.smartPayload) {
                a.smartPayload.reset();
                changed = true;
            }
            continue;
        }
        const SourceReading *r = reading(standardised(source), readings);
        if (!r || (a.imagePNG && *a.imagePNG == r->png))
            continue;
        const std::optional<QByteArray> old = a.imagePNG;
        a.imagePNG = r->png;
        if (r->payload) {
            if (r->payload->isEmpty())
                a.smartPayload.reset();
            else
                a.smartPayload = *r->payload;
        }
        a.imageBalanceCrop.reset();
        if (old && dropPicture)
            dropPicture(*old);
        changed = true;
    }
    if (changed)
        doc.setAnnotations(std::move(list));
    return changed;
}

} // namespace pictavo::LinkedInstances
