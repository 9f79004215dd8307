#include "document/CodingSupport.h"

#include "foundation/JsonWrite.h"

namespace pictavo::coding {

OJson point(QPointF p, std::string_view key) {
    return OJson::array({jsonwrite::finite(p.x(), key), jsonwrite::finite(p.y(), key)});
}

QPointF readPoint(const nlohmann::json &value, std::string_view key) {
    if (!value.is_array() || value.size() != 2)
        jsonread::fail(DecodeError::Reason::wrongType, key, "an array of 2 numbers");
    return {jsonread::boundedNumber(value[0], key, kCoordinateLimit),
            jsonread::boundedNumber(value[1], key, kCoordinateLimit)};
}

OJson points(const std::vector<QPointF> &list, std::string_view key) {
    OJson out = OJson::array();
    for (const auto &p : list)
        out.push_back(point(p, key));
    return out;
}

std::vector<QPointF> readPoints(const nlohmann::json &value, std::string_view key) {
    return readList<QPointF>(value, key, readPoint);
}

OJson numbers(const std::vector<double> &list, std::string_view key) {
    OJson out = OJson::array();
    for (double d : list)
        out.push_back(jsonwrite::finite(d, key));
    return out;
}

std::vector<double> readNumbers(const nlohmann::json &value, std::string_view key) {
    return readList<double>(value, key, [](const nlohmann::json &v, const std::string &k) {
        return jsonread::number(v, k);
    });
}

bool same(const std::vector<QPointF> &a, const std::vector<QPointF> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

bool same(const QString &a, const QString &b) {
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool same(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !same(QString::fromStdString(a[i]), QString::fromStdString(b[i])))
            return false;
    return true;
}

} // namespace pictavo::coding
