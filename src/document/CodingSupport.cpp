#include "document/CodingSupport.h"

namespace pictavo::coding {

OJson point(QPointF p, std::string_view key) {
    return OJson::array({jsonwrite::finite(p.x(), key), jsonwrite::finite(p.y(), key)});
}

void point(TextWriter &w, QPointF p, std::string_view key) {
    w.beginArray();
    w.number(p.x(), key);
    w.number(p.y(), key);
    w.endArray();
}

void points(TextWriter &w, const std::vector<QPointF> &list, std::string_view key) {
    w.beginArray();
    for (const auto &p : list)
        point(w, p, key);
    w.endArray();
}

OJson numbers(const std::vector<double> &list, std::string_view key) {
    OJson out = OJson::array();
    for (double d : list)
        out.push_back(jsonwrite::finite(d, key));
    return out;
}

void numbers(TextWriter &w, const std::vector<double> &list, std::string_view key) {
    w.beginArray();
    for (double d : list)
        w.number(d, key);
    w.endArray();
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
