#include "cloud/CloudFiles.h"

#include "cloud/CloudAccount.h"
#include "cloud/CloudClient.h"
#include "cloud/CloudConfig.h"
#include "cloud/CloudVideoThumb.h"
#include "foundation/Localization.h"
#include "platform/BoundedJson.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"

#include <QUrl>
#include <algorithm>
#include <fstream>
#include <system_error>

namespace pictavo::CloudFiles {

// ---- the error ----

UploadError::UploadError(Kind kind, QString text, std::int64_t used, std::int64_t limit)
    : Error("cloud: " + text.toStdString()), kind_(kind), text_(std::move(text)), used_(used),
      limit_(limit) {}

UploadError UploadError::storageFull(std::int64_t used, std::int64_t limit) {
    return {Kind::storageFull, QStringLiteral("storage full"), used, limit};
}
UploadError UploadError::server(QString text) {
    return {Kind::server, std::move(text), 0, 0};
}
UploadError UploadError::notSignedIn() {
    return {Kind::notSignedIn, QStringLiteral("not signed in"), 0, 0};
}
UploadError UploadError::fileTooLarge() {
    return {Kind::fileTooLarge, QStringLiteral("file too large"), 0, 0};
}
UploadError UploadError::timedOut() {
    return {Kind::timedOut, QStringLiteral("timeout"), 0, 0};
}

QString UploadError::localizedDescription() const {
    switch (kind_) {
    case Kind::storageFull:
        return LE(QStringLiteral("クラウドの容量が一杯です (%@ / %@)"), fmtBytes(used_),
                  fmtBytes(limit_));
    case Kind::server:
        // A Japanese source text is translated now; an already translated one passes unchanged.
        return LE(text_);
    case Kind::notSignedIn:
        return LE(QStringLiteral("クラウドにサインインしていません"));
    case Kind::fileTooLarge:
        return LE(QStringLiteral("1 ファイルの上限 (100MB) を超えています"));
    case Kind::timedOut:
        return text_;
    }
    return {};
}

// ---- forming requests ----

namespace {

const QString kConnectionFailed = QStringLiteral("接続に失敗しました");

std::optional<std::string> storedToken() {
    return Keychain::get(CloudAccount::tokenItem);
}

// The request under the API root with the bearer, or why none can leave.
std::variant<HttpRequest, UploadError> makeRequest(const std::string &method,
                                                   const std::string &path,
                                                   const std::optional<std::string> &token,
                                                   const std::optional<nlohmann::json> &body) {
    if (!token)
        return UploadError::notSignedIn();
    auto made = CloudClient::makeRequest(method, path, token, body);
    if (auto *unsent = std::get_if<CloudReply>(&made))
        return UploadError::server(unsent->describe());
    return std::get<HttpRequest>(std::move(made));
}

// A body of bytes with its content type.
void setBody(HttpRequest &request, std::string data, const std::string &contentType) {
    request.headers.emplace_back("Content-Type", contentType);
    request.body = std::move(data);
}

// The service's answer as an object; an answer nested too deep to read safely counts as none.
nlohmann::json objectOf(const HttpResponse &response) {
    return BoundedJson::objectOrEmpty(response.body);
}

std::int64_t integerOf(const nlohmann::json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

std::optional<std::string> textOf(const nlohmann::json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool success(const HttpResponse &response) {
    return response.status >= 200 && response.status <= 299;
}

// No HTTP answer: the transport's own description (offline, refused, timed out).
UploadError transportError() {
    CloudReply reply;
    reply.outcome = CloudReply::Outcome::transport;
    return UploadError::server(reply.describe());
}

// The calls that look only at the status.
Call<Nothing> statusCall(std::variant<HttpRequest, UploadError> request, QString failure) {
    return {std::move(request), [failure](const HttpResponse &response) -> Result<Nothing> {
                if (response.status == 0)
                    return transportError();
                if (success(response))
                    return Nothing{};
                return UploadError::server(failure);
            }};
}

// Upload and replace share their reading of failures: no answer, 401, 413. Nothing when the
// answer is none of those.
std::optional<UploadError> uploadFailure(const HttpResponse &response,
                                         const nlohmann::json &object) {
    if (response.status == 0)
        return UploadError::server(kConnectionFailed);
    if (response.status == 401)
        return UploadError::notSignedIn();
    if (response.status == 413) {
        if (textOf(object, "error") == "storage_full")
            return UploadError::storageFull(integerOf(object, "used"), integerOf(object, "limit"));
        return UploadError::fileTooLarge();
    }
    return std::nullopt;
}

UploadError uploadFailed(long status) {
    return UploadError::server(
        LE(QStringLiteral("アップロードに失敗しました (%d)"), qint64(status)));
}

CloudFile uploaded(std::string id, std::string url, const std::string &name,
                   const std::string &contentType, std::int64_t size,
                   std::optional<std::string> folder) {
    CloudFile file;
    file.id = std::move(id);
    file.url = std::move(url);
    file.name = name;
    file.contentType = contentType;
    file.size = size;
    file.folder = std::move(folder);
    file.createdAt = QDateTime::currentDateTimeUtc();
    return file;
}

std::string fileURL(const std::string &id) {
    return "cloud/files/" + QUrl::toPercentEncoding(QString::fromStdString(id)).toStdString();
}

std::string query(const std::string &name, const std::string &value) {
    return name + "=" + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

} // namespace

std::string encodeHeaderValue(std::string_view text) {
    static const std::string_view kept = "!$&'()*+,-./:;=?@_~";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || kept.find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

// An upload's request, its body attached by the caller; `length` is the body's size.
Call<CloudFile> uploadCall(const std::function<void(HttpRequest &)> &attachBody,
                           std::int64_t length, const std::string &name,
                           const std::string &contentType, const std::string &token,
                           const std::optional<std::string> &folder, Space space) {
    if (length > maxFileBytes)
        return {UploadError::fileTooLarge(), {}};
    auto request = makeRequest("POST", "cloud/upload", token, std::nullopt);
    if (auto *ready = std::get_if<HttpRequest>(&request)) {
        ready->headers.emplace_back("X-File-Name", encodeHeaderValue(name));
        if (folder && !folder->empty())
            ready->headers.emplace_back("X-Folder", encodeHeaderValue(*folder));
        if (space == Space::team)
            ready->headers.emplace_back("X-Team", "1");
        ready->headers.emplace_back("Content-Type", contentType);
        attachBody(*ready);
    }
    return {std::move(request),
            [name, contentType, folder, length](const HttpResponse &response) -> Result<CloudFile> {
                const nlohmann::json object = objectOf(response);
                if (auto failure = uploadFailure(response, object))
                    return *failure;
                auto id = textOf(object, "id");
                auto url = textOf(object, "url");
                if (!success(response) || !id || !url)
                    return uploadFailed(response.status);
                const auto size = object.contains("size") && object["size"].is_number_integer()
                                      ? integerOf(object, "size")
                                      : length;
                return uploaded(std::move(*id), std::move(*url), name, contentType, size, folder);
            }};
}

// The file's size when it may be uploaded; throws UploadError when it cannot be read or is
// larger than the service takes.
std::int64_t uploadableSize(const std::filesystem::path &file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        DebugLog::log("cloud: upload: cannot read the file's size: " + error.message());
        throw UploadError::server(QStringLiteral("読み込めませんでした"));
    }
    if (size > std::uintmax_t(maxFileBytes))
        throw UploadError::fileTooLarge();
    return std::int64_t(size);
}

} // namespace

Call<CloudFile> upload(std::string data, const std::string &name, const std::string &contentType,
                       const std::string &token, const std::optional<std::string> &folder,
                       Space space) {
    const std::int64_t length = std::int64_t(data.size());
    return uploadCall([&data](HttpRequest &request) { request.body = std::move(data); }, length,
                      name, contentType, token, folder, space);
}

Call<CloudFile> replace(const std::string &id, std::string data, const std::string &name,
                        const std::string &contentType) {
    const auto token = storedToken();
    if (!token)
        return {UploadError::notSignedIn(), {}};
    if (std::int64_t(data.size()) > maxFileBytes)
        return {UploadError::fileTooLarge(), {}};
    auto request = makeRequest("PUT", fileURL(id), token, std::nullopt);
    const std::int64_t length = std::int64_t(data.size());
    if (auto *ready = std::get_if<HttpRequest>(&request))
        setBody(*ready, std::move(data), contentType);
    return {std::move(request),
            [id, name, contentType, length](const HttpResponse &response) -> Result<CloudFile> {
                const nlohmann::json object = objectOf(response);
                if (auto failure = uploadFailure(response, object))
                    return *failure;
                if (!success(response))
                    return uploadFailed(response.status);
                // Without a link in the answer, the share link's own form.
                std::string url =
                    textOf(object, "url").value_or(CloudConfig::baseURL() + "/s/" + id);
                const auto size = object.contains("size") && object["size"].is_number_integer()
                                      ? integerOf(object, "size")
                                      : length;
                return uploaded(id, std::move(url), name, contentType, size, std::nullopt);
            }};
}

Call<Listing> list(Space space) {
    const std::string path = space == Space::team ? "cloud/files?space=team" : "cloud/files";
    return {makeRequest("GET", path, storedToken(), std::nullopt),
            [](const HttpResponse &response) -> Result<Listing> {
                if (response.status == 0)
                    return transportError();
                // Each entry of "files" becomes a file as soon as it is read and leaves the
                // tree: a listing of many thousand files is never held whole as JSON.
                Listing listing;
                std::string rootKey;
                const auto sieve = [&](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json &parsed) {
                    using Event = nlohmann::json::parse_event_t;
                    if (event == Event::key && depth == 1)
                        rootKey = parsed.is_string() ? parsed.get<std::string>() : std::string();
                    if (event != Event::object_end || depth != 2 || rootKey != "files")
                        return true;
                    if (auto file = CloudFile::fromJson(parsed))
                        listing.files.push_back(std::move(*file));
                    return false;
                };
                BoundedJson::Parsed read =
                    success(response) ? BoundedJson::parse(response.body, BoundedJson::maxDepth,
                                                           BoundedJson::maxBytes, sieve)
                                      : BoundedJson::Parsed{};
                const nlohmann::json object =
                    read.value.is_object() ? std::move(read.value) : nlohmann::json::object();
                const auto files = object.find("files");
                if (success(response) && files != object.end() && files->is_array()) {
                    if (const auto folders = object.find("folders");
                        folders != object.end() && folders->is_array())
                        for (const auto &folder : *folders)
                            if (folder.is_string())
                                listing.folders.push_back(folder.get<std::string>());
                    listing.used = integerOf(object, "used");
                    listing.limit = integerOf(object, "limit");
                    return listing;
                }
                if (response.status == 401)
                    return UploadError::notSignedIn();
                if (response.status == 403)
                    return UploadError::server(QStringLiteral("チームに所属していません"));
                return UploadError::server(QStringLiteral("一覧の取得に失敗しました"));
            }};
}

Call<Nothing> move(const std::string &id, const std::optional<std::string> &folder) {
    const nlohmann::json body = {{"folder", folder ? nlohmann::json(*folder) : nullptr}};
    return statusCall(makeRequest("PATCH", fileURL(id), storedToken(), body),
                      QStringLiteral("移動に失敗しました"));
}

Call<Nothing> createFolder(const std::string &path, Space space) {
    nlohmann::json body = {{"path", path}};
    if (space == Space::team)
        body["space"] = "team";
    return statusCall(makeRequest("POST", "cloud/folders", storedToken(), body),
                      QStringLiteral("フォルダを作成できませんでした"));
}

Call<Nothing> removeFolder(const std::string &path, Space space) {
    std::string address = "cloud/folders?" + query("path", path);
    if (space == Space::team)
        address += "&space=team";
    return statusCall(makeRequest("DELETE", address, storedToken(), std::nullopt),
                      QStringLiteral("フォルダを削除できませんでした"));
}

Call<Nothing> setVisibility(const std::string &id, const std::string &visibility) {
    return statusCall(makeRequest("PATCH", fileURL(id), storedToken(),
                                  nlohmann::json{{"visibility", visibility}}),
                      QStringLiteral("公開設定を変更できませんでした"));
}

Call<Nothing> remove(const std::string &id) {
    return statusCall(makeRequest("DELETE", fileURL(id), storedToken(), std::nullopt),
                      QStringLiteral("削除に失敗しました"));
}

Call<Nothing> uploadThumb(const std::string &id, std::string jpeg) {
    auto request = makeRequest("POST", fileURL(id) + "/thumb", storedToken(), std::nullopt);
    if (auto *ready = std::get_if<HttpRequest>(&request))
        setBody(*ready, std::move(jpeg), "image/jpeg");
    return statusCall(std::move(request), QStringLiteral("サムネイルの保存に失敗しました"));
}

namespace {

// GET the file's link plus "/<leaf>". The cloud's own request (its CA, idle limit, no redirects),
// pointed at the link; the bearer stays only for a link under the cloud's origin.
Call<std::string> getUnderLink(const CloudFile &file, const QString &leaf, bool okOnly,
                               const char *failure) {
    const QUrl link(QString::fromStdString(file.url), QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || link.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {UploadError::server(QStringLiteral("URL が不正です")), {}};
    QUrl target = link;
    QString path = target.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    target.setPath(path + leaf);
    const std::string address = target.toString(QUrl::FullyEncoded).toStdString();

    auto made = CloudClient::makeRequest("GET", "", storedToken(), std::nullopt);
    if (auto *unsent = std::get_if<CloudReply>(&made))
        return {UploadError::server(unsent->describe()), {}};
    HttpRequest request = std::get<HttpRequest>(std::move(made));
    request.url = address;
    if (!CloudConfig::isUnderOrigin(address))
        std::erase_if(request.headers, [](const auto &h) { return h.first == "Authorization"; });
    // A cloud file is at most the per-file limit.
    request.maxResponseBytes = std::size_t(maxFileBytes) + 1;
    return {std::move(request),
            [okOnly, failure](const HttpResponse &response) -> Result<std::string> {
                if (response.status == 0)
                    return transportError();
                if (okOnly ? response.status != 200 : !success(response))
                    return UploadError::server(QString::fromUtf8(failure));
                return response.body;
            }};
}

} // namespace

Call<std::string> download(const CloudFile &file) {
    return getUnderLink(file, QStringLiteral("raw"), false, "ダウンロードに失敗しました");
}

Call<std::string> downloadThumb(const CloudFile &file) {
    return getUnderLink(file, QStringLiteral("thumb"), true, "ダウンロードに失敗しました");
}

// ---- sending ----

void transfer(HttpRequest request, std::function<void(HttpResponse)> done, CloudClient *client) {
    (client ? *client : CloudClient::shared()).transfer(std::move(request), std::move(done));
}

HttpResponse transferBlocking(HttpRequest request, CloudClient *client) {
    return (client ? *client : CloudClient::shared()).transferBlocking(std::move(request));
}

double secondsUntil(Deadline deadline) {
    return std::max(
        0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
}

HttpResponse transferBlocking(HttpRequest request, CloudClient *client, double waitSeconds) {
    return (client ? *client : CloudClient::shared())
        .transferBlocking(std::move(request), waitSeconds);
}

// ---- files from disk ----

std::string readUploadable(const std::filesystem::path &file) {
    // The size first: a recording of several gigabytes is refused without being read.
    const auto size = std::size_t(uploadableSize(file));
    std::string data(size, '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(data.data(), std::streamsize(size)) || in.gcount() != std::streamsize(size)) {
        DebugLog::log("cloud: upload: the file could not be read whole");
        throw UploadError::server(QStringLiteral("読み込めませんでした"));
    }
    in.close();
    return data;
}

CloudFile uploadFileBlocking(const std::filesystem::path &file,
                             const std::optional<std::string> &folder, Space space,
                             CloudClient *client) {
    const auto token = storedToken();
    if (!token)
        throw UploadError::notSignedIn();
    // The file goes out as libcurl reads it, never whole in memory. Its size is checked first;
    // the transfer sends the file as it is when opened (a replacement written by renaming
    // leaves the opened one whole).
    const std::int64_t length = uploadableSize(file);
    const std::string contentType = mimeType(file);
    CloudFile uploaded = wait(uploadCall([&file](HttpRequest &request) { request.bodyFile = file; },
                                         length, file.filename().string(), contentType, *token,
                                         folder, space),
                              client);
    if (contentType.rfind("video", 0) == 0) {
        // The file is uploaded already: a thumbnail that cannot be made or sent costs only the
        // picture in the cloud's lists.
        if (auto jpeg = makeVideoThumbJPEG(file)) {
            try {
                wait(uploadThumb(uploaded.id, std::move(*jpeg)), client);
            } catch (const UploadError &error) {
                DebugLog::log(std::string("cloud: upload: the thumbnail was not saved: ") +
                              error.what());
            }
        } else {
            DebugLog::log("cloud: upload: no thumbnail could be made for " +
                          file.filename().string());
        }
    }
    return uploaded;
}

void uploadFile(const std::filesystem::path &file, const std::optional<std::string> &folder,
                Space space, std::function<void(Result<CloudFile>)> done, CloudClient *client) {
    Dispatch::background([file, folder, space, done = std::move(done), client] {
        Result<CloudFile> result = UploadError::notSignedIn();
        try {
            result = uploadFileBlocking(file, folder, space, client);
        } catch (const UploadError &error) {
            result = error;
        }
        Dispatch::onMain([done, result = std::move(result)] { done(result); });
    });
}

} // namespace pictavo::CloudFiles
