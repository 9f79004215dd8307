/*
 * Fetches a matting model from the configured server, checks it and moves it into the cache,
 * either as one ONNX file or as a package joined from numbered zip parts. ensureModelChecked looks
 * in the cache, picks the address, takes the model's lock and hands over to one of the two
 * download paths. Both work under temporary names and rename to the final name as the last step,
 * because the cache lookup takes a file or folder of that name for a finished model. Failures
 * leave a technical reason in the log and return a localized text for the user.
 */
#include "media/MattingStore.h"

#include "foundation/Localization.h"
#include "media/ModelArchive.h"
#include "media/ModelFileCheck.h"
#include "platform/DebugLog.h"
#include "platform/HttpClient.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace pictavo::MattingStore {

namespace {

namespace fs = std::filesystem;

// The texts a user sees when a model cannot be had.
QString textNoServer() {
    return LE("モデルの配布サーバーが設定されていません");
}
QString textBadServer() {
    return LE(
        "モデルの配布サーバーのアドレスは使えません (https か、このコンピュータへの http のみ)");
}
QString textDownloadFailed() {
    return LE("モデルをダウンロードできませんでした");
}
QString textBroken() {
    return LE("ダウンロードしたモデルは壊れているか、ONNX モデルではありません");
}
QString textTooLarge() {
    return LE("ダウンロードしたモデルが大きすぎます");
}
QString textUnsafe() {
    return LE("モデルのアーカイブに安全でない項目があります");
}
QString textNotSaved() {
    return LE("モデルを保存できませんでした");
}

// Two downloads of one model take turns, so that the second finds the first's result.
std::mutex &modelDownloadMutex(const std::string &id) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> perId;
    // This lock covers just the map lookup, so a long download of one model does not hold up
    // another. Slots are never erased, which keeps the returned reference valid.
    std::lock_guard lock(guard);
    auto &slot = perId[id];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

// Takes a file or a whole folder; a path that does not exist is no error, so it can run before
// anything was made.
void removeQuietly(const fs::path &p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

std::uint64_t sizeOf(const fs::path &p) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(p, ec);
    // A missing file and an empty one both give 0, and the callers treat 0 as a failed download.
    return ec ? 0 : std::uint64_t(n);
}

// The file's bytes on disk before it is renamed into place.
bool syncToDisk(const fs::path &p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

EnsureResult failWith(const std::string &id, const std::string &why, QString text) {
    // The reason goes to the log in English; only the localized text goes back to the caller.
    DebugLog::log("matte: model " + id + " not installed: " + why);
    return {std::nullopt, std::move(text)};
}

FetchResult fetchOne(const std::string &url, const fs::path &destination,
                     const std::function<void(double)> &progress, std::uint64_t maxBytes) {
    const DownloadSettings &settings = downloadSettings();
    FetchRequest request{
        url, destination, progress, settings.requestTimeoutSeconds, settings.waitSeconds, maxBytes};
    // A fetch function in the settings takes the place of the HTTP client, with the same request
    // and limits.
    return settings.fetch ? settings.fetch(request) : httpFetch(request);
}

std::string fetchFailure(const FetchResult &r) {
    return "status " + std::to_string(r.status) + (r.error.empty() ? "" : " (" + r.error + ")");
}

EnsureResult downloadSingle(const Entry &e, const std::string &url, const fs::path &dir,
                            const std::function<void(double)> &progress) {
    const fs::path target = dir / e.file;
    // In the same folder as the target, so the rename stays on one file system and replaces the
    // name in one step.
    const fs::path temporary = dir / ("." + e.file + ".download");
    removeQuietly(temporary);
    const FetchResult r = fetchOne(
        url, temporary, progress,
        std::min(e.bytes.value_or(downloadSettings().maxBytes), downloadSettings().maxBytes));
    const std::uint64_t size = sizeOf(temporary);
    const auto fail = [&](const std::string &why, QString text) {
        removeQuietly(temporary);
        return failWith(e.id, why, std::move(text));
    };
    if (r.tooLarge)
        return fail("the download is too large", textTooLarge());
    // A success status is not enough, since a transfer can break off after the status has come;
    // the error text tells.
    if (!isSuccess(r.status) || !r.error.empty())
        return fail(fetchFailure(r), textDownloadFailed());
    if (size == 0)
        return fail("the server sent an empty file", textDownloadFailed());
    if (e.bytes && size != *e.bytes)
        return fail("size " + std::to_string(size) + " is not " + std::to_string(*e.bytes),
                    textBroken());
    if (e.sha256 && ModelFileCheck::sha256(temporary) != e.sha256)
        return fail("the SHA-256 does not match", textBroken());
    if (!ModelFileCheck::looksLikeOnnx(temporary))
        return fail("the file is not an ONNX model", textBroken());
    std::error_code ec;
    // The sync comes first and its failure skips the rename. The comma runs the rename, then tests
    // the error code it filled.
    if (!syncToDisk(temporary) || (fs::rename(temporary, target, ec), ec))
        return fail("cannot move it into the cache", textNotSaved());
    return {target, {}};
}

// The model a package's manifest names, checked against the manifest's SHA-256.
std::optional<fs::path> packageModel(const fs::path &folder, std::string *why) {
    std::ifstream in(folder / "Manifest.json", std::ios::binary);
    if (!in) {
        *why = "the package has no Manifest.json";
        return std::nullopt;
    }
    // Parsing without exceptions turns broken JSON into a value that is not an object, so the next
    // check rejects it too.
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("file") || !manifest["file"].is_string() ||
        !manifest.contains("sha256") || !manifest["sha256"].is_string()) {
        *why = "the manifest lacks \"file\" or \"sha256\"";
        return std::nullopt;
    }
    const std::string name = manifest["file"].get<std::string>();
    // The name comes from the downloaded manifest; without a slash, "." or ".." it can only mean
    // an entry directly inside the package folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        *why = "the manifest names no plain file";
        return std::nullopt;
    }
    const fs::path model = folder / name;
    std::error_code ec;
    // symlink_status does not follow links, so a link is refused even when it points to a regular
    // file.
    if (!fs::is_regular_file(fs::symlink_status(model, ec))) {
        *why = "the manifest's model is missing";
        return std::nullopt;
    }
    if (ModelFileCheck::sha256(model) != manifest["sha256"].get<std::string>()) {
        *why = "the model's SHA-256 does not match the manifest";
        return std::nullopt;
    }
    if (!ModelFileCheck::looksLikeOnnx(model)) {
        *why = "the manifest's model is not an ONNX model";
        return std::nullopt;
    }
    return model;
}

