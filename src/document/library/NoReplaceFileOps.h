#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// File placement that never replaces whatever already lies at the target name (a file, a
// folder, or a symbolic link that a plain write would follow). New contents are always
// written completely to a hidden temporary file in the target's folder first and only then
// given their name, so a failure leaves no partial file under it.
namespace pictavo::NoReplaceFileOps {

// Renames `from` to `to`; fails with EEXIST when anything lies at `to`.
bool rename(const std::filesystem::path &from, const std::filesystem::path &to,
            std::string *error = nullptr);

// Like rename; across file systems the file is copied in completely, then the source removed.
bool move(const std::filesystem::path &from, const std::filesystem::path &to,
          std::string *error = nullptr);

// Copies the contents of `from` (links followed) to the new file `to`.
bool copy(const std::filesystem::path &from, const std::filesystem::path &to,
          std::string *error = nullptr);

// Writes `bytes` to the new file `to`.
bool write(const std::filesystem::path &to, std::string_view bytes, std::string *error = nullptr);

} // namespace pictavo::NoReplaceFileOps
