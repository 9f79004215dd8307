/*
 * Parses in strict mode, so malformed text is refused instead of repaired, and matches the scheme
 * in either letter case.
 */
#include "cloud/CloudLink.h"

namespace pictavo::CloudLink {

std::optional<QUrl> browsable(const std::string &url) {
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    if (!link.isValid() ||
        link.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        link.host().isEmpty())
        return std::nullopt;
    return link;
}

} // namespace pictavo::CloudLink
