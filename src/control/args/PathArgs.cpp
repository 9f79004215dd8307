#include "control/args/PathArgs.h"

#include <QDir>

namespace pictavo::PathArgs {

std::string resolved(const std::string &given, const std::filesystem::path &folder) {
    if (given.empty() || given.front() == '/')
        return given;
    // "~" is the user's home folder, as a shell reads it, not a folder named "~".
    if (given == "~" || given.rfind("~/", 0) == 0) {
        const std::filesystem::path home = QDir::homePath().toStdString();
        return given.size() > 2 ? (home / given.substr(2)).lexically_normal().string()
                                : home.string();
    }
    return (folder / given).lexically_normal().string();
}

std::string standardised(const std::string &path) {
    const QString absolute = QDir::current().absoluteFilePath(QString::fromStdString(path));
    return QDir::cleanPath(absolute).toStdString();
}

void resolve(nlohmann::json &request, const std::filesystem::path &folder) {
    if (!request.is_object())
        return;
    for (const char *key : keys) {
        const auto it = request.find(key);
        if (it != request.end() && it->is_string())
            *it = resolved(it->get_ref<const std::string &>(), folder);
    }
}

} // namespace pictavo::PathArgs