EnsureResult downloadPackage(const Entry &e, const std::string &url, const fs::path &dir,
                             const std::function<void(double)> &progress) {
    const fs::path target = dir / e.file;
    // For "birefnet" these are .birefnet.zip, .birefnet.zip.part and birefnet.partial; none is the
    // name the cache lookup asks for, so an interrupted run does not count as installed.
    const fs::path archive = dir / ("." + e.file + ".zip");
    const fs::path part = dir / ("." + e.file + ".zip.part");
    const fs::path unpacked = dir / (e.file + ".partial");
    const auto cleanUp = [&] {
        removeQuietly(part);
        removeQuietly(archive);
        removeQuietly(unpacked);
    };
    // Clears what an earlier run left behind if the program ended in the middle of it.
    cleanUp();
    const auto fail = [&](const std::string &why, QString text) {
        cleanUp();
        return failWith(e.id, why, std::move(text));
    };
    std::ofstream joined(archive, std::ios::binary | std::ios::trunc);
    if (!joined)
        return fail("cannot create the archive", textNotSaved());
    // Cuts off the ".001" that isPackage found at the end of the path, so each part's number can
    // be put there.
    const std::string base = url.substr(0, url.size() - 4);
    std::uint64_t total = 0;
    // The number of parts is not known beforehand: if .001 and .002 arrive and .003 answers 404,
    // the archive is made of two parts.
    for (int n = 1; n <= 40; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%03d", n);
        // Each part may use what the earlier ones left of the limit: with 1000 bytes allowed and
        // 400 received, the next may bring 600.
        const FetchResult r =
            fetchOne(base + suffix, part, progress, downloadSettings().maxBytes - total);
        // Only "no such part" ends the parts; anything else would leave a truncated archive.
        if (r.status == 404 || r.status == 403) {
            removeQuietly(part);
            // Without a first part there is no package at all, so here the same answer is a
            // failure and not the end.
            if (n == 1)
                return fail("part 1: " + fetchFailure(r), textDownloadFailed());
            break;
        }
        if (r.tooLarge)
            return fail("the package is too large", textTooLarge());
        const std::uint64_t size = sizeOf(part);
        if (!isSuccess(r.status) || !r.error.empty() || size == 0)
            return fail("part " + std::to_string(n) + ": " + fetchFailure(r) +
                            (size == 0 ? " (empty)" : ""),
                        textDownloadFailed());
        std::ifstream in(part, std::ios::binary);
        joined << in.rdbuf();
        // A part that cannot be opened shows in the input stream, a failed write in the archive's
        // stream.
        if (!in || !joined)
            return fail("cannot append part " + std::to_string(n), textNotSaved());
        in.close();
        removeQuietly(part);
        total += size;
    }
    // Closing writes out what is still buffered, so a full disk may show up only here; the stream
    // is therefore tested again.
    joined.close();
    if (!joined)
        return fail("cannot write the archive", textNotSaved());
    std::error_code ec;
    fs::create_directories(unpacked, ec);
    if (ec)
        return fail("cannot create " + unpacked.string(), textNotSaved());
    const ModelArchive::Result unpackedResult =
        ModelArchive::unpack(archive, unpacked, downloadSettings().maxUnpacked);
    // Not needed after unpacking, whatever the outcome, and removing it now frees its space early.
    removeQuietly(archive);
    switch (unpackedResult.outcome) {
    case ModelArchive::Outcome::unpacked:
        break;
    case ModelArchive::Outcome::unsafe:
        return fail("unsafe archive: " + unpackedResult.detail, textUnsafe());
    case ModelArchive::Outcome::tooLarge:
        return fail("unpacks to " + unpackedResult.detail, textTooLarge());
    case ModelArchive::Outcome::unreadable:
        return fail("unreadable archive: " + unpackedResult.detail, textBroken());
    case ModelArchive::Outcome::writeFailed:
        return fail("cannot unpack: " + unpackedResult.detail, textNotSaved());
    }
    std::string why;
    // Checked while still under the temporary name, so a package with a wrong manifest or digest
    // never reaches the target.
    if (!packageModel(unpacked, &why))
        return fail(why, textBroken());
    // A plain file of this name does not count as an installed package, yet a folder cannot be
    // renamed over it, so the name is cleared first.
    removeQuietly(target);
    fs::rename(unpacked, target, ec);
    if (ec)
        return fail("cannot move the package into the cache", textNotSaved());
    return {target, {}};
}

} // namespace

