#pragma once

#include <string>
#include <string_view>

namespace pictavo::fuzz {

// One answer of the cloud service through the client's own readers: the reply reader every call
// starts with, the listing's, an upload's and the account facts' (team, usage). The input's first
// byte picks the status (see the table in the source), the rest is the body. Checks that each
// reader gives a result or a refusal that says why, that the outcome follows the status, that a
// listing holds only files whose id, link and name are texts the body held, and that an upload's
// answer names a link. Returns an empty string when every check holds, else what failed.
std::string checkCloudReply(std::string_view input);

} // namespace pictavo::fuzz
