#include "media/KreaClient.h"

#include "foundation/ImproveReporter.h"
#include "foundation/ReportEndpoints.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedJson.h"
#include "platform/Folders.h"
#include "platform/HttpClient.h"
#include "platform/ImageSignature.h"

#include <QUuid>
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

namespace pictavo::KreaClient {

namespace {

using json = nlohmann::json;

// Longer answers are images; shorter ones carry an error.
constexpr std::size_t minImageBytes = 2000;
// Far above any picture the service makes; a larger answer is refused unread.
constexpr std::size_t maxImageBytes = 64u << 20;
// Far above any error answer the service gives.
constexpr std::size_t maxErrorAnswerBytes = 64u << 10;

const char *const upstreamAdvice =
    " \xE2\x80\x94 the requested model/resolution failed upstream (often model:large or "
    "resolution:2K being unavailable, not your prompt). Retry with model:\"turbo\" "
    "resolution:\"1K\"";

// The error text of an answer that brought no image.
std::string answerError(const HttpResponse &response) {
    if (!response.body.empty()) {
        // An error answer is a short object; anything longer or deeper is not read as one.
        const json body =
            BoundedJson::parse(response.body, BoundedJson::maxDepth, maxErrorAnswerBytes).value;
        if (body.is_object()) {
            const auto it = body.find("error");
            if (it != body.end() && it->is_string()) {
                const std::string error = it->get<std::string>();
                if (response.status == 429)
                    return "daily image quota reached (resets at UTC midnight)";
                return "image server error: " + error +
                       (error == "upstream_error" ? upstreamAdvice : "");
            }
        }
    }
    return "image server error (HTTP " + std::to_string(response.status) + ")";
}

Result attempt(const std::string &prompt, const std::string &aspectRatio, const std::string &model,
               const std::string &resolution, const std::optional<std::string> &proxyToken) {
    if (prompt.empty())
        return {std::nullopt, {}, "empty prompt"};
    if (!proxyToken)
        return {
            std::nullopt, {}, "not signed in to zantrel (image generation requires an account)"};
    const Settings &s = settings();
    const std::optional<std::filesystem::path> folder = s.outDir ? s.outDir() : outDir();
    if (!folder)
        return {};
    const std::string base = s.base ? s.base() : ReportEndpoints::base();
    if (base.empty())
        return {std::nullopt,
                {},
                "no account service address is set (image generation needs the account "
                "service)"};

    HttpRequest request;
    request.method = "POST";
    request.url = base + "/api/image/generate";
    request.timeoutSeconds = s.requestTimeoutSeconds;
    request.maxResponseBytes = maxImageBytes;
    request.headers = {{"Authorization", "Bearer " + *proxyToken},
                       {"Content-Type", "application/json"}};
    request.body = json{
        {"prompt", prompt},
        {"aspect_ratio", aspectRatio},
        {"model", model},
        {"resolution",
         resolution}}.dump(-1, ' ', false, json::error_handler_t::replace);
    // An answer after the wait is dropped by the client: it writes no file and changes nothing.
    const HttpResponse response = HttpClient::shared().perform(std::move(request), s.waitSeconds);
    if (response.status == 0 && response.error == "wait ended")
        return {std::nullopt, {}, "image request timed out"};
    if (response.status != 200 || response.body.size() <= minImageBytes)
        return {std::nullopt, {}, answerError(response)};
    const std::optional<std::string> extension = pictureExtension(response.body);
    if (!extension)
        return {std::nullopt, {}, "image server error: not an image"};
    const std::string name =
        "zantrel-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() +
        *extension;
    const std::filesystem::path file = *folder / name;
    std::string why;
    // A new name each time: the write replaces nothing, so a crash can cost at most this
    // picture and the write need not wait for the disk.
    if (!writeFileAtomically(file, response.body, &why, Durability::syncedWhenReplacing))
        return {
            std::nullopt, {}, "could not save the image: " + (why.empty() ? "write failed" : why)};
    return {file.string(), resultURL, {}};
}

} // namespace

Settings &settings() {
    static Settings s;
    return s;
}

std::optional<std::filesystem::path> outDir() {
    const std::filesystem::path dir = Folders::bundleIdentifierFolder() / "generated";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::optional<std::string> pictureExtension(const std::string &bytes) {
    // The service answers in PNG, JPEG or WebP; anything else is not kept as a picture.
    const QByteArray format = ImageSignature::formatOf(
        QByteArrayView(bytes.data(), qsizetype(std::min<std::size_t>(bytes.size(), 16))));
    if (format == "png")
        return ".png";
    if (format == "jpeg")
        return ".jpg";
    if (format == "webp")
        return ".webp";
    return std::nullopt;
}

Result generate(const std::string &prompt, const std::string &aspectRatio, const std::string &model,
                const std::string &resolution, const std::optional<std::string> &proxyToken) {
    const auto start = std::chrono::steady_clock::now();
    Result result = attempt(prompt, aspectRatio, model, resolution, proxyToken);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    const QVariantMap properties{{"model", QString::fromStdString(model)},
                                 {"aspect", QString::fromStdString(aspectRatio)},
                                 {"resolution", QString::fromStdString(resolution)},
                                 {"ok", result.path.has_value()},
                                 {"ms", qint64(ms)}};
    if (const auto &record = settings().record)
        record("image.generate", properties);
    else
        ImproveReporter::shared().record("image.generate", properties);
    return result;
}

} // namespace pictavo::KreaClient
