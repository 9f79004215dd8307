#pragma once

#include "cloud/CloudFile.h"
#include "cloud/CloudFileFormat.h"
#include "document/library/CloudFilesSpace.h"
#include "foundation/Error.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pictavo {

class CloudClient;

// The user's file library at the cloud service: uploads with their share links, the listing with
// the storage figures, moves, folders, visibility, deletion and thumbnails. Every call is formed
// first (`CloudFiles::list(…)`), then sent: `send` completes on the main thread, `wait` blocks a
// worker thread and throws. Nothing is sent without a cloud address and a stored token.
namespace CloudFiles {

// The capture library remembers which space its browser shows; this is the same value.
using Space = CloudFilesSpace;

// Posted through NotificationCenter after the capture flow's uploads, once the link is copied:
// the views of the cloud library read it again. No call here posts it.
inline constexpr const char *didChange = "PictavoCloudFilesDidChange";

// The largest file the service takes: a body of exactly this many bytes is sent, one more is
// refused before any request.
constexpr std::int64_t maxFileBytes = 104'857'600;

// The error of every call; its description is in the user's language.
class UploadError : public Error {
public:
    enum class Kind { storageFull, server, notSignedIn, fileTooLarge, timedOut };

    static UploadError storageFull(std::int64_t used, std::int64_t limit);
    // `text`: a Japanese source text (translated when shown) or an already translated one.
    static UploadError server(QString text);
    static UploadError notSignedIn();
    static UploadError fileTooLarge();
    // The caller's deadline passed first; the transfer was cancelled. Its description is
    // "timeout" in every language: clients of the control server match it.
    static UploadError timedOut();

