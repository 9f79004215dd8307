#include "cloud/CloudConfig.h"

#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/DebugLog.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace pictavo::CloudConfig {

std::string baseURL() {
    return ReportEndpoints::base();
}

Availability availability() {
    const std::string base = baseURL();
    if (base.empty())
        return Availability::notConfigured;
    if (base.rfind("https://", 0) != 0)
        return Availability::notHttps;
    return Availability::ready;
}

QString unavailableText(Availability a) {
    switch (a) {
    case Availability::ready:
        return {};
    case Availability::notConfigured:
        return LE(QStringLiteral(
            "クラウドサービスが設定されていません。アカウントタブでアドレスを入力してください。"));
    case Availability::notHttps:
        return LE(QStringLiteral("クラウドサービスのアドレスは https:// で始まる必要があります。"));
    }
    return {};
}

std::string apiURL(std::string_view path) {
    return baseURL() + "/api/" + std::string(path);
}

std::string pageURL(std::string_view path) {
    return baseURL() + "/" + std::string(path);
}

bool isUnderOrigin(std::string_view url) {
    const std::string base = baseURL();
    if (base.empty() || url.size() <= base.size() || url.substr(0, base.size()) != base)
        return false;
    const char next = url[base.size()];
    return next == '/' || next == '?';
}

const std::string &caFile() {
    static const std::string file = [] {
        const char *text = std::getenv("PICTAVO_CLOUD_CA_FILE");
        if (!text || !*text)
            return std::string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(text, ec) || ::access(text, R_OK) != 0) {
            DebugLog::log("cloud: PICTAVO_CLOUD_CA_FILE names no readable file; ignored");
            return std::string();
        }
        return std::string(text);
    }();
    return file;
}

} // namespace pictavo::CloudConfig
