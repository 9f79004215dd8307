#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace pictavo::CloudLink {

// A file's link as it may be handed to the desktop's browser: only a valid https address with a
// host. The link comes from the service; any other scheme (file:, a custom handler, plain http)
// is refused, so a hostile listing cannot make the desktop open something local.
std::optional<QUrl> browsable(const std::string &url);

} // namespace pictavo::CloudLink
