/*
 * Holds the fixed list of matting models and tells which of them are installed and which could be
 * fetched. Lookups start from an id and go through the list; the cached path, the download address
 * and the menu rows build on that. Whether a model is installed is read from the disk on each call
 * and not remembered, so a finished download shows at the next question. The server address and
 * the list of used models come from the user's settings.
 */
#include "media/MattingStore.h"

#include "foundation/Localization.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace pictavo::MattingStore {

bool Entry::isPackage() const {
    // A path ending in ".001" is the first part of a split archive: "models/birefnet.zip.001" is a
    // package, "models/u2net.onnx" is a single file.
    return path && path->size() > 4 && path->compare(path->size() - 4, 4, ".001") == 0;
}

// Built on the first call and constant afterwards, so the pointers that entry() gives out stay
// valid.
const std::vector<Entry> &catalog() {
    static const std::vector<Entry> entries = [] {
        const auto model = [](const char *id, const char *name, const char *path, int sizeMB,
                              const char *license, int inputSize, const char *file) {
            Entry e;
            e.id = id;
            e.name = name;
            e.path = path;
            e.sizeMB = sizeMB;
            e.license = license;
            e.inputName = "x_1";
            e.outputName = "activation_out";
            e.inputSize = inputSize;
            // For a package this is the name of the unpacked folder, as in "birefnet", not of a
            // file.
            e.file = file;
            return e;
        };
        Entry vision;
        vision.id = "vision";
        vision.name = "標準 (高速・DL不要)";
        vision.license = "OpenCV (Apache-2.0)"; // the built-in mask runs on OpenCV alone
        vision.isVision = true;
        return std::vector<Entry>{
            vision,
            model("u2net", "万能・軽量", "models/u2net.onnx", 88, "Apache-2.0", 320, "u2net.onnx"),
            model("isnet", "高品質 (髪・細部)", "models/isnet.onnx", 176, "Apache-2.0", 1024,
                  "isnet.onnx"),
            model("birefnet", "最高品質 (髪) — 大型・初回に時間", "models/birefnet.zip.001", 445,
                  "MIT", 1024, "birefnet"),
            model("u2net_human", "人物 (軽量)", "models/u2net_human.onnx", 88, "Apache-2.0", 320,
                  "u2net_human.onnx"),
            model("isnet_anime", "イラスト・アニメ", "models/isnet_anime.onnx", 88, "Apache-2.0",
                  1024, "isnet_anime.onnx"),
            model("birefnet_portrait", "人物・最高品質 — 大型・初回に時間",
                  "models/birefnet_portrait.zip.001", 447, "MIT", 1024, "birefnet_portrait"),
        };
    }();
    return entries;
}

const Entry *entry(const std::string &id) {
    for (const Entry &e : catalog())
        if (e.id == id)
            return &e;
    return nullptr;
}

// An error while creating the folder is dropped and the path is returned all the same, so a path
// does not prove that the folder exists.
std::optional<std::filesystem::path> cacheDir() {
    const std::filesystem::path dir = Folders::bundleIdentifierFolder() / "matting";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::optional<std::filesystem::path> cachedModelURL(const std::string &id) {
    const Entry *e = entry(id);
    if (!e || e->isVision || e->file.empty())
        return std::nullopt;
    const std::optional<std::filesystem::path> dir = cacheDir();
    if (!dir)
        return std::nullopt;
    const std::filesystem::path target = *dir / e->file;
    // With an error code, a missing or unreadable target reads as not present and does not throw.
    std::error_code ec;
    // Only what a finished download leaves counts: a model file, or a package folder.
    const bool present = e->isPackage() ? std::filesystem::is_directory(target, ec)
                                        : std::filesystem::is_regular_file(target, ec);
    if (!present)
        return std::nullopt;
    return target;
}

bool isReady(const std::string &id) {
    const Entry *e = entry(id);
    if (!e)
        return false;
    return e->isVision || cachedModelURL(id).has_value();
}

std::string modelServer() {
    // The environment variable wins over the stored setting, even when it is set to an empty text,
    // which then counts as no server.
    if (const char *env = std::getenv("PICTAVO_MATTING_SERVER"))
        return env;
    return Defaults::standard().string(serverKey).value_or("");
}

bool serverAllowed(const std::string &base) {
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    // A query or fragment is refused because downloadURL appends the model's path to the end of
    // this text.
    if (base.empty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    // Plain http passes for this computer alone; another machine on the local network needs https.
    const QString host = url.host().toLower();
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

std::optional<std::string> downloadURL(const Entry &e) {
    if (!e.path || e.path->empty())
        return std::nullopt;
    std::string base = modelServer();
    if (!serverAllowed(base))
        return std::nullopt;
    // back() needs a non-empty text, which serverAllowed has already ensured.
    if (base.back() != '/')
        base += '/';
    return base + *e.path;
}

bool isDownloadable(const std::string &id) {
    const Entry *e = entry(id);
    // An installed model is not downloadable, so a menu row is never both ready and downloadable.
    return e && !e->isVision && !cachedModelURL(id) && downloadURL(*e).has_value();
}

std::vector<MenuRow> menuList() {
    std::vector<MenuRow> rows;
    for (const Entry &e : catalog())
        rows.push_back({e.id, LE(QString::fromStdString(e.name)), isReady(e.id),
                        isDownloadable(e.id), e.sizeMB});
    return rows;
}

std::vector<std::string> usedModels() {
    std::vector<std::string> ids;
    if (const auto list = Defaults::standard().array(usedModelsKey))
        for (const auto &v : *list)
            if (v.is_string())
                ids.push_back(v.get<std::string>());
    return ids;
}

void markUsed(const std::string &id) {
    if (id == "vision")
        return;
    std::vector<std::string> ids = usedModels();
    // Removing the id before putting it in front keeps the list free of repeats, latest first:
    // with isnet, u2net stored, marking u2net gives u2net, isnet.
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    ids.insert(ids.begin(), id);
    Defaults::standard().setArray(usedModelsKey, nlohmann::json(ids));
}

} // namespace pictavo::MattingStore
