/*
 * Keeps the draft flag as the presence of one extended attribute, which set writes or removes and
 * isSet looks up.
 */
#include "document/payload/DraftMark.h"

#include "platform/Xattr.h"

namespace pictavo::DraftMark {

void set(const std::filesystem::path &file, bool draft) {
    if (file.empty())
        return;
    if (draft)
        Xattr::set(file, attributeName, std::string_view("\x01", 1));
    else
        Xattr::remove(file, attributeName);
}

bool isSet(const std::filesystem::path &file) {
    return !file.empty() && Xattr::exists(file, attributeName);
}

} // namespace pictavo::DraftMark
