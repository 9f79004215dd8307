#include "cloud/CloudFile.h"

namespace pictavo {

namespace {

const nlohmann::json *member(const nlohmann::json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> integer(const nlohmann::json &object, const char *key) {
    const nlohmann::json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // An unsigned beyond the signed range is no count the service sends.
    return std::nullopt;
}

} // namespace

std::optional<CloudFile> CloudFile::fromJson(const nlohmann::json &object) {
    if (!object.is_object())
        return std::nullopt;
    auto id = text(object, "id");
    auto url = text(object, "url");
    auto name = text(object, "name");
    if (!id || !url || !name)
        return std::nullopt;
    CloudFile file;
    file.id = std::move(*id);
    file.url = std::move(*url);
    file.name = std::move(*name);
    file.size = integer(object, "size").value_or(0);
    file.contentType = text(object, "contentType").value_or("");
    file.folder = text(object, "folder");
    if (const auto ms = integer(object, "createdAt"))
        file.createdAt = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    file.visibility = text(object, "visibility").value_or("public");
    file.uploader = text(object, "uploader");
    if (const nlohmann::json *mine = member(object, "mine"); mine && mine->is_boolean())
        file.mine = mine->get<bool>();
    return file;
}

} // namespace pictavo