    Kind kind() const { return kind_; }
    std::int64_t used() const { return used_; }
    std::int64_t limit() const { return limit_; }
    const QString &text() const { return text_; }
    QString localizedDescription() const override;

private:
    UploadError(Kind kind, QString text, std::int64_t used, std::int64_t limit);
    Kind kind_;
    QString text_;
    std::int64_t used_ = 0;
    std::int64_t limit_ = 0;
};

template <class T> using Result = std::variant<T, UploadError>;
using Nothing = std::monostate;

struct Listing {
    std::vector<CloudFile> files;
    std::vector<std::string> folders;
    std::int64_t used = 0;
    std::int64_t limit = 0;
};

// One call, formed and not yet sent: the request (or the error that stops it before anything
// leaves) and how its answer is read.
template <class T> struct Call {
    std::variant<HttpRequest, UploadError> request;
    std::function<Result<T>(const HttpResponse &)> read;
};

// "X-File-Name" and "X-Folder": every byte but ASCII letters, digits and
// "!$&'()*+,-./:;=?@_~" percent-encoded, so no control character reaches a header.
std::string encodeHeaderValue(std::string_view text);

// POST "cloud/upload". `token` comes from the caller; an empty `folder` sends no "X-Folder".
Call<CloudFile> upload(std::string data, const std::string &name, const std::string &contentType,
                       const std::string &token, const std::optional<std::string> &folder,
                       Space space);
// PUT "cloud/files/<id>": the new content of an uploaded file.
Call<CloudFile> replace(const std::string &id, std::string data, const std::string &name,
                        const std::string &contentType);
Call<Listing> list(Space space);
// `folder` none: the top level.
Call<Nothing> move(const std::string &id, const std::optional<std::string> &folder);
Call<Nothing> createFolder(const std::string &path, Space space);
// The service removes the folder with its files and their share links.
Call<Nothing> removeFolder(const std::string &path, Space space);
Call<Nothing> setVisibility(const std::string &id, const std::string &visibility);
Call<Nothing> remove(const std::string &id);
Call<Nothing> uploadThumb(const std::string &id, std::string jpeg);
// GET the content at the file's link plus "/raw". The bearer goes along only when the link lies
// under the cloud's own origin, so a link elsewhere never learns the token.
Call<std::string> download(const CloudFile &file);
// GET the movie thumbnail the service keeps at the file's link plus "/thumb" (a 200 answer only),
// under the same rule for the bearer.
Call<std::string> downloadThumb(const CloudFile &file);

// Sends `call`; the answer is read on a worker thread and `done` runs once, on the main thread.
template <class T>
void send(Call<T> call, std::function<void(Result<T>)> done, CloudClient *client = nullptr);
// Sends `call` and waits: worker threads only. Throws UploadError.
template <class T> T wait(Call<T> call, CloudClient *client = nullptr);
// The same, waiting at most until `deadline`: a transfer still going then is cancelled and the
// call throws the time-out error (UploadError::timedOut()).
using Deadline = std::chrono::steady_clock::time_point;
template <class T> T waitUntil(Call<T> call, Deadline deadline, CloudClient *client = nullptr);

// A file from disk read whole for sending: its size is checked against maxFileBytes before a
// byte is read. Any thread; throws UploadError.
std::string readUploadable(const std::filesystem::path &file);

// The one way a file from disk is uploaded: signed in, at most maxFileBytes (checked before the
// file is read, which is then sent as it is read, never held whole in memory), its content type by
// extension and its own name. A movie then gets its JPEG thumbnail; a thumbnail that cannot be
// made or sent leaves the file uploaded without one. Reads and sends off the main thread; `done`
// runs on the main thread. The local file is never changed.
void uploadFile(const std::filesystem::path &file, const std::optional<std::string> &folder,
                Space space, std::function<void(Result<CloudFile>)> done,
                CloudClient *client = nullptr);
// The same, waiting: worker threads only. Throws UploadError.
CloudFile uploadFileBlocking(const std::filesystem::path &file,
                             const std::optional<std::string> &folder, Space space,
                             CloudClient *client = nullptr);

// Sending, for the templates above.
void transfer(HttpRequest request, std::function<void(HttpResponse)> done, CloudClient *client);
HttpResponse transferBlocking(HttpRequest request, CloudClient *client);
// Seconds left until `deadline` (0 once it has passed).
double secondsUntil(Deadline deadline);
HttpResponse transferBlocking(HttpRequest request, CloudClient *client, double waitSeconds);

template <class T>
void send(Call<T> call, std::function<void(Result<T>)> done, CloudClient *client) {
    if (auto *early = std::get_if<UploadError>(&call.request)) {
        Dispatch::onMain([done = std::move(done), error = *early] { done(error); });
        return;
    }
    transfer(
        std::move(std::get<HttpRequest>(call.request)),
        [read = std::move(call.read), done = std::move(done)](HttpResponse response) mutable {
            // The answer is read off the main thread: a listing of many files takes seconds to
            // parse, and the window would stand still meanwhile.
            Dispatch::background([read = std::move(read), done = std::move(done),
                                  response = std::move(response)]() mutable {
                Result<T> result = read(response);
                Dispatch::onMain([done = std::move(done), result = std::move(result)]() mutable {
                    done(std::move(result));
                });
            });
        },
        client);
}

template <class T> T wait(Call<T> call, CloudClient *client) {
    if (auto *early = std::get_if<UploadError>(&call.request))
        throw *early;
    Result<T> result =
        call.read(transferBlocking(std::move(std::get<HttpRequest>(call.request)), client));
    if (auto *error = std::get_if<UploadError>(&result))
        throw *error;
    return std::get<T>(std::move(result));
}

template <class T> T waitUntil(Call<T> call, Deadline deadline, CloudClient *client) {
    if (auto *early = std::get_if<UploadError>(&call.request))
        throw *early;
    const double seconds = secondsUntil(deadline);
    if (!(seconds > 0))
        throw UploadError::timedOut();
    HttpResponse response =
        transferBlocking(std::move(std::get<HttpRequest>(call.request)), client, seconds);
    // A transfer cut by the deadline is the time-out, whatever the answer's reader makes of it.
    if (response.status == 0 && secondsUntil(deadline) <= 0)
        throw UploadError::timedOut();
    Result<T> result = call.read(response);
    if (auto *error = std::get_if<UploadError>(&result))
        throw *error;
    return std::get<T>(std::move(result));
}

} // namespace CloudFiles
} // namespace pictavo
