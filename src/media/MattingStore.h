#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The background-removal ("matting") models: a fixed catalogue of seven, the built-in subject
// mask and six ONNX models that download on request from the model server the user set, are
// cached in Application Support, loaded one at a time and released after 20 idle minutes.
// Type-level operations; every one may block, so callers run them off the main thread.
namespace MattingStore {

struct Entry {
    std::string id;
    std::string name;                // Japanese; shown through LE
    std::optional<std::string> path; // on the model server; none for the built-in entry
    int sizeMB = 0;
    std::string license;
    std::string inputName, outputName;
    int inputSize = 0;
    // In the cache folder: "<id>.onnx", or the folder "<id>" a package unpacks into.
    std::string file;
    bool isVision = false;
    // Checked when the catalogue knows them: the exact size and SHA-256 (lower-case hex) of a
    // single model file. A package's model is checked against its own manifest instead.
    std::optional<std::uint64_t> bytes;
    std::optional<std::string> sha256;

    bool isPackage() const; // arrives as "<path>" = "models/<id>.zip.001", "….002", …
};

const std::vector<Entry> &catalog();
const Entry *entry(const std::string &id);

struct MenuRow {
    std::string id;
    QString name;
    bool ready = false;
    bool downloadable = false;
    int sizeMB = 0;
};
std::vector<MenuRow> menuList();

bool isReady(const std::string &id);
// Needs a download before use: not built in, not cached, and a model server is set.
bool isDownloadable(const std::string &id);
std::optional<std::filesystem::path> cachedModelURL(const std::string &id);
// <Application Support>/com.zantrel.Pictavo/matting, created on every read.
std::optional<std::filesystem::path> cacheDir();

// The most recently used first, no duplicates, never "vision".
inline constexpr const char *usedModelsKey = "PictavoMattingUsedModels";
void markUsed(const std::string &id);
std::vector<std::string> usedModels();

// The model server's base address: $PICTAVO_MATTING_SERVER when set, else the user default
// "PictavoMattingServer"; empty by default, and then nothing is ever fetched.
inline constexpr const char *serverKey = "PictavoMattingServer";
std::string modelServer();
// Whether models may be fetched from `base`: https, or http to this computer only.
bool serverAllowed(const std::string &base);
// The full address of an entry's download; none without a usable server.
std::optional<std::string> downloadURL(const Entry &entry);

// ---- Download

// What one fetch of an address did. `status` is the HTTP status, 0 when no answer arrived.
struct FetchResult {
    long status = 0;
    std::string error;
    bool tooLarge = false; // the answer ran past `maxBytes`
};
struct FetchRequest {
    std::string url;
    std::filesystem::path destination; // written whole; the caller removes it on failure
    std::function<void(double)> progress;
    double requestTimeoutSeconds = 600;
    double waitSeconds = 900;
    std::uint64_t maxBytes = 0; // a longer answer fails
};
using Fetch = std::function<FetchResult(const FetchRequest &)>;

// Largest single model file or package we accept, and the largest unpacked package.
inline constexpr std::uint64_t maxDownloadBytes = std::uint64_t(4) << 30;
inline constexpr std::uint64_t maxUnpackedBytes = std::uint64_t(4) << 30;

struct DownloadSettings {
    Fetch fetch; // empty: the HttpClient fetch
    double requestTimeoutSeconds = 600;
    double waitSeconds = 900;
    std::uint64_t maxBytes = maxDownloadBytes;    // a model file, or a package's parts together
    std::uint64_t maxUnpacked = maxUnpackedBytes; // a package's entries together
};
// Process-wide; the tests swap the fetch and shorten the waits.
DownloadSettings &downloadSettings();
// The default fetch over the program's HTTP client.
FetchResult httpFetch(const FetchRequest &request);

struct EnsureResult {
    std::optional<std::filesystem::path> model;
    QString error; // localised; empty when there is nothing to tell the user
};
// Makes sure the model is in the cache, downloading it when needed (blocks). Two calls for one
// id take turns; the second finds the model cached.
EnsureResult ensureModelChecked(const std::string &id,
                                const std::function<void(double)> &progress = {});
std::optional<std::filesystem::path> ensureModel(const std::string &id,
                                                 const std::function<void(double)> &progress = {});

// ---- Loading and inference

// The model file a cached entry loads from: the ".onnx" itself, or the manifest's model in a
// package folder. None when not cached or the manifest is unusable. OpenCV reads the ONNX file
// as it is, so no compiled form of a model is made or kept beside it.
std::optional<std::filesystem::path> modelFile(const std::string &id);

// "mattingAneFailedModels": models whose OpenCL load failed once; they load on CPU for good.
inline constexpr const char *openCLFailedKey = "mattingAneFailedModels";

// A model's mask value as a byte: 255 at ≥ 1 or NaN, 0 below 0, else ⌊v·255 + 0.5⌋.
unsigned char maskByte(float v);
// The cut-out: every byte of the premultiplied RGBA pixel (colour and alpha) times m / 255,
// integer quotient, with m the mask (Grayscale8, scaled smoothly to the picture) or 255 − m when
// `invert`. The result is RGBA8888_Premultiplied at the picture's size.
std::optional<QImage> composite(const QImage &image, const QImage &mask, bool invert);

// The picture with its background (or, inverted, its subject) transparent through a
// downloaded model; none for "vision", a model not cached, or any failure.
std::optional<QImage> applyMatting(const QImage &image, const std::string &id, bool invert);
std::optional<QByteArray> applyMatting(const QByteArray &imageData, const std::string &id,
                                       bool invert);

// Starts the warm-up of the most recently used ready model when the used list is not empty:
// after 30 s, and then two checks 5 s apart that find no editor playing. Returns at once;
// false when nothing was started.
bool warmUsedModelsInBackground();
// Whether any editor is playing video, read by the warm-up off the main thread: video mode
// installs it (and hops to the main thread inside); empty counts as "no".
std::function<bool()> &anyEditorPlayingHook();

} // namespace MattingStore
} // namespace pictavo
