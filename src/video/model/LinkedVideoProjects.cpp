/*
 * Turns a movie's saved project into a copy that another canvas can embed, together with the bytes
 * of its poster. read() loads the project, refuses one that plays the movie itself, strips nested
 * copies and encodes the rest; reader() packs these functions into callbacks. Load, decode and
 * encode failures become empty results here instead of exceptions.
 */
#include "video/model/LinkedVideoProjects.h"

#include "video/model/VideoProjectStore.h"

#include <QFile>
#include <algorithm>

namespace pictavo::LinkedVideoProjects {

bool isOwnFootage(const VideoProject &project, const std::filesystem::path &movie) {
    return std::any_of(project.annotations.begin(), project.annotations.end(),
                       [&](const Annotation &a) {
                           return !a.videoObjectPath.isEmpty() &&
                                  LinkedInstances::samePath(a.videoObjectPath.toStdString(), movie);
                       });
}

bool isOwnFootage(const QByteArray &payload, const std::filesystem::path &movie) {
    try {
        return isOwnFootage(VideoProjectStore::decode(payload), movie);
    } catch (...) {
        return false; // not a project: some other copy, left to its own rules
    }
}

namespace {

std::optional<QByteArray> readPoster(const std::filesystem::path &file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // The size is checked before opening, so an oversized poster is never pulled into memory. A
    // missing file sets ec and ends here as well.
    if (ec || size > maxPosterBytes)
        return std::nullopt;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // An empty file and a failed read both give empty bytes, so both count as no poster.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<LinkedInstances::LinkedVideo::Reading> read(const std::filesystem::path &movie) {
    std::optional<VideoProject> project;
    try {
        project = VideoProjectStore::load(movie);
    } catch (...) {
        return std::nullopt; // unreadable or undecodable: the object keeps what it has
    }
    if (!project || isOwnFootage(*project, movie))
        return std::nullopt;
    // One level only: the embedded copy holds no embedded copies of its own.
    for (Annotation &a : project->annotations)
        a.smartPayload.reset();
    LinkedInstances::LinkedVideo::Reading r;
    try {
        r.project = QByteArray::fromStdString(project->toJsonText());
    } catch (...) {
        r.project.reset(); // a number the format cannot hold: no copy
    }
    // Read even when the project could not be encoded, so a reading may hold the poster alone.
    r.poster = readPoster(VideoProjectStore::posterURL(movie));
    return r;
}

LinkedInstances::LinkedVideo reader(std::function<std::optional<std::filesystem::path>()> host) {
    LinkedInstances::LinkedVideo v;
    // host is moved in and the lambdas below capture nothing, so the result refers to no local of
    // this call.
    v.host = std::move(host);
    // isOwnFootage is overloaded; the lambda's parameter types pick the form that takes an
    // embedded copy.
    v.isOwnFootage = [](const QByteArray &payload, const std::filesystem::path &movie) {
        return isOwnFootage(payload, movie);
    };
    v.read = [](const std::filesystem::path &movie) { return read(movie); };
    return v;
}

} // namespace pictavo::LinkedVideoProjects
