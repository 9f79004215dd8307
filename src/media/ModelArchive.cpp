/*
 * Unpacks a zip archive with libarchive in a single pass over its entries. For each one, unpack()
 * has safeRelativePath rebuild the name from its components, checks the kind of entry, and then
 * creates a folder or copies the data out in blocks of up to 64 KiB. One byte count runs across
 * all entries. The first problem returns at once and leaves the files written so far in the
 * folder.
 */
#include "media/ModelArchive.h"

#include "platform/LazyLibrary.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <memory>
#include <vector>

namespace pictavo::ModelArchive {

namespace {

// Lets unique_ptr free the reader on every return path of unpack(); archive_read_free also closes
// the file.
struct ArchiveCloser {
    void operator()(archive *a) const { archive_read_free(a); }
};

// The entry's path as relative components, or false when it could leave the folder.
bool safeRelativePath(const std::string &name, std::filesystem::path &out) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    std::filesystem::path rel;
    std::size_t begin = 0;
    // Splits at '/' and drops empty and "." parts: "a//./b" becomes "a/b". `<=` allows one last
    // empty part after a trailing slash, so "a/" gives "a". A ".." is refused even where the path
    // would stay inside, as in "a/../b".
    while (begin <= name.size()) {
        const std::size_t end = std::min(name.find('/', begin), name.size());
        const std::string part = name.substr(begin, end - begin);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            rel /= part;
        begin = end + 1;
    }
    // Names such as "./" leave nothing to create.
    if (rel.empty())
        return false;
    out = rel;
    return true;
}

} // namespace

Result unpack(const std::filesystem::path &archivePath, const std::filesystem::path &folder,
              std::uint64_t maxBytes) {
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::archive, &why))
        return {Outcome::unreadable, why};
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a)
        return {Outcome::unreadable, "no archive reader"};
    // Zip is the only format enabled, so a tar file ends as unreadable.
    archive_read_support_format_zip(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return {Outcome::unreadable,
                archive_error_string(a.get()) ? archive_error_string(a.get()) : "cannot open"};
    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Anything but ARCHIVE_OK stops here, libarchive's warnings included.
        if (r != ARCHIVE_OK) {
            const char *why = archive_error_string(a.get());
            return {Outcome::unreadable, why ? why : "bad entry"};
        }
        const char *rawName = archive_entry_pathname(entry);
        // A missing name becomes an empty one, which safeRelativePath refuses.
        const std::string name = rawName ? rawName : "";
        std::filesystem::path rel;
        if (!safeRelativePath(name, rel))
            return {Outcome::unsafe, "entry path " + name};
        const mode_t type = archive_entry_filetype(entry);
        // Asked separately from the type, because a hard link can carry the type of a regular
        // file.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return {Outcome::unsafe, "link entry " + name};
        const std::filesystem::path target = folder / rel;
        std::error_code ec;
        if (type == AE_IFDIR) {
            // An existing folder is no error, so a folder may be listed twice or after its files.
            std::filesystem::create_directories(target, ec);
            if (ec)
                return {Outcome::writeFailed, ec.message()};
            continue;
        }
        if (type != AE_IFREG)
            return {Outcome::unsafe, "special entry " + name};
        // A zip need not list the folders its files lie in.
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec)
            return {Outcome::writeFailed, ec.message()};
        // A folder written earlier under the same name, or a second copy of a file, would make
        // the package depend on entry order: refused.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
            return {Outcome::unsafe, "repeated entry " + name};
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            return {Outcome::writeFailed, "cannot create " + name};
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0) {
                const char *why = archive_error_string(a.get());
                return {Outcome::unreadable, why ? why : "bad data"};
            }
            written += std::uint64_t(n);
            // Counted before the write, so the output never passes the cap. With a cap of 100000
            // and a large file, the first 65536 bytes are written and the second block, making
            // 131072, is not.
            if (written > maxBytes)
                return {Outcome::tooLarge, "more than " + std::to_string(maxBytes) + " bytes"};
            out.write(buffer.data(), n);
            if (!out)
                return {Outcome::writeFailed, "cannot write " + name};
        }
        // Closing flushes the stream's buffer, so a full disk may show up only here.
        out.close();
        if (!out)
            return {Outcome::writeFailed, "cannot write " + name};
    }
    return {Outcome::unpacked, {}};
}

} // namespace pictavo::ModelArchive
