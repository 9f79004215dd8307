#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pictavo {

// Where the cloud service is: the one base address the reports use as well (the user's setting,
// or PICTAVO_CLOUD_ORIGIN), empty by default. Nothing connects while it is empty, and the cloud
// takes only https addresses: the bearer token never travels in the clear.
namespace CloudConfig {

enum class Availability { ready, notConfigured, notHttps };

// The origin without a trailing slash, or empty.
std::string baseURL();
Availability availability();
// Why the cloud cannot be used, in the interface language; empty when it can.
QString unavailableText(Availability availability);
inline QString unavailableText() {
    return unavailableText(availability());
}

// The API address of `path` ("me", "cloud/files/abc"): the origin, "/api/", the path.
std::string apiURL(std::string_view path);
// An address beside the API root ("app/connect", "account").
std::string pageURL(std::string_view path);
// Whether `url` lies under the origin (same scheme, host and port): the only addresses that may
// carry the bearer token.
bool isUnderOrigin(std::string_view url);

// PICTAVO_CLOUD_CA_FILE (read once): a PEM bundle the cloud's requests trust in place of the
// system's; empty when unset or not a readable file (then one diagnostic line).
const std::string &caFile();

} // namespace CloudConfig
} // namespace pictavo
