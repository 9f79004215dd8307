#pragma once

#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pictavo {

// Image generation through the account service: the prompt and the signed-in user's token go to
// <account service>/api/image/generate, which answers with the picture; it is saved under
// Application Support in "generated". Each call blocks its thread for up to 125 s, so callers
// run it off the main thread.
namespace KreaClient {

inline constexpr const char *resultURL = "zantrel://image";

// What one call gave: the saved file's path, or the reason it failed (English). Each call has
// its own, so two calls at once never see each other's errors.
struct Result {
    std::optional<std::string> path;
    std::string url;   // resultURL with a path
    std::string error; // empty with a path; may be empty without one (no data folder)
};

struct Settings {
    double requestTimeoutSeconds = 120;
    double waitSeconds = 125;
    // The account service's base address (empty: none set, nothing is sent).
    std::function<std::string()> base;
    // Where the pictures go; none when there is no data folder.
    std::function<std::optional<std::filesystem::path>()> outDir;
    // The usage event of each call.
    std::function<void(const std::string &name, const QVariantMap &properties)> record;
};
// Process-wide; the defaults use ReportEndpoints::base(), Application Support and the usage
// reporter. Tests swap them.
Settings &settings();

// <Application Support>/com.zantrel.Pictavo/generated, created on every read.
std::optional<std::filesystem::path> outDir();

Result generate(const std::string &prompt, const std::string &aspectRatio, const std::string &model,
                const std::string &resolution, const std::optional<std::string> &proxyToken);

// The extension of picture bytes the service may send: ".png", ".jpg" or ".webp"; none for
// anything else.
std::optional<std::string> pictureExtension(const std::string &bytes);

} // namespace KreaClient
} // namespace pictavo