DownloadSettings &downloadSettings() {
    static DownloadSettings settings;
    return settings;
}

FetchResult httpFetch(const FetchRequest &request) {
    // Written to the destination as it arrives: a model of gigabytes is never held in memory.
    HttpRequest http;
    http.url = request.url;
    http.timeoutSeconds = request.requestTimeoutSeconds;
    http.maxResponseBytes = std::size_t(request.maxBytes);
    http.responseFile = request.destination;
    // Thousandths shown so far.
    const auto shown = std::make_shared<int>(0);
    // The counter is shared because the callback lives on in the request while the end of this
    // function reads the same value.
    if (request.progress) {
        request.progress(0.0);
        // In steps of a thousandth at most: no bar shows finer, and each report may cross
        // threads. The client calls it from one thread and never after the wait.
        http.progress = [progress = request.progress, shown](std::uint64_t received,
                                                             std::uint64_t total) {
            // A total of 0 means the size is not known, so no share can be worked out.
            if (total == 0)
                return;
            // 1500 of 4000 bytes give 375, reported as 0.375; the cap holds the value at 1000 if
            // more arrives than was announced.
            const int now = int(std::min<std::uint64_t>(1000, received * 1000 / total));
            if (now > *shown) {
                *shown = now;
                progress(now / 1000.0);
            }
        };
    }
    HttpResponse response = HttpClient::shared().perform(std::move(http), request.waitSeconds);
    // The size limit is recognized by the client's exact error text; if that wording changes, the
    // user sees the general failure text instead.
    FetchResult result{response.status, response.error, response.error == "response too large"};
    // Brings the bar to its end when the steps did not, as with an unknown size. Each call covers
    // one file, so a package's progress starts again at 0 with each part.
    if (isSuccess(response.status) && request.progress && *shown < 1000)
        request.progress(1.0);
    return result;
}

std::optional<std::filesystem::path> modelFile(const std::string &id) {
    const Entry *e = entry(id);
    const std::optional<fs::path> cached = cachedModelURL(id);
    if (!e || !cached)
        return std::nullopt;
    if (!e->isPackage())
        return cached;
    std::string why;
    // A package is checked against its manifest on every call, digest included, so a model altered
    // after its download is not loaded; a single file is returned as it is.
    const std::optional<fs::path> model = packageModel(*cached, &why);
    if (!model)
        DebugLog::log("matte: model " + id + " cannot load: " + why);
    return model;
}

EnsureResult ensureModelChecked(const std::string &id,
                                const std::function<void(double)> &progress) {
    // Looked up before the server settings and without the lock, so an installed model works with
    // no server set and does not wait.
    if (const std::optional<fs::path> cached = cachedModelURL(id))
        return {cached, {}};
    const Entry *e = entry(id);
    if (!e || e->isVision || !e->path || e->path->empty())
        return {};
    // An empty result without a text means there was nothing to fetch: an unknown id, the built-in
    // mask or no folder.
    const std::optional<fs::path> dir = cacheDir();
    if (!dir)
        return {};
    // Asked separately because downloadURL gives nothing both for no address and for a refused
    // one, and the user gets a different text for each.
    if (modelServer().empty())
        return {std::nullopt, textNoServer()};
    const std::optional<std::string> url = downloadURL(*e);
    if (!url)
        return {std::nullopt, textBadServer()};
    std::lock_guard turn(modelDownloadMutex(id));
    // The model may have been installed while this call waited for its turn, so the cache is asked
    // again under the lock.
    if (const std::optional<fs::path> cached = cachedModelURL(id))
        return {cached, {}};
    return e->isPackage() ? downloadPackage(*e, *url, *dir, progress)
                          : downloadSingle(*e, *url, *dir, progress);
}

std::optional<std::filesystem::path> ensureModel(const std::string &id,
                                                 const std::function<void(double)> &progress) {
    // Drops the failure text; callers that show a reason use ensureModelChecked.
    return ensureModelChecked(id, progress).model;
}

} // namespace pictavo::MattingStore
